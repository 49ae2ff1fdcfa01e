#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/host.h"
#include "app/model/analysis.h"
#include "app/quit_channel.h"
#include "app/recorder.h"
#include "util/result.h"

namespace kelmiro::app {

namespace stream {
struct StreamBundle;
}
class STSCalculator;

// The one application object. Its bound operations are free functions `Op(App&, args...)`, one
// source file per area (registry.h, opening.h, saving.h, cut_and_paste.h, ...), listed in the
// shell's operation table.
class App {
 public:
  App(std::string appConfigJson, std::vector<std::string> startupWavs);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Lifecycle hooks called by the shell.
  void Startup(Host* ctx);
  void Shutdown();

  // The registry lookup: "error: audio does not exist" for an unknown key. The record stays
  // alive for the holder even when it is released meanwhile.
  Result<AnalysisPtr> getAnalysis(const std::string& key) const;
  // Every key, for name generation; a snapshot.
  std::vector<std::string> keys() const;
  // Map edits; callers that must be serialised with naming, releasing and re-keying hold
  // registryMutex.
  void store(const std::string& key, AnalysisPtr record);
  bool remove(const std::string& key);
  // Claims a key for a file being opened or saved under it, so that no other call opens or
  // saves a file there meanwhile: false when the key is registered or claimed already.
  bool claim(const std::string& key);
  void unclaim(const std::string& key);

  // The host's services; null until Startup (tests may set it directly).
  Host* Ctx = nullptr;
  std::vector<std::string> startupWavs;
  std::string appConfigJson;
  std::unique_ptr<CutData> cutHistory;  // the clipboard; guarded by clipboardMutex
  std::mutex clipboardMutex;
  std::atomic<bool> cannotClose = false;
  // The menu shown (a MenuState) and, for the analysis menu, its recent paths; guarded by
  // menuMutex, which the menu operations hold while they hand the shell a new model.
  std::atomic<int64_t> currentMenu = 0;
  std::vector<std::string> menuRecentPaths;
  std::mutex menuMutex;
  std::atomic<bool> isDialogVisible = false;
  // Calls waiting on a dialog, counted by DialogWait (message_box.h), which caps them.
  std::atomic<int> dialogWaits = 0;

  // Serialises the registry changes made of several steps: naming a new file, releasing and
  // re-keying. Held for those steps only, never across file I/O: opening and saving claim their
  // key instead (claim()).
  std::mutex registryMutex;
  // Serialises the shell's native dialogs.
  std::mutex dialogMutex;
  // Guards the before-close hook, the quit acknowledgement and its waiter.
  std::mutex quitMutex;

  // The streams served to the view; made by the constructor.
  std::shared_ptr<stream::StreamBundle> streamBundle;
  // The short-time spectrum calculator: none until the view sets one up, then the last one set
  // up. A request holds its own reference to the end, so a replacement never cuts it short.
  std::shared_ptr<STSCalculator> stsCalculator;
  std::mutex stsMutex;  // guards stsCalculator (the pointer only, for the swap)
  // Where WriteLOG appends: the log file, set by the program entry.
  std::string logFilePath;
  // The view's acknowledgement of the quit event; replaced under quitMutex after each one.
  std::atomic<std::shared_ptr<QuitChannel>> quitCh{std::make_shared<QuitChannel>()};
  // The before-close hook's one-second waiter (under quitMutex). Declared after everything it
  // uses: it is stopped and joined before they go.
  std::jthread quitWaiter;
  std::atomic<bool> quitWaiterActive = false;
  // The one recorder; a recording still running when the application ends is stored as WAV.
  Recorder recorder;

 private:
  // Guards `registry_` and `claimed_` for the short time of one lookup, insertion or removal,
  // so that lookups never wait for a long decode.
  mutable std::shared_mutex mapMutex_;
  std::map<std::string, AnalysisPtr> registry_;
  std::set<std::string> claimed_;  // keys being opened or saved to
};

// Bound operations of the application information.
nlohmann::json GetAppInfo(App& app);
std::vector<std::string> PopStartupWavs(App& app);

}  // namespace kelmiro::app
