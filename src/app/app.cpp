#include "app/app.h"

#include <spdlog/spdlog.h>

namespace kelmiro::app {

App::App(std::string appConfigJson, std::vector<std::string> startupWavs, shell::Router* router)
    : startupWavs(std::move(startupWavs)),
      appConfigJson(std::move(appConfigJson)),
      router(router) {}

App::~App() = default;

void App::Startup(shell::Shell* ctx) {
  spdlog::info("startup ...");
  Ctx = ctx;
  cannotClose = true;
}

void App::Shutdown() {
  spdlog::info("shutdown ...");
}

Result<AnalysisPtr> App::getAnalysis(const std::string& key) const {
  std::shared_lock lock(mapMutex_);
  auto found = registry_.find(key);
  if (found == registry_.end()) return fail("error: audio does not exist");
  return found->second;
}

std::vector<std::string> App::keys() const {
  std::shared_lock lock(mapMutex_);
  std::vector<std::string> out;
  out.reserve(registry_.size());
  for (const auto& [key, record] : registry_) out.push_back(key);
  return out;
}

void App::store(const std::string& key, AnalysisPtr record) {
  std::unique_lock lock(mapMutex_);
  registry_[key] = std::move(record);
}

bool App::remove(const std::string& key) {
  std::unique_lock lock(mapMutex_);
  return registry_.erase(key) > 0;
}

nlohmann::json GetAppInfo(App& app) {
  const auto config = nlohmann::json::parse(app.appConfigJson, nullptr, false);
  return config.is_object() ? config.value("info", nlohmann::json()) : nlohmann::json();
}

std::vector<std::string> PopStartupWavs(App& app) {
  std::vector<std::string> out;
  out.swap(app.startupWavs);
  return out;
}

}  // namespace kelmiro::app
