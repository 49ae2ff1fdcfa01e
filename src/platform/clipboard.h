#pragma once

#include <string>

#include "util/result.h"

namespace kelmiro::platform {

// The bytes of the system clipboard as its command-line tool prints them: wl-paste under
// Wayland, else xclip or xsel.
Result<std::string> readClipboard();

}  // namespace kelmiro::platform
