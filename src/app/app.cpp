/*
 * Builds the application object with its stream bundle, gates closing once the shell has started
 * it, and serves two bound operations that read its startup data.
 */
#include "app/app.h"

#include <spdlog/spdlog.h>

#include "app/stream/stream_bundle.h"

namespace kelmiro::app {

App::App(std::string appConfigJson, std::vector<std::string> startupWavs)
    : startupWavs(std::move(startupWavs)),
      appConfigJson(std::move(appConfigJson)),
      streamBundle(std::make_shared<stream::StreamBundle>()) {}

App::~App() = default;

void App::Startup(Host* ctx) {
  spdlog::info("startup ...");
  Ctx = ctx;
  cannotClose = true;
}

void App::Shutdown() {
  spdlog::info("shutdown ...");
}

nlohmann::json GetAppInfo(App& app) {
  // Parsing without exceptions gives a discarded value for malformed text, which is not an object,
  // so a bad configuration yields null instead of throwing.
  const auto config = nlohmann::json::parse(app.appConfigJson, nullptr, false);
  return config.is_object() ? config.value("info", nlohmann::json()) : nlohmann::json();
}

std::vector<std::string> PopStartupWavs(App& app) {
  std::vector<std::string> out;
  // The swap empties the stored list, so a second call returns an empty vector.
  out.swap(app.startupWavs);
  return out;
}

}  // namespace kelmiro::app
