#pragma once

#include <string>
#include <string_view>

#include "app/util/result.h"

namespace kelmiro::util {

// The whole content of a file. Failures read as the system reports them, for example
// "open /a/b.json: No such file or directory".
Result<std::string> readWholeFile(const std::string& path);

// Creates or truncates the file in place (0666 before the umask, so 0644 under the usual one) and
// writes the bytes in one write. An open or write failure is returned, a close failure is not; a failed write may leave
// the file truncated.
Status writeWholeFile(const std::string& path, std::string_view bytes);

}  // namespace kelmiro::util
