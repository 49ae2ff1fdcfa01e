#pragma once

#include <string>
#include <string_view>

#include "util/result.h"

namespace kelmiro::util {

// The whole content of a regular file of at most kMaxTextFileBytes. Failures read as
// the system reports them, for example "open /a/b.json: No such file or directory".
Result<std::string> readWholeFile(const std::string& path);

// Replaces the file's content with the bytes, whole or not at all (ReplacementFile):
// an existing file keeps its permission bits, a new one gets 0666 before the umask. Any failure
// is returned and leaves the old file as it was.
Status writeWholeFile(const std::string& path, std::string_view bytes);

}  // namespace kelmiro::util
