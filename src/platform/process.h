#pragma once

#include <string>
#include <vector>

#include "util/result.h"

namespace kelmiro::platform {

// Runs a program found on PATH with the given arguments (no shell) and returns its standard
// output; a program that cannot be started or that exits with a non-zero status is an error.
Result<std::string> runForOutput(const std::vector<std::string>& argv);

// Starts a program found on PATH and does not wait for it; false when it cannot be started.
bool startDetached(const std::vector<std::string>& argv);

// Whether an executable of that name is on PATH.
bool onPath(const std::string& program);

}  // namespace kelmiro::platform
