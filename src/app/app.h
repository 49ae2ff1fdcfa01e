#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/analysis.h"
#include "app/util/result.h"
#include "shell/router.h"
#include "shell/shell.h"

namespace kelmiro::app {

// The one application object. Its bound operations are free functions `Op(App&, args...)`, one
// source file per area (app.h for the registry, cut_and_paste.h, ...), listed in the shell's
// operation table.
class App {
 public:
  App(std::string appConfigJson, std::vector<std::string> startupWavs, shell::Router* router);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Lifecycle hooks called by the shell.
  void Startup(shell::Shell* ctx);
  void Shutdown();

  // The registry lookup: "error: audio does not exist" for an unknown key. The record stays
  // alive for the holder even when it is released meanwhile.
  Result<AnalysisPtr> getAnalysis(const std::string& key) const;
  // Every key, for name generation; a snapshot.
  std::vector<std::string> keys() const;
  // Map edits; callers that must be serialised with opening and re-keying hold registryMutex.
  void store(const std::string& key, AnalysisPtr record);
  bool remove(const std::string& key);

  // The shell's services; null until Startup (tests may set it directly).
  shell::Shell* Ctx = nullptr;
  std::vector<std::string> startupWavs;
  std::string appConfigJson;
  std::unique_ptr<CutData> cutHistory;  // the clipboard; guarded by clipboardMutex
  std::mutex clipboardMutex;
  std::atomic<bool> cannotClose = false;
  std::atomic<int64_t> currentMenu = 0;
  std::atomic<bool> isDialogVisible = false;
  shell::Router* router = nullptr;

  // Serialises opening, creating, releasing and re-keying of files: held across a whole decode.
  std::mutex registryMutex;
  // Serialises the shell's native dialogs.
  std::mutex dialogMutex;
  // Guards the before-close hook, the quit acknowledgement and its waiter.
  std::mutex quitMutex;

 private:
  // Guards `registry` for the short time of one lookup, insertion or removal, so that lookups
  // never wait for a long decode.
  mutable std::shared_mutex mapMutex_;
  std::map<std::string, AnalysisPtr> registry_;
};

// Bound operations of the registry and the application information.
nlohmann::json GetAppInfo(App& app);
std::vector<std::string> PopStartupWavs(App& app);

}  // namespace kelmiro::app
