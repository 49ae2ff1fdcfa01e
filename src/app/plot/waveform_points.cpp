#include "app/plot/waveform_points.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "util/rounding.h"
#include "util/text_format.h"

namespace kelmiro::app::plot {
namespace {

using samples::SamplesInterface;

// Samples read per range call: large enough to amortise the call, small enough to stay in
// cache (a 60-minute tile at full zoom-out would otherwise be a gigabyte of doubles).
constexpr int64_t kChunk = 1 << 15;

// The first sample index after `i` whose column, truncate(j / x), is past `column`.
int64_t columnEnd(int64_t i, int64_t column, double x, int64_t n) {
  const auto columnOf = [x](int64_t j) { return static_cast<int64_t>(static_cast<double>(j) / x); };
  int64_t end =
      std::clamp(static_cast<int64_t>(std::ceil(static_cast<double>(column + 1) * x)), i + 1, n);
  // The estimate may be off by one where (column + 1) * x rounds; settle it with the same
  // division that defines the column.
  while (end > i + 1 && columnOf(end - 1) > column) --end;
  while (end < n && columnOf(end) <= column) ++end;
  return end;
}

// Visits samples first .. first+n-1 once, in chunks, and calls emit(column, max, min) for each
// pixel column in order, the column of sample first+i being truncate(i / x) (x >= 1). The
// reference that the summary's answers are checked against.
template <class Emit>
Status visitColumns(const SamplesInterface& buffer, int64_t first, int64_t n, double x,
                    Emit&& emit) {
  std::vector<double> chunk(static_cast<size_t>(std::min(n, kChunk)));
  int64_t chunkStart = 0;
  int64_t chunkEnd = 0;
  for (int64_t i = 0; i < n;) {
    const auto column = static_cast<int64_t>(static_cast<double>(i) / x);
    const int64_t end = columnEnd(i, column, x, n);
    double high = -std::numeric_limits<double>::infinity();
    double low = std::numeric_limits<double>::infinity();
    for (int64_t j = i; j < end;) {
      if (j >= chunkEnd) {
        chunkStart = j;
        chunkEnd = std::min(n, j + kChunk);
        buffer.ReadAs16Bit(first + chunkStart, first + chunkEnd, chunk.data());
      }
      const int64_t stop = std::min(end, chunkEnd);
      for (const double* v = chunk.data() + (j - chunkStart);
           v != chunk.data() + (stop - chunkStart); ++v) {
        high = std::max(high, *v);
        low = std::min(low, *v);
      }
      j = stop;
    }
    if (auto status = emit(column, high, low); !status) return status;
    i = end;
  }
  return {};
}

// The same columns as visitColumns, each answered by the buffer's min/max summary: a tile costs
// a few hundred steps per column whatever the zoom.
template <class Emit>
Status summaryColumns(const SamplesInterface& buffer, int64_t first, int64_t n, double x,
                      Emit&& emit) {
  for (int64_t i = 0; i < n;) {
    const auto column = static_cast<int64_t>(static_cast<double>(i) / x);
    const int64_t end = columnEnd(i, column, x, n);
    const auto extremes = buffer.MinMaxAs16Bit(first + i, first + end);
    if (auto status = emit(column, extremes.high, extremes.low); !status) return status;
    i = end;
  }
  return {};
}

void append(std::vector<int16_t>& points, int64_t x, int16_t y) {
  points.push_back(static_cast<int16_t>(x));
  points.push_back(y);
}

Result<std::vector<int16_t>> columnPoints(const SamplesInterface& buffer, int64_t startPx,
                                          int64_t endPx, int64_t height, double x,
                                          ColumnScan scan) {
  const int64_t total = buffer.GetLen();
  const auto s =
      static_cast<int64_t>(util::roundHalfAway(std::max(0.0, static_cast<double>(startPx) * x)));
  const auto e = static_cast<int64_t>(
      util::roundHalfAway(std::min(static_cast<double>(total), static_cast<double>(endPx) * x)));
  std::vector<int16_t> points;
  points.reserve(static_cast<size_t>(std::max<int64_t>(0, endPx - startPx)) * 4);
  // Top point, then the bottom one when it is another row: the line runs down each column and
  // on to the top of the next.
  const auto emit = [&](int64_t column, double high, double low) -> Status {
    const auto top = getY(height, 16, high);
    if (!top) return std::unexpected(top.error());
    const auto bottom = getY(height, 16, low);
    if (!bottom) return std::unexpected(bottom.error());
    append(points, column, *top);
    if (*bottom != *top) append(points, column, *bottom);
    return {};
  };
  const auto status = scan == ColumnScan::Summary ? summaryColumns(buffer, s, e - s, x, emit)
                                                  : visitColumns(buffer, s, e - s, x, emit);
  if (!status) return std::unexpected(status.error());
  return points;
}

Result<std::vector<int16_t>> interpolatedPoints(const SamplesInterface& buffer, int64_t startPx,
                                                int64_t endPx, int64_t height, double x) {
  const int64_t total = buffer.GetLen();
  const auto count = 2 + static_cast<int64_t>(std::floor(static_cast<double>(endPx - startPx) * x));
  std::vector<int16_t> points;
  points.reserve(static_cast<size_t>(count) * 2);
  for (int64_t i = 0; i < count; ++i) {
    const auto pixel = static_cast<int64_t>(std::ceil(static_cast<double>(i) / x)) + startPx - 1;
    const int64_t tileX = pixel - startPx;
    if (tileX < std::numeric_limits<int16_t>::min() ||
        tileX > std::numeric_limits<int16_t>::max()) {
      return fail(
          util::formatMessage("error: invalid value that cause overflow: startPx %d", tileX));
    }
    const double position = static_cast<double>(pixel) * x;
    const auto lo = static_cast<int64_t>(std::floor(position));
    const auto hi = static_cast<int64_t>(std::ceil(position));
    if (lo < 0 || hi >= total) {
      append(points, tileX, static_cast<int16_t>(height / 2));
      continue;
    }
    const auto low = getY(height, 16, buffer.GetAs16Bit(lo));
    if (!low) return std::unexpected(low.error());
    if (lo == hi) {
      append(points, tileX, *low);
      continue;
    }
    const auto high = getY(height, 16, buffer.GetAs16Bit(hi));
    if (!high) return std::unexpected(high.error());
    // Between the two rows, not between the two sample values.
    const double t = (position - static_cast<double>(lo)) / static_cast<double>(hi - lo);
    append(points, tileX, static_cast<int16_t>(*high * t + (1 - t) * *low));
  }
  return points;
}

}  // namespace

Result<int16_t> calcY(int64_t height, int bits, bool isUnsigned, double value) {
  const double range = std::ldexp(1.0, bits);
  const auto span = static_cast<double>(height - 1);
  double row;
  if (isUnsigned) {
    if (value < 0 || value > range - 1) {
      return fail(util::formatMessage("error: invalid value: %f", value));
    }
    row = util::roundHalfAway(span - value * span / range);
  } else {
    if (value < -range / 2 || value > range / 2 - 1) {
      return fail(util::formatMessage("error: invalid value: %f", value));
    }
    row = util::roundHalfAway(span * (range / 2 - value) / range);
  }
  return static_cast<int16_t>(static_cast<int64_t>(row));
}

Result<int16_t> getY(int64_t height, int bits, double value) {
  switch (bits) {
    case 8:
      return calcY(height, bits, true, value);
    case 16:
    case 24:
    case 32:
      return calcY(height, bits, false, value);
    default:
      return fail(util::formatMessage("error: invalid format: %d", bits));
  }
}

Result<std::vector<int16_t>> calcWaveformCoords(const SamplesInterface& buffer, int64_t startPx,
                                                int64_t endPx, int64_t height, double samplesPerPx,
                                                ColumnScan scan) {
  if (samplesPerPx == 0) return fail("error: invalid value: divide by zero");
  if (samplesPerPx >= 1) return columnPoints(buffer, startPx, endPx, height, samplesPerPx, scan);
  return interpolatedPoints(buffer, startPx, endPx, height, samplesPerPx);
}

}  // namespace kelmiro::app::plot
