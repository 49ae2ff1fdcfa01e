#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kelmiro::app::repo {

// The per-user folder that holds the log and the settings: the user configuration directory
// ($XDG_CONFIG_HOME, else ~/.config; the temporary directory when neither can be found), then
// "Norvane", "kelmiro-9", "20231120" and the given sub-folders. The folder and its parents are
// created (0777 before the umask); a failure is logged to standard error and the path is still
// returned, so that later writes there fail with the system's errors.
// Read from the environment on every call, so tests can move it; any thread may call it.
std::string GetSaveDir(std::initializer_list<std::string_view> subfolders = {});

}  // namespace kelmiro::app::repo
