#pragma once

#include <string>

namespace kelmiro::platform {

// Shows the page in a window of its own: Chromium in app mode (no tabs or address bar),
// maximised, with a profile in `profileDir` when Chromium is installed, else the system's
// default browser.
// False when neither could be started.
bool openPageWindow(const std::string& url, const std::string& profileDir);

}  // namespace kelmiro::platform
