#pragma once

#include <string>

#include "app/app.h"
#include "util/result.h"

namespace kelmiro::app {

// Bound operation: the system clipboard's text, decoded from Shift JIS when it is not UTF-8.
Result<std::string> GetClipboardWithoutAuth(App& app);

}  // namespace kelmiro::app
