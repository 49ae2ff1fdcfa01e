// The XMK and XK2 reader on arbitrary bytes; the version word chooses the flag. The open
// audio's format is taken from the input's own header, so the records are reached at once.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "app/mark/xk.h"
#include "util/bytes.h"
#include "util/file.h"

using namespace kelmiro;
using namespace kelmiro::app;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t header[24] = {};
  if (size > 0) std::memcpy(header, data, std::min(size, sizeof header));
  const util::MemorySource file(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)mark::ReadMarkFileForXK2AndXMK(file, util::readU16(header + 16), util::readU32(header + 18),
                                       util::readU16(header + 22), util::readU32(header + 4) == 2);
  return 0;
}
