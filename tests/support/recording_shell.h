/*
 * Implements app::Host for tests by recording each call under one mutex instead of showing
 * anything. Message boxes and the three file dialogs append their request and return the answer
 * last set with answerBoxesWith or answerDialogsWith. Events are kept as name and data pairs, and
 * menu, full-screen, print and quit calls are stored or counted. Tests read the records through
 * the accessors, which copy them out under the lock, so they can be read while other threads still
 * call the shell.
 */
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/host.h"

namespace kelmiro::testing {

// A shell that answers at once and remembers what it was asked, for tests of operations that
// show message boxes, open dialogs or send events. Safe to call from many threads.
class RecordingShell final : public app::Host {
 public:
  // What message boxes answer (a button's text) and what file dialogs answer (a path).
  void answerBoxesWith(std::string answer) {
    std::lock_guard lock(mutex_);
    boxAnswer_ = std::move(answer);
  }
  void answerDialogsWith(std::string path) {
    std::lock_guard lock(mutex_);
    dialogAnswer_ = std::move(path);
  }

  // Returns a copy, so a caller can iterate it while other threads keep adding boxes.
  std::vector<app::MessageBoxRequest> boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
  }
  // The messages of the boxes shown, in order.
  std::vector<std::string> boxMessages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& box : boxes_) out.push_back(box.message);
    return out;
  }
  std::vector<app::FileDialogRequest> dialogs() const {
    std::lock_guard lock(mutex_);
    return dialogs_;
  }
  std::vector<std::pair<std::string, nlohmann::json>> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  nlohmann::json menu() const {
    std::lock_guard lock(mutex_);
    return menu_;
  }
  // How many menus were set so far.
  int menuSets() const {
    std::lock_guard lock(mutex_);
    return menuSets_;
  }
  std::vector<bool> fullScreens() const {
    std::lock_guard lock(mutex_);
    return fullScreens_;
  }
  int prints() const {
    std::lock_guard lock(mutex_);
    return prints_;
  }
  int quits() const {
    std::lock_guard lock(mutex_);
    return quits_;
  }
  // Empties only the box, dialog and event records; the menu, menuSets, fullScreens, prints, quits
  // and both configured answers are kept.
  void clear() {
    std::lock_guard lock(mutex_);
    boxes_.clear();
    dialogs_.clear();
    events_.clear();
  }

  Result<std::string> messageBox(const app::MessageBoxRequest& request) override {
    std::lock_guard lock(mutex_);
    boxes_.push_back(request);
    // Every box gets the same answer, so a test that needs a different answer per box calls
    // answerBoxesWith between them.
    return boxAnswer_;
  }
  Result<std::string> openFileDialog(const app::FileDialogRequest& request) override {
    return dialog(request);
  }
  Result<std::string> openDirDialog(const app::FileDialogRequest& request) override {
    return dialog(request);
  }
  Result<std::string> saveFileDialog(const app::FileDialogRequest& request) override {
    return dialog(request);
  }
  void emitEvent(const std::string& name, const nlohmann::json& data) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(name, data);
  }
  void setMenu(const nlohmann::json& menu) override {
    std::lock_guard lock(mutex_);
    menu_ = menu;
    ++menuSets_;
  }
  void setFullScreen(bool on) override {
    std::lock_guard lock(mutex_);
    fullScreens_.push_back(on);
  }
  void print() override {
    std::lock_guard lock(mutex_);
    ++prints_;
  }
  void quit() override {
    std::lock_guard lock(mutex_);
    ++quits_;
  }

 private:
  // Shared by the open, folder and save dialogs, so dialogs() lists all three kinds together in
  // call order and all of them get dialogAnswer_.
  Result<std::string> dialog(const app::FileDialogRequest& request) {
    std::lock_guard lock(mutex_);
    dialogs_.push_back(request);
    return dialogAnswer_;
  }

  mutable std::mutex mutex_;
  std::string boxAnswer_;
  std::string dialogAnswer_;
  std::vector<app::MessageBoxRequest> boxes_;
  std::vector<app::FileDialogRequest> dialogs_;
  std::vector<std::pair<std::string, nlohmann::json>> events_;
  nlohmann::json menu_;
  // Counts every setMenu call, while menu_ holds only the latest menu.
  int menuSets_ = 0;
  std::vector<bool> fullScreens_;
  int prints_ = 0;
  int quits_ = 0;
};

}  // namespace kelmiro::testing
