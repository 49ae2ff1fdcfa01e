/*
 * Counts the calls waiting on a dialog in App::dialogWaits and sends error and warning boxes to
 * the shell, refusing a box once kMostDialogWaits calls already wait.
 */
#include "app/message_box.h"

#include <spdlog/spdlog.h>

namespace kelmiro::app {

// fetch_add returns the prior count, so with 8 waiting the ninth is refused but still counted,
// since the destructor always subtracts one.
DialogWait::DialogWait(App& app)
    : app_(app), admitted_(app.dialogWaits.fetch_add(1) < kMostDialogWaits) {
  if (!admitted_) spdlog::warn("a dialog was refused: {} wait for an answer", kMostDialogWaits);
}

DialogWait::~DialogWait() {
  app_.dialogWaits.fetch_sub(1);
}

namespace {

Result<std::string> show(App& app, const char* kind, const char* title,
                         const std::string& message) {
  if (!app.Ctx) return std::string();
  const DialogWait wait(app);
  if (!wait.admitted()) return fail(std::string(kTooManyDialogsError));
  return app.Ctx->messageBox({.kind = kind, .title = title, .message = message});
}

}  // namespace

Result<std::string> showErrorBox(App& app, const std::string& message) {
  return show(app, "error", "エラー", message);
}

Result<std::string> showWarningBox(App& app, const std::string& message) {
  return show(app, "warning", "注意", message);
}

}  // namespace kelmiro::app
