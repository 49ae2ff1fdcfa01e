#pragma once

#include <string>
#include <vector>

#include "app/app.h"
#include "app/host.h"
#include "util/result.h"

namespace kelmiro::app {

// Bound operations around the shell's dialogs. The file dialogs and the question take the
// dialog lock, so that at most one of them is open, and keep isDialogVisible true meanwhile.
// With no shell attached yet they answer as cancelled. Every call that waits on a dialog is
// refused with kTooManyDialogsError when kMostDialogWaits wait already (message_box.h).

bool GetDialogVisible(App& app);
Status SetDialogVisible(App& app, bool visible);

// The chosen path with `ext` appended when it lacks it; "error: save canceled" when cancelled,
// and "error: file already exists: <path>" when the user declines to overwrite a file.
Result<std::string> ShowSavePathDialog(App& app, const std::string& folder, const std::string& name,
                                       const std::string& title, const std::string& ext);
// The chosen path; empty when cancelled.
Result<std::string> ShowOpenFileDialog(App& app, const std::string& title,
                                       const std::vector<FileFilter>& filters);
Result<std::string> ShowOpenDirDialog(App& app, const std::string& title);

// Message boxes; they take no lock.
Result<std::string> ShowWarningMessageDialog(App& app, const std::string& message);
Result<std::string> ShowErrorMessageDialog(App& app, const std::string& message);
// A yes/no question: false for the answers "いいえ", "No", "Cancel" and "Abort", and when no
// button was pressed (no page to ask); any other answer is yes.
Result<bool> ShowQuestionFileDialog(App& app, const std::string& message);

// Asks the shell to print the window.
void Printout(App& app);

}  // namespace kelmiro::app
