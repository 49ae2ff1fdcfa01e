#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kelmiro::sigkernel {

// Window types by name; any name that is not one of these is rectangular.
inline constexpr int32_t kWinRectangular = 0;
inline constexpr int32_t kWinHanning = 1;
inline constexpr int32_t kWinHamming = 2;
inline constexpr int32_t kWinBlackman = 3;
inline constexpr int32_t kWinBartlett = 4;
inline constexpr int32_t kWinSinc = 5;

// The value of each window at index i of a window of length n; 0 outside 0 <= i < n. The
// tapered windows need n >= 2 (Bartlett n >= 3): shorter lengths divide by zero.
double winfun_rectangular(int32_t i, int32_t n);
double winfun_hanning(int32_t i, int32_t n);
double winfun_hamming(int32_t i, int32_t n);
double winfun_blackman(int32_t i, int32_t n);
double winfun_bartlett(int32_t i, int32_t n);
double winfun_sinc(int32_t i, int32_t n);

// The type of a window name: leading blanks (byte 32 only) skipped, then an exact,
// case-sensitive match of "HANNING", "HAMMING", "BLACKMAN", "BARTLETT" or "SINC"; else 0.
int32_t winfun_gettype(const char* name);

// Fills w[0 .. n-1] with the window of that name.
void winfun_generate_double(double* w, int32_t n, const char* name);

// Typed entries. An empty w is a programming error.
int32_t GetType(std::string_view name);
void GenerateDouble(std::span<double> w, std::string_view name);

}  // namespace kelmiro::sigkernel
