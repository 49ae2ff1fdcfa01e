#pragma once

#include <string>

#include "app/app.h"
#include "app/util/result.h"

namespace kelmiro::app {

// The shell's message boxes with the system's titles: "error" → "エラー", "warning" → "注意".
// Before the shell is attached (no Ctx) nothing is shown and the answer is empty.
Result<std::string> showErrorBox(App& app, const std::string& message);
Result<std::string> showWarningBox(App& app, const std::string& message);

}  // namespace kelmiro::app
