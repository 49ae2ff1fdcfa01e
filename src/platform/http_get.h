#pragma once

#include <string>

#include "util/result.h"

namespace kelmiro::platform {

// One HTTP or HTTPS GET; the body of the answer, whatever its status.
Result<std::string> httpGet(const std::string& url);

}  // namespace kelmiro::platform
