#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/host.h"
#include "shell/event_hub.h"

namespace kelmiro::shell {

// The shell's services carried out by the page: dialogs are events that the page answers,
// the menu is a model the page draws, full screen and print are events.
class PageShell final : public app::Host {
 public:
  // `requestClose` is the window's close request: it asks the before-close hook.
  PageShell(EventHub& hub, std::function<void()> requestClose);

  Result<std::string> messageBox(const app::MessageBoxRequest& request) override;
  Result<std::string> openFileDialog(const app::FileDialogRequest& request) override;
  Result<std::string> openDirDialog(const app::FileDialogRequest& request) override;
  Result<std::string> saveFileDialog(const app::FileDialogRequest& request) override;
  void emitEvent(const std::string& name, const nlohmann::json& data) override;
  void setMenu(const nlohmann::json& menu) override;
  void setFullScreen(bool on) override;
  void print() override;
  void quit() override;

  // The page's answer to the dialog `id`; false when no dialog of that id waits.
  bool answer(const std::string& id, std::string answer);
  // Runs the action of the item `id` of the last menu model; false when there is none.
  bool runMenuItem(const std::string& id);
  // Ends every waiting dialog with an empty answer; later dialogs answer at once.
  void close();

 private:
  Result<std::string> ask(nlohmann::json request);
  Result<std::string> fileDialog(const char* kind, const app::FileDialogRequest& request);

  EventHub& hub_;
  std::function<void()> requestClose_;

  std::mutex mutex_;  // guards everything below
  std::condition_variable answered_;
  std::map<std::string, std::optional<std::string>> pending_;  // dialog id → answer
  uint64_t nextDialog_ = 1;
  nlohmann::json menu_;
  bool closed_ = false;
};

}  // namespace kelmiro::shell
