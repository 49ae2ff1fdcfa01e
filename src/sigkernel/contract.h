#pragma once

#include <stdexcept>

namespace kelmiro::sigkernel {

// A caller broke a typed entry's contract (a bug, never a user's input). It throws instead of
// aborting: the server turns the escaped exception into a failed request, and the user's open
// files survive the bug.
inline void require(bool holds, const char* text) {
  if (!holds) throw std::logic_error(text);
}

}  // namespace kelmiro::sigkernel
