// The XK3 reader on arbitrary bytes. The open audio's format is taken from the input's own
// header, so the group and mark records are reached without guessing it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "app/mark/xk3.h"
#include "util/bytes.h"
#include "util/file.h"

using namespace kelmiro;
using namespace kelmiro::app;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t header[28] = {};
  if (size > 0) std::memcpy(header, data, std::min(size, sizeof header));
  const util::MemorySource file(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)mark::ReadMarkFileForXK3(file, util::readU16(header + 20), util::readU32(header + 22),
                                 util::readU16(header + 26));
  return 0;
}
