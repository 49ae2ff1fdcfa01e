#include "app/waveform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <shared_mutex>

#include "util/json_number.h"
#include "util/rounding.h"
#include "util/text_format.h"

namespace kelmiro::app {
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

std::string pointBytes(const std::vector<int16_t>& points) {
  std::string body;
  body.reserve(points.size() * 2);
  for (const int16_t value : points) {
    const auto bits = static_cast<uint16_t>(value);
    body.push_back(static_cast<char>(bits & 0xFF));
    body.push_back(static_cast<char>(bits >> 8));
  }
  return body;
}

}  // namespace

void to_json(nlohmann::json& out, const WaveformCalculateParams& params) {
  out = {{"path", params.Path},     {"startPx", params.StartPx},
         {"endPx", params.EndPx},   {"totalWidth", params.TotalWidth},
         {"height", params.Height}, {"isLeft", params.IsLeft}};
}

Result<WaveformCalculateParams> parseWaveformCalculateParams(const nlohmann::json& body) {
  if (!body.is_object()) return fail("error: invalid request: not a JSON object");
  WaveformCalculateParams params;
  Status read;
  auto field = [&](const char* key, auto& into) {
    if (!read) return;
    const auto found = body.find(key);
    if (found == body.end()) {
      read = fail(util::formatMessage("error: invalid request: key %s is missing", key));
      return;
    }
    using T = std::remove_reference_t<decltype(into)>;
    if constexpr (std::is_same_v<T, int64_t>) {
      auto number = util::numberOf<int64_t>(*found, key);
      if (!number) {
        read = std::unexpected(number.error());
      } else {
        into = *number;
      }
    } else {
      const bool fits = std::is_same_v<T, bool> ? found->is_boolean() : found->is_string();
      if (!fits) {
        read = fail(util::formatMessage(
            "error: invalid value: %s %s; expected a %s;", key,
            found->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
            std::is_same_v<T, bool> ? "bool" : "string"));
      } else {
        into = found->get<T>();
      }
    }
  };
  field("path", params.Path);
  field("startPx", params.StartPx);
  field("endPx", params.EndPx);
  field("totalWidth", params.TotalWidth);
  field("height", params.Height);
  field("isLeft", params.IsLeft);
  if (!read) return std::unexpected(read.error());
  return params;
}

WaveformCalculateParams CreateWaveformCalculateParams(App&, const std::string& path,
                                                      int64_t startPx, int64_t endPx,
                                                      int64_t totalWidth, int64_t height,
                                                      bool isLeft) {
  return {path, startPx, endPx, totalWidth, height, isLeft};
}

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

Result<std::vector<int16_t>> getWaveformCoords(App& app, const WaveformCalculateParams& params) {
  const auto record = app.getAnalysis(params.Path);
  if (!record) return std::unexpected(record.error());
  if (params.StartPx < 0 || params.EndPx < 0 || params.StartPx >= params.EndPx) {
    return fail(util::formatMessage("error: invalid value: startPx %d; endPx %d;", params.StartPx,
                                    params.EndPx));
  }
  if (params.TotalWidth <= 0 || params.Height <= 0) {
    return fail(util::formatMessage("error: invalid value: totalWidth %d; height %d;",
                                    params.TotalWidth, params.Height));
  }
  if (params.EndPx > params.TotalWidth) {
    return fail(util::formatMessage("error: invalid value: endPx %d; totalWidth %d;", params.EndPx,
                                    params.TotalWidth));
  }

  Analysis& analysis = **record;
  std::shared_lock lock(analysis.mutex);
  const int64_t frames = analysis.leftCh->allSamps->GetLen();
  if (!params.IsLeft) {
    if (!analysis.rightCh) return fail("error: channel does not exist");
    const int64_t rightFrames = analysis.rightCh->allSamps->GetLen();
    if (rightFrames != frames) {
      return fail(util::formatMessage(
          "error: invalid value: left sample length: %d; right sample length: %d;", frames,
          rightFrames));
    }
  }
  const int pan = params.IsLeft ? -1 : 1;
  if (auto status = checkPan(analysis, pan); !status) return std::unexpected(status.error());
  const auto samples = getTrackSamples(analysis, pan);
  if (!samples) return std::unexpected(samples.error());
  const double samplesPerPx = static_cast<double>(frames) / static_cast<double>(params.TotalWidth);
  return calcWaveformCoords(**samples, params.StartPx, params.EndPx, params.Height, samplesPerPx);
}

void SetWaveformRoute(shell::Router& router, App& app) {
  router.post(
      "/waveform", [&app](const shell::HttpRequest& request, shell::HttpResponse& response) {
        const auto params =
            parseWaveformCalculateParams(nlohmann::json::parse(request.body, nullptr, false));
        if (!params) {
          response.setError(500, params.error().text);
          return;
        }
        const auto points = getWaveformCoords(app, *params);
        if (!points) {
          response.setError(500, points.error().text);
          return;
        }
        response.contentType = "application/octet-stream";
        response.headers["X-Coord-Size"] = "2";
        response.headers["X-Array-Type"] = "int16";
        response.body = pointBytes(*points);
      });
}

}  // namespace kelmiro::app
