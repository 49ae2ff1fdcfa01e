#pragma once

#include <cstdint>
#include <string>

#include "util/result.h"

namespace kelmiro::platform {

// Free bytes on the volume that holds `folder`: on Windows the total free bytes of the volume
// named by the path (drive C when it names none); elsewhere the bytes an unprivileged process
// may still write on the file system holding the folder, which must exist.
Result<uint64_t> freeDiskBytes(const std::string& folder);

}  // namespace kelmiro::platform
