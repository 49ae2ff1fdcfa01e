#pragma once

#include <string>
#include <string_view>

#include "app/app.h"
#include "util/result.h"

namespace kelmiro::app {

// Calls that wait on a dialog, shown or queued for the dialog lock, each hold one of the server's
// threads until the page answers. Beyond this many the next one is refused instead of queued,
// so boxes do not pile up and the shell's own routes (answers, events, menus, close) always
// find a thread.
inline constexpr int kMostDialogWaits = 8;
inline constexpr std::string_view kTooManyDialogsError =
    "error: too many dialogs are waiting for an answer";

// One call's place among the dialog waits (App::dialogWaits) for its scope.
class DialogWait {
 public:
  explicit DialogWait(App& app);
  ~DialogWait();
  DialogWait(const DialogWait&) = delete;
  DialogWait& operator=(const DialogWait&) = delete;
  // False when kMostDialogWaits calls wait already: the call must not wait.
  bool admitted() const { return admitted_; }

 private:
  App& app_;
  bool admitted_;
};

// The shell's message boxes with the system's titles: "error" → "エラー", "warning" → "注意".
// Before the shell is attached (no Ctx) nothing is shown and the answer is empty; with too many
// dialogs waiting, nothing is shown and kTooManyDialogsError is returned.
Result<std::string> showErrorBox(App& app, const std::string& message);
Result<std::string> showWarningBox(App& app, const std::string& message);

// Runs `body`, which may hold locks and name a message for an error box; the box is shown only
// after `body` has returned, so no lock waits for the user's answer.
template <class R, class Body>
R withErrorBox(App& app, Body&& body) {
  std::string message;
  R result = body(message);
  if (!message.empty()) (void)showErrorBox(app, message);
  return result;
}

}  // namespace kelmiro::app
