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
// source file per area (app.h for the registry, cut_and_paste.h, ...), listed in the shell's
// operation table.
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

// Bound operations of the registry and the application information.
nlohmann::json GetAppInfo(App& app);
std::vector<std::string> PopStartupWavs(App& app);
// Opens a WAV file under its path as given. Refusals that the user must see (missing file,
// damaged format, more than two channels, unsupported depth) show an error box; the last two
// return the format with nothing registered.
Result<util::CustomWavFormat> AddAnalysis(App& app, const std::string& path);
Status ReleaseAudioData(App& app, const std::string& key);
Result<int64_t> GetNumOfFrames(App& app, const std::string& key);
// The format of an open file, read under its shared lock.
Result<util::CustomWavFormat> formatOf(App& app, const std::string& key);
Status ClearFZeroCache(App& app, const std::string& key);
Status ClearFSetCache(App& app, const std::string& key);
// Registers a new empty file of both channels and returns its key (無題1, 無題2, ...).
Result<std::string> AddEmptyAudio(App& app, int bits, uint32_t sampleRate, uint16_t channels);

// Bound operations of saving.
// Writes the file back to its own path, in its own format.
Status SaveWav(App& app, const std::string& key);
// Writes the file to newPath and, once that succeeded, moves it there in the registry. A newPath
// that is another open file is refused.
Status CreateWavAsOtherFile(App& app, const std::string& key, const std::string& newPath);
// Writes frames [startFrm, endFrm) to folder/name.
Status SaveWavRange(App& app, const std::string& key, const std::string& folder,
                    const std::string& name, int64_t startFrm, int64_t endFrm);

// "無題" followed by one more than the largest number of the open files so named.
std::string newAudioName(const App& app);

// Pan: -1 the left (or only) channel, 0 both, 1 the right one. "error: channel does not exist"
// for a file without channels, another value, or 1 on a one-channel file.
Status checkPan(const Analysis& analysis, int pan);

// The samples an operation reads for a pan: one of the record's channels, borrowed (writing
// into it changes the file), or the mean of both channels in a buffer of its own. Valid while
// the caller holds the record's lock.
class TrackSamples {
 public:
  explicit TrackSamples(samples::SamplesInterface& borrowed) : samples_(&borrowed) {}
  explicit TrackSamples(samples::SamplesPtr mixed)
      : mixed_(std::move(mixed)), samples_(mixed_.get()) {}

  samples::SamplesInterface& operator*() const { return *samples_; }
  samples::SamplesInterface* operator->() const { return samples_; }
  // Whether this is a mix of both channels rather than one of the record's own buffers.
  bool isMixed() const { return mixed_ != nullptr; }

 private:
  samples::SamplesPtr mixed_;
  samples::SamplesInterface* samples_;
};

// The buffer for a pan (after checkPan): pan 0 on two channels mixes them on the 16-bit scale
// into a copy of the left buffer's kind.
Result<TrackSamples> getTrackSamples(Analysis& analysis, int pan);

}  // namespace kelmiro::app
