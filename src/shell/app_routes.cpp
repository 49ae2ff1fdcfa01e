/*
 * Registers the HTTP routes that hand the page the application's data: playback blobs, batches of
 * the analysis streams, waveform tiles and short-time spectrum plots. The blob and stream routes
 * capture a shared pointer to the stream bundle, so the bundle lives as long as the router. The
 * waveform and spectrum routes capture the App by reference. Plot replies go through
 * setPointsBody, which writes int16 values little-endian with a header saying how many values make
 * a point.
 */
#include "shell/app_routes.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/plot/spectrum_plot.h"
#include "app/short_time_spectrum.h"
#include "app/stream/stream_bundle.h"
#include "app/waveform.h"
#include "util/text_format.h"

namespace kelmiro::shell {
namespace {

// A plot's points as the reply's body: 16-bit values, little-endian, with the headers that say
// how many make a point.
void setPointsBody(HttpResponse& response, const std::vector<int16_t>& points, int64_t coordSize) {
  response.contentType = "application/octet-stream";
  response.headers["X-Coord-Size"] = std::to_string(coordSize);
  response.headers["X-Array-Type"] = "int16";
  response.body.reserve(points.size() * 2);
  for (const int16_t value : points) {
    // Each value becomes two bytes with the low byte first: -2 is 0xFFFE as uint16 and is sent as
    // FE then FF.
    const auto bits = static_cast<uint16_t>(value);
    response.body.push_back(static_cast<char>(bits & 0xFF));
    response.body.push_back(static_cast<char>(bits >> 8));
  }
}

// Accepts only a whole decimal integer, because from_chars must consume the entire text: "12"
// gives 12, while "12a", "" and "+3" fail.
Result<int64_t> parseFrame(const std::string& text) {
  int64_t frame = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), frame);
  if (error != std::errc() || end != text.data() + text.size()) {
    return fail(util::formatMessage("error: invalid value: frame %s; not a decimal integer", text));
  }
  return frame;
}

}  // namespace

void serveAppRoutes(Router& router, app::App& app) {
  // Copied into the lambdas below so that the streams stay alive for as long as the router holds
  // the routes.
  const std::shared_ptr<app::stream::StreamBundle> bundle = app.streamBundle;

  // The fixed route first: routes are tried in order.
  router.get("/blob/clear", [bundle](const HttpRequest&, HttpResponse&) { bundle->Blob.clear(); });
  router.get("/blob/([^/]+)", [bundle](const HttpRequest& request, HttpResponse& response) {
    auto blob = bundle->Blob.take(request.matches.at(0));
    // An unknown identifier answers 404 with an empty body.
    if (!blob) {
      response.status = 404;
      return;
    }
    response.contentType = "application/octet-stream";
    response.body = std::move(*blob);
  });

  for (app::stream::AnalysisStream* stream :
       {&bundle->NSPC, &bundle->WSPC, &bundle->Power, &bundle->FZero, &bundle->Formant}) {
    // stream points into the bundle; capturing bundle as well keeps that object alive for as long
    // as the route exists.
    router.get(stream->url(), [stream, bundle](const HttpRequest&, HttpResponse& response) {
      response.contentType = "application/octet-stream";
      response.body = stream->takeBatch();
    });
  }

  router.post("/waveform", [&app](const HttpRequest& request, HttpResponse& response) {
    // parse is told not to throw, so malformed JSON reaches parseWaveformCalculateParams as a
    // discarded value rather than an exception.
    const auto params =
        app::parseWaveformCalculateParams(nlohmann::json::parse(request.body, nullptr, false));
    // Parameter and computation failures both answer 500 with the error text.
    if (!params) return response.setError(500, params.error().text);
    const auto points = app::getWaveformCoords(app, *params);
    if (!points) return response.setError(500, points.error().text);
    setPointsBody(response, *points, 2);
  });

  router.get("/sts/([^/]*)", [&app](const HttpRequest& request, HttpResponse& response) {
    // The pattern allows an empty frame, which reaches parseFrame as an empty text and is refused
    // there.
    const auto frame = parseFrame(request.matches.empty() ? std::string() : request.matches[0]);
    if (!frame) return response.setError(500, frame.error().text);
    const auto coords = app::currentSTSPlot(app, *frame);
    if (!coords) return response.setError(500, coords.error().text);
    setPointsBody(response, *coords, app::plot::kSTSCoordSize);
  });
}

}  // namespace kelmiro::shell
