#pragma once

#include <cstdint>
#include <map>
#include <vector>

// What the F0 and formant analyses keep per frame, in each channel's caches and track files.
namespace kelmiro::app::dsp {

// One frame of F0: the frequency of the best lag (also for unvoiced frames) and the voicing type.
struct FZero {
  double Frequency = 0;
  int32_t UVType = 0;
  bool operator==(const FZero&) const = default;
};

// One frame of formants by linear prediction.
struct FormantSet {
  std::vector<double> Frequency;
  std::vector<double> BND;
  std::vector<double> ALP;
  double Value = 0;
  bool operator==(const FormantSet&) const = default;
};

// A channel's formant frames by key.
using FormantCache = std::map<int64_t, FormantSet>;

}  // namespace kelmiro::app::dsp
