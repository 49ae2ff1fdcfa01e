#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/result.h"

namespace kelmiro::app {

// A message box: kind "error", "warning", "question" or "info".
struct MessageBoxRequest {
  std::string kind;
  std::string title;
  std::string message;
  std::vector<std::string> buttons;
  std::string defaultButton;
  std::string cancelButton;
};

struct FileFilter {
  std::string DisplayName;
  std::string Pattern;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(FileFilter, DisplayName, Pattern)

struct FileDialogRequest {
  std::string title;
  std::string defaultFolder;
  std::string defaultName;
  std::vector<FileFilter> filters;
  bool canCreateFolders = false;
};

// What the application needs from the desktop shell that hosts it: dialogs, events, the menu and
// quitting. The loopback server implements it by asking the page; a native window could implement
// it without touching app/.
// Every member may be called from any thread. Dialogs block the caller until answered.
class Host {
 public:
  virtual ~Host() = default;

  // The pressed button's text; empty when no page is there to answer.
  virtual Result<std::string> messageBox(const MessageBoxRequest& request) = 0;
  // The chosen path; empty when cancelled.
  virtual Result<std::string> openFileDialog(const FileDialogRequest& request) = 0;
  virtual Result<std::string> openDirDialog(const FileDialogRequest& request) = 0;
  virtual Result<std::string> saveFileDialog(const FileDialogRequest& request) = 0;

  virtual void emitEvent(const std::string& name, const nlohmann::json& data) = 0;
  // The whole application menu as a model the page draws.
  virtual void setMenu(const nlohmann::json& menu) = 0;
  virtual void setFullScreen(bool on) = 0;
  virtual void print() = 0;
  // Asks the window to close; the before-close hook decides.
  virtual void quit() = 0;
};

}  // namespace kelmiro::app
