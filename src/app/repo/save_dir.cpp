/*
 * Finds the per-user configuration folder, appends the fixed application folders and the callers'
 * sub-folders, and creates them. Problems are reported on standard error instead of being
 * returned.
 */
#include "app/repo/save_dir.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "util/file.h"
#include "util/result.h"

namespace kelmiro::app::repo {
namespace {

namespace fs = std::filesystem;

Result<fs::path> userConfigDir() {
  // An empty $XDG_CONFIG_HOME counts as unset. A set but relative one is an error, without falling
  // back to $HOME.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    if (!fs::path(xdg).is_absolute()) return fail("path in $XDG_CONFIG_HOME is relative");
    return fs::path(xdg);
  }
  if (const auto home = util::homeFolder()) return *home / ".config";
  return fail("neither $XDG_CONFIG_HOME nor $HOME are defined");
}

}  // namespace

std::string GetSaveDir(std::initializer_list<std::string_view> subfolders) {
  // The JSON logger may not exist yet when this first runs, so messages go to standard error.
  fs::path dir;
  if (auto base = userConfigDir()) {
    dir = *base;
  } else {
    std::cerr << "cannot find user cache dir, use temp dir instead: " << base.error().text << '\n';
    std::error_code ignored;
    // On failure the ignored error leaves dir empty, so the result becomes relative to the working
    // directory.
    dir = fs::temp_directory_path(ignored);
  }
  dir = dir / "Norvane" / "kelmiro-9" / "20231120";
  for (auto folder : subfolders) dir /= folder;
  std::error_code error;
  // Folders that already exist are not an error.
  fs::create_directories(dir, error);
  if (error) {
    std::cerr << "failed to cache mkdir: " << error.message() << '\n'
              << "dir: " << dir.string() << '\n';
  }
  return dir.string();
}

}  // namespace kelmiro::app::repo
