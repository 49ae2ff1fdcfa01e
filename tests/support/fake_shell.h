#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/shell.h"

namespace kelmiro::testing {

// A shell without a page: dialogs answer with empty texts, and every event, menu, window and
// quit request is recorded for the test to inspect.
class FakeShell : public shell::Shell {
 public:
  Result<std::string> messageBox(const shell::MessageBoxRequest& request) override {
    std::lock_guard lock(mutex);
    messageBoxes.push_back(request);
    return std::string();
  }
  Result<std::string> openFileDialog(const shell::FileDialogRequest&) override {
    return std::string();
  }
  Result<std::string> openDirDialog(const shell::FileDialogRequest&) override {
    return std::string();
  }
  Result<std::string> saveFileDialog(const shell::FileDialogRequest&) override {
    return std::string();
  }
  void emitEvent(const std::string& name, const nlohmann::json& data) override {
    std::lock_guard lock(mutex);
    events.emplace_back(name, data);
  }
  void setMenu(const nlohmann::json& menu) override {
    std::lock_guard lock(mutex);
    menus.push_back(menu);
  }
  void setFullScreen(bool on) override {
    std::lock_guard lock(mutex);
    fullScreen.push_back(on);
  }
  void print() override {}
  void quit() override {
    std::lock_guard lock(mutex);
    ++quits;
  }

  std::mutex mutex;  // guards everything below
  std::vector<shell::MessageBoxRequest> messageBoxes;
  std::vector<std::pair<std::string, nlohmann::json>> events;
  std::vector<nlohmann::json> menus;
  std::vector<bool> fullScreen;
  int quits = 0;
};

}  // namespace kelmiro::testing
