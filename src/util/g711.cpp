#include "util/g711.h"

#include <array>

namespace kelmiro::util {
namespace {

// A-law codes have their even bits inverted (0x55); μ-law codes are stored inverted.
constexpr uint8_t kAlawToggle = 0x55;
constexpr int kMulawBias = 0x84;
constexpr int kMulawClip = 32635;

constexpr int16_t expandAlaw(uint8_t code) {
  const int a = code ^ kAlawToggle;
  const int segment = (a >> 4) & 0x07;
  int magnitude = (a & 0x0F) << 4;
  if (segment == 0) {
    magnitude += 8;
  } else {
    magnitude = (magnitude + 0x108) << (segment - 1);
  }
  return static_cast<int16_t>((a & 0x80) ? magnitude : -magnitude);
}

constexpr int16_t expandMulaw(uint8_t code) {
  const int u = ~code & 0xFF;
  const int magnitude = (((u & 0x0F) << 3) + kMulawBias) << ((u >> 4) & 0x07);
  return static_cast<int16_t>((u & 0x80) ? kMulawBias - magnitude : magnitude - kMulawBias);
}

template <int16_t (*Expand)(uint8_t)>
constexpr std::array<int16_t, 256> table() {
  std::array<int16_t, 256> out{};
  for (int code = 0; code < 256; ++code) out[code] = Expand(static_cast<uint8_t>(code));
  return out;
}

constexpr auto kAlaw = table<expandAlaw>();
constexpr auto kMulaw = table<expandMulaw>();

// Encoding quantises by truncation into the decision intervals, taking the one's complement of
// negative values (-1 ... -8 share the smallest negative code), as the ITU reference coder does.

// The segment of a 16-bit magnitude: how many times it must be halved to fit in 8 bits.
int segmentOf(int magnitude) {
  int segment = 0;
  while (segment < 8 && magnitude >= (0x100 << segment)) ++segment;
  return segment;
}

}  // namespace

int16_t alawToLinear(uint8_t code) {
  return kAlaw[code];
}

int16_t mulawToLinear(uint8_t code) {
  return kMulaw[code];
}

uint8_t linearToAlaw(int16_t sample) {
  int magnitude = sample;
  int sign = 0x80;
  if (magnitude < 0) {
    magnitude = ~magnitude;
    sign = 0;
  }
  const int segment = segmentOf(magnitude);
  int code;
  if (segment >= 8) {
    code = 0x7F;
  } else if (segment < 2) {
    code = segment << 4 | ((magnitude >> 4) & 0x0F);
  } else {
    code = segment << 4 | ((magnitude >> (segment + 3)) & 0x0F);
  }
  return static_cast<uint8_t>((code | sign) ^ kAlawToggle);
}

uint8_t linearToMulaw(int16_t sample) {
  int magnitude = sample;
  uint8_t mask = 0xFF;  // positive codes have the top bit set once inverted
  if (magnitude < 0) {
    magnitude = ~magnitude;
    mask = 0x7F;
  }
  magnitude = (magnitude > kMulawClip ? kMulawClip : magnitude) + kMulawBias;
  const int segment = segmentOf(magnitude);
  const int code = segment >= 8 ? 0x7F : (segment << 4 | ((magnitude >> (segment + 3)) & 0x0F));
  return static_cast<uint8_t>(code ^ mask);
}

}  // namespace kelmiro::util
