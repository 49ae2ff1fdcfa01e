/*
 * Computes window functions one index at a time and fills buffers with them. A name becomes a type
 * through winfun_gettype, the type becomes a value function through valueFunction, and
 * winfun_generate_double calls that function once per index. The typed entries check the span,
 * then hand a NUL-terminated copy of the name to the plain functions.
 */
#include "sigkernel/winfun.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>

#include "sigkernel/contract.h"

namespace kelmiro::sigkernel {
namespace {

constexpr double kPi = std::numbers::pi;

bool outside(int32_t i, int32_t n) {
  return i < 0 || i >= n;
}

// 2 pi i / (n - 1), the phase of the cosine windows.
double phase(int32_t i, int32_t n) {
  // Index 0 gives phase 0 and index n - 1 gives 2 pi, so each cosine window is symmetric and ends
  // where it starts; with n = 5, i = 2 gives pi, where Hanning reaches 1.
  return 2.0 * kPi * i / (n - 1);
}

using ValueFunction = double (*)(int32_t, int32_t);

// Every type other than the five tapered ones, including kWinRectangular and unknown numbers,
// selects the rectangular window.
ValueFunction valueFunction(int32_t type) {
  switch (type) {
    case kWinHanning:
      return winfun_hanning;
    case kWinHamming:
      return winfun_hamming;
    case kWinBlackman:
      return winfun_blackman;
    case kWinBartlett:
      return winfun_bartlett;
    case kWinSinc:
      return winfun_sinc;
    default:
      return winfun_rectangular;
  }
}

}  // namespace

double winfun_rectangular(int32_t i, int32_t n) {
  return outside(i, n) ? 0 : 1;
}

double winfun_hanning(int32_t i, int32_t n) {
  return outside(i, n) ? 0 : 0.5 - 0.5 * std::cos(phase(i, n));
}

double winfun_hamming(int32_t i, int32_t n) {
  return outside(i, n) ? 0 : 0.54 - 0.46 * std::cos(phase(i, n));
}

double winfun_blackman(int32_t i, int32_t n) {
  if (outside(i, n)) return 0;
  const double phi = phase(i, n);
  return 0.42 - 0.5 * std::cos(phi) + 0.08 * std::cos(2 * phi);
}

// The half length is the integer (n - 1) div 2, so an even length peaks at i = c and ends
// slightly below 0.
double winfun_bartlett(int32_t i, int32_t n) {
  if (outside(i, n)) return 0;
  // With n = 5, c = 2 and the values are 0, 0.5, 1, 0.5, 0.
  const double c = (n - 1) / 2;
  return i < c ? i / c : 2 - i / c;
}

double winfun_sinc(int32_t i, int32_t n) {
  if (outside(i, n)) return 0;
  // a runs from -pi at i = 0 to pi at i = n - 1, so the window is the sinc main lobe. a is exactly
  // 0 only when 2i equals n - 1 (odd n, middle index), where the 0/0 is replaced by 1.
  const double a = (2.0 * i / (n - 1) - 1) * kPi;
  return a == 0 ? 1 : std::sin(a) / a;
}

int32_t winfun_gettype(const char* name) {
  while (*name == ' ') ++name;
  // kNames[k] maps to kTypes[k], so a new window needs entries at the same position in both
  // arrays.
  static constexpr const char* kNames[] = {"HANNING", "HAMMING", "BLACKMAN", "BARTLETT", "SINC"};
  static constexpr int32_t kTypes[] = {kWinHanning, kWinHamming, kWinBlackman, kWinBartlett,
                                       kWinSinc};
  for (size_t k = 0; k < std::size(kNames); ++k) {
    if (std::strcmp(name, kNames[k]) == 0) return kTypes[k];
  }
  return kWinRectangular;
}

void winfun_generate_double(double* w, int32_t n, const char* name) {
  // The name is resolved once, and the chosen function is then called for each index; n <= 0
  // writes nothing.
  const ValueFunction value = valueFunction(winfun_gettype(name));
  for (int32_t i = 0; i < n; ++i) w[i] = value(i, n);
}

int32_t GetType(std::string_view name) {
  // winfun_gettype reads up to a NUL terminator, which a string_view need not have, so the name is
  // copied first.
  return winfun_gettype(std::string(name).c_str());
}

void GenerateDouble(std::span<double> w, std::string_view name) {
  require(!w.empty(), "w is empty");
  // This keeps the cast to int32_t below from wrapping.
  require(w.size() <= INT32_MAX, "w is too long");
  winfun_generate_double(w.data(), static_cast<int32_t>(w.size()), std::string(name).c_str());
}

}  // namespace kelmiro::sigkernel
