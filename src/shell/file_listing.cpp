/*
 * Lists one folder for the page's file dialogs. The folder is the home folder (or "/") when the
 * path is empty, otherwise the given path converted by util::systemPath. It is normalized, read
 * entry by entry, sorted with folders first and then by name, and returned as JSON with the
 * folder, its parent and the entries. Names and paths go out through util::pathText.
 */
#include "shell/file_listing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "util/file.h"
#include "util/path_text.h"
#include "util/text_format.h"

namespace kelmiro::shell {
namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string name;
  bool isDir = false;
  uintmax_t size = 0;
};

}  // namespace

Result<nlohmann::json> listFolder(const std::string& path) {
  fs::path folder = util::homeFolder().value_or("/");
  if (!path.empty()) {
    // A conversion error is returned unchanged, without the folder ever being touched.
    auto given = util::systemPath(path);
    if (!given) return std::unexpected(given.error());
    folder = *given;
  }
  // For example, "/a/./b/" normalizes to "/a/b/", whose filename is empty, so parent_path then
  // gives "/a/b". The root "/" also has an empty filename but equals root_path, so it is kept.
  folder = folder.lexically_normal();
  if (folder.has_filename() == false && folder != folder.root_path()) {
    folder = folder.parent_path();  // "a/b/" → "a/b"
  }

  const std::string folderText = util::pathText(folder.string());
  std::vector<Entry> entries;
  std::error_code error;
  // With skip_permission_denied, a folder that cannot be opened for lack of permission lists as
  // empty instead of failing. Any other error is reported.
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  if (error) {
    return fail(
        util::formatMessage("error: cannot read folder %s: %s", folderText, error.message()));
  }
  // The error_code form of increment makes a failure partway through return an error instead of
  // throwing.
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) {
      return fail(
          util::formatMessage("error: cannot read folder %s: %s", folderText, error.message()));
    }
    std::error_code ignored;
    Entry entry{util::pathText(it->path().filename().string())};
    // When the status cannot be read, for example for a broken link, the entry counts as a file,
    // and its size falls back to 0 on error.
    entry.isDir = it->is_directory(ignored);  // follows links, as a file dialog does
    if (!entry.isDir) {
      const auto size = it->file_size(ignored);
      entry.size = ignored ? 0 : size;
    }
    entries.push_back(std::move(entry));
  }
  // Names compare byte by byte, so "B" sorts before "a".
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.isDir != b.isDir) return a.isDir;
    return a.name < b.name;
  });

  nlohmann::json list = nlohmann::json::array();
  for (const auto& entry : entries) {
    list.push_back(
        {{"name", entry.name}, {"kind", entry.isDir ? "dir" : "file"}, {"size", entry.size}});
  }
  // parent_path of "/" is "/" itself, which is how the root gets an empty parent. For "/home" the
  // parent is "/".
  const fs::path parent = folder.parent_path();
  return nlohmann::json{
      {"path", folderText},
      {"parent", parent == folder ? std::string() : util::pathText(parent.string())},
      {"entries", std::move(list)}};
}

}  // namespace kelmiro::shell
