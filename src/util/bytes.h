#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

#include "util/result.h"

namespace kelmiro::util {

// The integer as bits / 8 bytes (bits 8, 16, 24 or 32), little- or big-endian. A value above
// 2^bits - 1 is refused; a negative one is written as the low bytes of its two's complement.
Result<std::string> Int2byte(int64_t value, int bits, bool littleEndian);

// A fixed-size number as its bytes in the given order.
template <class T>
requires(std::same_as<T, uint16_t> || std::same_as<T, uint32_t> ||
         std::same_as<T, int32_t>) std::string Any2bytes(T value, bool littleEndian) {
  const auto bits = static_cast<std::make_unsigned_t<T>>(value);
  std::string out(sizeof(T), '\0');
  for (size_t k = 0; k < sizeof(T); ++k) {
    const size_t at = littleEndian ? k : sizeof(T) - 1 - k;
    out[at] = static_cast<char>((bits >> (8 * k)) & 0xFF);
  }
  return out;
}

// Little-endian numbers in a byte array, as RIFF stores them.
inline uint16_t readU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t readU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void writeU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void writeU32(uint8_t* p, uint32_t v) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(v >> (8 * k));
}

}  // namespace kelmiro::util
