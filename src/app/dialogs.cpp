#include "app/dialogs.h"

#include <filesystem>
#include <functional>
#include <mutex>

#include "app/message_box.h"
#include "util/path_text.h"
#include "util/text_format.h"

namespace kelmiro::app {
namespace {

// Runs a native dialog under the dialog lock with isDialogVisible set for its duration; refused
// when too many calls wait on dialogs already.
Result<std::string> underDialogLock(App& app, const std::function<Result<std::string>()>& dialog) {
  const DialogWait wait(app);
  if (!wait.admitted()) return fail(std::string(kTooManyDialogsError));
  std::lock_guard lock(app.dialogMutex);
  app.isDialogVisible = true;
  auto answer = dialog();
  app.isDialogVisible = false;
  return answer;
}

Result<std::string> fileDialog(App& app,
                               Result<std::string> (Host::*kind)(const FileDialogRequest&),
                               const FileDialogRequest& request) {
  return underDialogLock(app, [&]() -> Result<std::string> {
    if (!app.Ctx) return std::string();
    return (app.Ctx->*kind)(request);
  });
}

}  // namespace

bool GetDialogVisible(App& app) {
  return app.isDialogVisible;
}

Status SetDialogVisible(App& app, bool visible) {
  // It waits for a native dialog to close, so it counts among the dialog waits.
  const DialogWait wait(app);
  if (!wait.admitted()) return fail(std::string(kTooManyDialogsError));
  std::lock_guard lock(app.dialogMutex);
  app.isDialogVisible = visible;
  return {};
}

Result<std::string> ShowSavePathDialog(App& app, const std::string& folder, const std::string& name,
                                       const std::string& title, const std::string& ext) {
  auto chosen = fileDialog(
      app, &Host::saveFileDialog,
      {.title = title, .defaultFolder = folder, .defaultName = name, .canCreateFolders = true});
  if (!chosen) return chosen;
  std::string path = *chosen;
  if (path.empty()) return fail("error: save canceled");
  if (!path.ends_with(ext)) path += ext;

  // The answer is a path's text form: the file it names may have a name that is not UTF-8.
  const auto filePath = util::systemPath(path);
  if (!filePath) return std::unexpected(filePath.error());
  std::error_code error;
  const auto status = std::filesystem::status(*filePath, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
    const auto overwrite =
        ShowQuestionFileDialog(app, path + " はすでに存在しています。\n上書きして保存しますか？");
    if (!overwrite) return std::unexpected(overwrite.error());
    if (!*overwrite) return fail(util::formatMessage("error: file already exists: %s", path));
  }
  return path;
}

Result<std::string> ShowOpenFileDialog(App& app, const std::string& title,
                                       const std::vector<FileFilter>& filters) {
  return fileDialog(app, &Host::openFileDialog, {.title = title, .filters = filters});
}

Result<std::string> ShowOpenDirDialog(App& app, const std::string& title) {
  return fileDialog(app, &Host::openDirDialog, {.title = title});
}

Result<std::string> ShowWarningMessageDialog(App& app, const std::string& message) {
  return showWarningBox(app, message);
}

Result<std::string> ShowErrorMessageDialog(App& app, const std::string& message) {
  return showErrorBox(app, message);
}

Result<bool> ShowQuestionFileDialog(App& app, const std::string& message) {
  const auto answer = underDialogLock(app, [&]() -> Result<std::string> {
    if (!app.Ctx) return std::string();
    return app.Ctx->messageBox({.kind = "question",
                                .title = "確認",
                                .message = message,
                                .buttons = {"はい", "いいえ"},
                                .defaultButton = "Ok"});
  });
  if (!answer) return std::unexpected(answer.error());
  // An empty answer is no button at all: no page was there to show the box, or the window
  // closed while it waited. A question nobody saw must not count as a yes (an overwrite).
  if (answer->empty()) return false;
  return !(*answer == "いいえ" || *answer == "No" || *answer == "Cancel" || *answer == "Abort");
}

void Printout(App& app) {
  if (app.Ctx) app.Ctx->print();
}

}  // namespace kelmiro::app
