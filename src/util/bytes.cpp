/*
 * Packs an integer into one to four bytes in either byte order, refusing other widths and values
 * too large for the width.
 */
#include "util/bytes.h"

#include "util/text_format.h"

namespace kelmiro::util {

Result<std::string> Int2byte(int64_t value, int bits, bool littleEndian) {
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return fail(util::formatMessage("error: %dbits is not supported", bits));
  }
  if (value > (int64_t{1} << bits) - 1) {
    return fail(
        util::formatMessage("error: casting %d to %d will cause an overflow;", value, bits));
  }
  const auto pattern = static_cast<uint64_t>(value);
  const int size = bits / 8;
  std::string out(static_cast<size_t>(size), '\0');
  for (int k = 0; k < size; ++k) {
    const int at = littleEndian ? k : size - 1 - k;
    // Byte k is the k-th least significant: 0x1234 at 16 bits gives 34 12 little-endian and 12 34
    // big-endian.
    out[static_cast<size_t>(at)] = static_cast<char>((pattern >> (8 * k)) & 0xFF);
  }
  return out;
}

}  // namespace kelmiro::util
