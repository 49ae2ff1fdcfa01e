#pragma once

#include <string>
#include <string_view>

#include "util/result.h"

// Paths travel between the page and the back end as JSON text, which must be valid UTF-8, while
// a file name on this system may hold any byte but NUL and '/'. The text form of a path keeps
// its valid UTF-8 sequences as they are and writes every other byte as a NUL followed by the
// byte's value in two lower-case hexadecimal digits ("\u0000ff" in JSON). No real path holds a
// NUL, so a valid UTF-8 path is its own text form, and every text form reads back to exactly
// the bytes it came from.
namespace kelmiro::util {

// The text form of a path or a file name as the system gives it.
std::string pathText(std::string_view bytes);

// The system's path for the text form of an absolute path. Refuses a relative path (it would
// resolve against the process's working folder), a NUL that does not begin an escaped byte
// (the system would cut the path there), and an escape that the text form would not have
// written, so that one path has one text form.
Result<std::string> systemPath(std::string_view text);

// The last element of a path (all of it when it holds no '/').
inline std::string_view baseName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace kelmiro::util
