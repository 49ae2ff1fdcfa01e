/*
 * Turns a waveform tile request into drawing coordinates. parseWaveformCalculateParams builds the
 * request from a JSON body, checking that each key is present and has the right type.
 * getWaveformCoords then looks up the analysis record, validates the pixel range and checks the
 * chosen channel under the record's shared lock. Finally it hands the samples to the plotting code
 * with a samples-per-pixel scale.
 */
#include "app/waveform.h"

#include <shared_mutex>

#include "app/plot/waveform_points.h"
#include "app/track_samples.h"
#include "util/json_number.h"
#include "util/text_format.h"

namespace kelmiro::app {

void to_json(nlohmann::json& out, const WaveformCalculateParams& params) {
  out = {{"path", params.Key},      {"startPx", params.StartPx},
         {"endPx", params.EndPx},   {"totalWidth", params.TotalWidth},
         {"height", params.Height}, {"isLeft", params.IsLeft}};
}

Result<WaveformCalculateParams> parseWaveformCalculateParams(const nlohmann::json& body) {
  if (!body.is_object()) return fail("error: invalid request: not a JSON object");
  WaveformCalculateParams params;
  Status read;
  // Each call fills one field; once read holds an error, later calls return at once, so the first
  // bad key in the order below is the one reported.
  auto field = [&](const char* key, auto& into) {
    if (!read) return;
    const auto found = body.find(key);
    if (found == body.end()) {
      read = fail(util::formatMessage("error: invalid request: key %s is missing", key));
      return;
    }
    using T = std::remove_reference_t<decltype(into)>;
    // Integers go through numberOf, whose error is passed on as is; bool and string fields only
    // check the JSON type, so 1 for isLeft or a number for path is refused.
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
  field("path", params.Key);
  field("startPx", params.StartPx);
  field("endPx", params.EndPx);
  field("totalWidth", params.TotalWidth);
  field("height", params.Height);
  field("isLeft", params.IsLeft);
  if (!read) return std::unexpected(read.error());
  return params;
}

WaveformCalculateParams CreateWaveformCalculateParams(App&, const std::string& key, int64_t startPx,
                                                      int64_t endPx, int64_t totalWidth,
                                                      int64_t height, bool isLeft) {
  return {key, startPx, endPx, totalWidth, height, isLeft};
}

Result<std::vector<int16_t>> getWaveformCoords(App& app, const WaveformCalculateParams& params) {
  const auto record = app.getAnalysis(params.Key);
  if (!record) return std::unexpected(record.error());
  // The range must be non-empty and non-negative: startPx 10 with endPx 10 is refused.
  if (params.StartPx < 0 || params.EndPx < 0 || params.StartPx >= params.EndPx) {
    return fail(util::formatMessage("error: invalid value: startPx %d; endPx %d;", params.StartPx,
                                    params.EndPx));
  }
  if (params.TotalWidth <= 0 || params.Height <= 0) {
    return fail(util::formatMessage("error: invalid value: totalWidth %d; height %d;",
                                    params.TotalWidth, params.Height));
  }
  // An endPx equal to totalWidth passes, since the range end is exclusive.
  if (params.EndPx > params.TotalWidth) {
    return fail(util::formatMessage("error: invalid value: endPx %d; totalWidth %d;", params.EndPx,
                                    params.TotalWidth));
  }

  Analysis& analysis = **record;
  std::shared_lock lock(analysis.mutex);
  // The frame count comes from the left channel even for a right-channel request; the check below
  // requires the right channel to match, so one scale fits both.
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
  // Left maps to pan -1 and right to pan 1 for checkPan and getTrackSamples.
  const int pan = params.IsLeft ? -1 : 1;
  if (auto status = checkPan(analysis, pan); !status) return std::unexpected(status.error());
  const auto samples = getTrackSamples(analysis, pan);
  if (!samples) return std::unexpected(samples.error());
  // For example, 441000 frames over a totalWidth of 1000 gives 441 samples per pixel, whichever
  // slice of pixels is requested.
  const double samplesPerPx = static_cast<double>(frames) / static_cast<double>(params.TotalWidth);
  return plot::calcWaveformCoords(**samples, params.StartPx, params.EndPx, params.Height,
                                  samplesPerPx);
}

}  // namespace kelmiro::app
