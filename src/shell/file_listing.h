#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "util/result.h"

namespace kelmiro::shell {

// A folder for the page's file dialogs: {"path", "parent" (empty at the root), "entries":
// [{"name", "kind": "dir"|"file", "size"}]}, folders first, then by name. An empty path is the
// home folder; any other must be absolute. Paths and names come and go in their text form
// (util/path_text.h), so a name that is not valid UTF-8 lists and opens as it is.
Result<nlohmann::json> listFolder(const std::string& path);

}  // namespace kelmiro::shell
