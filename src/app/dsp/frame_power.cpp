/*
 * Measures frame levels in dBFS. CalcPowers splits the frames over cores with forEachPart and
 * gives each part its own FrameReader and work list. calcPower windows one frame and turns its
 * mean square into decibels relative to full scale.
 */
#include "app/dsp/frame_power.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/scale/scale.h"

namespace kelmiro::app::dsp {
namespace {

constexpr int64_t kMinPerPart = 256;
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

}  // namespace

Result<double> calcPower(FrameReader& samples, int64_t start, std::span<double> work) {
  const int64_t length = samples.length();
  // A negative start is refused here, although FrameReader::frame would pad it with zeros.
  if (start < 0 || start > length - 1) return fail("error: out of bounds access");
  if (auto windowed = samples.frame(start, work); !windowed) {
    return std::unexpected(windowed.error());
  }
  const int64_t windowLength = static_cast<int64_t>(work.size());
  // Only positions that hold samples are summed, while the divisor stays the whole window. With
  // length 1000, start 900 and a 256-sample window, 100 squares are summed and divided by 256, so
  // a frame at the end reads lower.
  const int64_t inside = std::min(length, start + windowLength) - start;
  double s = 0;
  for (int64_t i = 0; i < inside; ++i)
    s += work[static_cast<size_t>(i)] * work[static_cast<size_t>(i)];
  const double m = s / static_cast<double>(windowLength);
  // A zero mean gives minus infinity instead of log10(0).
  return m > 0 ? 10 * std::log10(m) - scale::FullScaleDb : kMinusInfinity;
}

Result<std::vector<double>> CalcPowers(const Track& samples, std::span<const double> window,
                                       int64_t start, int64_t count, int64_t step) {
  // A negative count gives an empty list.
  std::vector<double> levels(static_cast<size_t>(std::max<int64_t>(0, count)));
  auto computed = forEachPart(static_cast<int64_t>(levels.size()), kMinPerPart,
                              [&](int64_t begin, int64_t end) -> Status {
                                // FrameReader keeps its own block buffer, so each part needs its
                                // own reader.
                                FrameReader reader(samples, window, step);
                                std::vector<double> work(window.size());
                                for (int64_t i = begin; i < end; ++i) {
                                  auto level = calcPower(reader, start + step * i, work);
                                  if (!level) return std::unexpected(level.error());
                                  // Each part writes only its own indices, so the parts share no
                                  // writes.
                                  levels[static_cast<size_t>(i)] = *level;
                                }
                                return {};
                              });
  if (!computed) return std::unexpected(computed.error());
  return levels;
}

}  // namespace kelmiro::app::dsp
