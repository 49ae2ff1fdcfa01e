#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "util/result.h"

namespace kelmiro::app {

// One waveform tile request: pixels [StartPx, EndPx) of a virtual width of TotalWidth pixels.
struct WaveformCalculateParams {
  std::string Key;  // "path" on the wire
  int64_t StartPx = 0;
  int64_t EndPx = 0;
  int64_t TotalWidth = 0;
  int64_t Height = 0;
  bool IsLeft = false;
};

// JSON keys "path", "startPx", "endPx", "totalWidth", "height", "isLeft".
void to_json(nlohmann::json& out, const WaveformCalculateParams& params);
// The request from a JSON body: every key present, with a value of the field's type; an integer
// that is not a whole number in the 64-bit range is refused, not cut.
Result<WaveformCalculateParams> parseWaveformCalculateParams(const nlohmann::json& body);

// Bound operation: the request record the view posts to the waveform route.
WaveformCalculateParams CreateWaveformCalculateParams(App& app, const std::string& key,
                                                      int64_t startPx, int64_t endPx,
                                                      int64_t totalWidth, int64_t height,
                                                      bool isLeft);

// The tile's points as x, y, x, y, ...: validates the request and reads the channel under the
// record's shared lock.
Result<std::vector<int16_t>> getWaveformCoords(App& app, const WaveformCalculateParams& params);

}  // namespace kelmiro::app
