// The recorder's bound operations through the server, with a scripted capture device that the
// test plays periods into as the audio thread would.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <thread>

#include "app/edit_history.h"
#include "support/server_fixture.h"
#include "support/wav_fixtures.h"

namespace kelmiro::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The audio library as the test scripts it: each open may fail at a chosen step, and the open
// device hands the periods the test delivers to the recorder's callback.
class ScriptedAudio {
 public:
  // Selects which step of the next recording start fails. Each armed failure fires once and is
  // reset to None where it is consumed: in makeContext, openDefaultInput or Device::start.
  enum class Failure { None, Context, Open, Start };

  // Arms a one-shot failure under the lock, so it is safe against a recorder thread opening at the
  // same moment.
  void failNext(Failure failure) {
    std::lock_guard lock(state_->mutex);
    state_->failure = failure;
  }
  // The lambda holds its own copy of the shared State, so every context it makes, and every device
  // those contexts open, sees the same failure flag, counters and callback.
  platform::AudioContextFactory factory() {
    return [state = state_] { return makeContext(state); };
  }
  // One period of interleaved samples, delivered only while a device is started.
  bool deliver(const std::vector<float>& samples) {
    // The lock is held while the callback runs, so Device::stop and ~Device block until a period
    // being delivered has been fully handed over.
    std::lock_guard lock(state_->mutex);
    // Returning false tells the test that no started device took the period, either because none
    // was opened yet or because it was stopped or destroyed.
    if (!state_->started) return false;
    state_->callback(samples);
    return true;
  }
  platform::CaptureConfig config() const {
    std::lock_guard lock(state_->mutex);
    return state_->config;
  }
  // Counts successful openDefaultInput calls only; opens that failed at the context or open step
  // leave it unchanged.
  int opens() const {
    std::lock_guard lock(state_->mutex);
    return state_->opens;
  }

 private:
  // Guards everything here; held while a period is delivered, so stop waits for it as a real
  // device's stop waits for its callback.
  struct State {
    // Mutable so that the const accessors config() and opens() can lock it.
    mutable std::mutex mutex;
    Failure failure = Failure::None;
    platform::CaptureCallback callback;
    platform::CaptureConfig config;
    bool started = false;
    int opens = 0;
  };

  class Device final : public platform::CaptureDevice {
   public:
    explicit Device(std::shared_ptr<State> state) : state_(std::move(state)) {}
    // Clearing the callback on destruction stops delivery even for a device released without
    // calling stop.
    ~Device() override {
      std::lock_guard lock(state_->mutex);
      state_->started = false;
      state_->callback = nullptr;
    }
    Status start() override {
      std::lock_guard lock(state_->mutex);
      // std::exchange consumes whatever failure is armed; only Start makes the start fail, and any
      // other value is simply cleared.
      if (std::exchange(state_->failure, Failure::None) == Failure::Start) {
        return fail("Stream is stopped");
      }
      state_->started = true;
      return {};
    }
    Status stop() override {
      std::lock_guard lock(state_->mutex);
      state_->started = false;
      return {};
    }

   private:
    std::shared_ptr<State> state_;
  };

  class Context final : public platform::AudioContext {
   public:
    explicit Context(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Result<std::unique_ptr<platform::CaptureDevice>> openDefaultInput(
        const platform::CaptureConfig& config, platform::CaptureCallback callback) override {
      std::lock_guard lock(state_->mutex);
      if (state_->failure == Failure::Open) {
        state_->failure = Failure::None;
        return fail("Device unavailable");
      }
      // Records the configuration the recorder asked for, so tests can check the channels, rate
      // and period it derived from the target file.
      state_->config = config;
      state_->callback = std::move(callback);
      ++state_->opens;
      return std::make_unique<Device>(state_);
    }

   private:
    std::shared_ptr<State> state_;
  };

  // The first step of a start; an armed Context failure is consumed here and is never seen by the
  // later steps.
  static Result<std::unique_ptr<platform::AudioContext>> makeContext(
      const std::shared_ptr<State>& state) {
    std::lock_guard lock(state->mutex);
    if (state->failure == Failure::Context) {
      state->failure = Failure::None;
      return fail("Host error");
    }
    return std::make_unique<Context>(state);
  }

  // Shared ownership lets contexts, devices and the factory lambda outlive this object, in
  // whatever order the recorder releases them.
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A stereo period of `frames` frames whose left samples count up from `first` in steps of
// 1/4096 and whose right samples are their negatives.
std::vector<float> rampPeriod(int first, int frames) {
  std::vector<float> period;
  for (int i = 0; i < frames; ++i) {
    // Left values wrap modulo 4096 and stay in [0, 1). For example, first = 4095 with frames = 2
    // gives 4095/4096, then 0.
    const float v = static_cast<float>((first + i) % 4096) / 4096.0f;
    period.push_back(v);
    period.push_back(-v);
  }
  return period;
}

// A recorded value as a 16-bit file holds it.
double as16Bit(double normalized) {
  // For example, 0.25 * 32767 = 8191.75, which rounds to 8192; the test compares this with what
  // ReadAs16Bit returns.
  return std::round(normalized * 32767);
}

class Recording : public ::testing::Test {
 protected:
  // The scripted factory is installed before any test starts a recording, so the recorder never
  // reaches a real audio library.
  Recording() { server.app().recorder.setAudioContextFactory(audio.factory()); }

  // A file made by sox, opened: 0.05 s of noise (and a sine on the right).
  std::string open(const std::string& name, int channels, int rate = 44100) {
    // Sources and work files share audioDir; filesEndingIn tells them apart by the record_ prefix.
    const std::string path = audioDir.file(name);
    soxSynth(path, "-b 16 -e signed", channels, rate);
    return server.open(path);
  }
  json ok(const std::string& op, const json& args = json::array()) {
    const auto reply = server.call(op, args);
    EXPECT_EQ(reply.status, 200) << op << " " << args.dump() << ": " << reply.body;
    return reply.json;
  }
  std::string error(const std::string& op, const json& args) {
    const auto reply = server.call(op, args);
    EXPECT_EQ(reply.status, 400) << op << " " << args.dump() << ": " << reply.body;
    // Yields an empty string when the reply carries no "error" key, so a mismatch shows up in the
    // comparison rather than as an exception.
    return reply.json.value("error", "");
  }
  void start(const std::string& path, int durationSec = 600) {
    // The arguments are target audio, work folder and limit in seconds; the default of 600 s keeps
    // the time limit from firing during a test.
    ok("StartRecording", {path, audioDir.path().string(), durationSec});
  }
  // The files of the work folder with this extension.
  std::vector<fs::path> filesEndingIn(const std::string& extension) const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(audioDir.path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("record_") && name.ends_with(extension)) out.push_back(entry.path());
    }
    return out;
  }
  fs::path workFile() const {
    const auto found = filesEndingIn(".tmp");
    // Gives an empty path when there is not exactly one work file.
    return found.size() == 1 ? found[0] : fs::path();
  }
  // Waits until the monitor has moved this many bytes into the work file.
  void waitForWorkFileBytes(uintmax_t bytes) {
    // Polls for up to 500 × 10 ms. The work file is filled by the recorder's monitor, not inside
    // deliver, so a size check right after delivering could see too few bytes.
    for (int i = 0; i < 500 && fs::file_size(workFile()) < bytes; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Equality, not at least: the work file must hold exactly what was delivered at that point.
    ASSERT_EQ(fs::file_size(workFile()), bytes);
  }
  std::vector<double> channel(const std::string& path, bool right) {
    // Dereferences the lookup without checking it, so the path must still be open.
    const auto record = *server.app().getAnalysis(path);
    const auto& samples = right ? *record->rightCh->allSamps : *record->leftCh->allSamps;
    return samples.ReadAs16Bit(0, samples.GetLen());
  }
  int64_t frames(const std::string& path) { return ok("GetNumOfFrames", {path}).get<int64_t>(); }

  ServerFixture server;
  ScriptedAudio audio;
  TempDir audioDir;
};

TEST_F(Recording, IdleFinishAndCancelChangeNothing) {
  const std::string path = open("a.wav", 2);
  const int64_t before = frames(path);
  EXPECT_EQ(ok("GetPermissionStatus"), "granted");
  EXPECT_EQ(ok("FinishRecording", {path, 0}), json());
  EXPECT_EQ(ok("CancelRecording"), json());
  EXPECT_EQ(frames(path), before);
  EXPECT_TRUE((*server.app().getAnalysis(path))->editHistory.empty());
  EXPECT_EQ(audio.opens(), 0);
}

TEST_F(Recording, AStereoRecordingIsInsertedAtTheFrameAndUndoneInOneStep) {
  const std::string path = open("a.wav", 2);
  const auto left = channel(path, false);
  const auto right = channel(path, true);
  start(path);
  // The device configuration follows the target file: 2 channels at 44100 Hz, in 512-frame
  // periods.
  EXPECT_EQ(audio.config().channels, 2);
  EXPECT_EQ(audio.config().sampleRate, 44100u);
  EXPECT_EQ(audio.config().periodFrames, 512u);
  for (int first = 0; first < 3 * 512; first += 512)
    ASSERT_TRUE(audio.deliver(rampPeriod(first, 512)));
  EXPECT_TRUE(fs::exists(workFile()));

  // Inserts at frame 1000; the file grows by exactly the 1536 captured frames and nothing is
  // overwritten.
  ok("FinishRecording", {path, 1000});
  ASSERT_EQ(frames(path), static_cast<int64_t>(left.size()) + 3 * 512);
  const auto newLeft = channel(path, false);
  const auto newRight = channel(path, true);
  for (int i = 0; i < 3 * 512; ++i) {
    ASSERT_EQ(newLeft[1000 + i], as16Bit(i / 4096.0)) << i;
    ASSERT_EQ(newRight[1000 + i], as16Bit(-i / 4096.0)) << i;
  }
  // Samples before the insertion point are unchanged, and those after it are the original samples
  // shifted by 3 × 512 frames.
  EXPECT_EQ(std::vector(newLeft.begin(), newLeft.begin() + 1000),
            std::vector(left.begin(), left.begin() + 1000));
  EXPECT_EQ(std::vector(newRight.begin() + 1000 + 3 * 512, newRight.end()),
            std::vector(right.begin() + 1000, right.end()));
  // A successful finish removes the work file and stores no WAV next to it.
  EXPECT_TRUE(filesEndingIn(".tmp").empty());
  EXPECT_TRUE(filesEndingIn(".wav").empty());

  // Nothing was overwritten: the undo puts back an empty range at the frame.
  EXPECT_EQ(ok("Undo", {path}), json({1000, 0}));
  EXPECT_EQ(channel(path, false), left);
  EXPECT_EQ(channel(path, true), right);
  // The device was released: periods no longer reach anything.
  EXPECT_FALSE(audio.deliver(rampPeriod(0, 512)));
}

TEST_F(Recording, ASecondStartIsRefusedAndTheFirstGoesOnInItsFormat) {
  const std::string stereo = open("stereo.wav", 2);
  const std::string mono = open("mono.wav", 1, 8000);
  start(stereo);
  // The second start is refused with the recorder's busy text and opens no second device.
  EXPECT_EQ(error("StartRecording", {mono, audioDir.path().string(), 600}), "録音中");
  EXPECT_EQ(audio.opens(), 1);
  EXPECT_EQ(audio.config().channels, 2);
  ASSERT_TRUE(audio.deliver(rampPeriod(0, 512)));
  const int64_t before = frames(stereo);
  ok("FinishRecording", {stereo, 0});
  EXPECT_EQ(frames(stereo), before + 512);
  // The inserted period's right sample 100 is -100/4096, so the insertion kept the stereo format
  // of the first start.
  EXPECT_EQ(channel(stereo, true)[100], as16Bit(-100 / 4096.0));
}

TEST_F(Recording, SamplesThatAreNotFiniteArriveAsZeroAndDoNotMoveTheLevel) {
  const std::string path = open("a.wav", 1);
  start(path);
  // The level reads 0 before any period has arrived.
  EXPECT_EQ(ok("GetVolumeLevel"), 0);
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Mono, so these are five frames. NaN and the infinities are stored as 0, and the level comes
  // from the finite peak |−0.5|, which gives 50.
  ASSERT_TRUE(audio.deliver({nan, 0.25f, inf, -0.5f, -inf}));
  EXPECT_EQ(ok("GetVolumeLevel"), 50);
  ASSERT_TRUE(audio.deliver({1.5f}));
  // A sample beyond full scale reads as level 100 and is stored as 32767.
  EXPECT_EQ(ok("GetVolumeLevel"), 100);
  ok("FinishRecording", {path, 0});
  const auto left = channel(path, false);
  EXPECT_EQ(std::vector(left.begin(), left.begin() + 6),
            (std::vector<double>{0, as16Bit(0.25), 0, as16Bit(-0.5), 0, 32767}));
}

TEST_F(Recording, AnIncompleteLastFrameOfTheWorkFileIsDropped) {
  const std::string path = open("a.wav", 2);
  const int64_t before = frames(path);
  start(path);
  ASSERT_TRUE(audio.deliver(rampPeriod(1, 3)));
  // Three stereo float frames: 3 × 2 channels × 4 bytes gives 24 bytes.
  waitForWorkFileBytes(3 * 8);
  // Half of a fourth frame: its left sample only.
  {
    std::ofstream out(workFile(), std::ios::binary | std::ios::app);
    const float half = 0.75f;
    // Appends one 4-byte float, making the file 28 bytes, which is not a whole number of 8-byte
    // frames.
    out.write(reinterpret_cast<const char*>(&half), sizeof half);
  }
  ok("FinishRecording", {path, 0});
  EXPECT_EQ(frames(path), before + 3);
  // The ramp started at 1, so frame index 2 holds 3/4096, and the half frame added no fourth
  // frame.
  EXPECT_EQ(channel(path, false)[2], as16Bit(3 / 4096.0));
}

TEST_F(Recording, CancelDiscardsTheRecordingAndItsWorkFile) {
  const std::string path = open("a.wav", 1);
  const auto before = channel(path, false);
  start(path);
  ASSERT_TRUE(audio.deliver(std::vector<float>(512, 0.5f)));
  ok("CancelRecording");
  // Cancel leaves the audio as it was, deletes the work file and releases the device.
  EXPECT_EQ(channel(path, false), before);
  EXPECT_TRUE(filesEndingIn(".tmp").empty());
  EXPECT_FALSE(audio.deliver(std::vector<float>(512, 0.5f)));
}

TEST_F(Recording, TheTimeLimitStoresTheRecordingAsWavBesideTheWorkFile) {
  const std::string path = open("a.wav", 2);
  const int64_t before = frames(path);
  // A 1-second limit. The 512 delivered frames are far shorter than that, so the stored WAV is
  // awaited by polling rather than triggered by frame count.
  start(path, 1);
  ASSERT_TRUE(audio.deliver(rampPeriod(0, 512)));
  for (int i = 0; i < 500 && filesEndingIn(".wav").empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto wavs = filesEndingIn(".wav");
  ASSERT_EQ(wavs.size(), 1u);
  // The WAV takes the work file's stem, so the two files sit side by side.
  EXPECT_EQ(wavs[0].stem(), workFile().stem());
  const auto info = soxInfo(wavs[0].string());
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.rate, 44100);
  EXPECT_EQ(info.bits, 16);
  const auto decoded = soxDecode(wavs[0].string());
  ASSERT_EQ(decoded.size(), 2u * 512);
  for (int i = 0; i < 512; ++i) {
    // The decoded samples are shifted right by 16 bits to compare them with the 16-bit values.
    ASSERT_EQ(decoded[2 * i] >> 16, as16Bit(i / 4096.0)) << i;
    ASSERT_EQ(decoded[2 * i + 1] >> 16, as16Bit(-i / 4096.0)) << i;
  }
  EXPECT_FALSE(audio.deliver(rampPeriod(0, 512)));

  // The view's countdown ends a tick later: nothing is left to insert, both files stay.
  ok("FinishRecording", {path, 0});
  EXPECT_EQ(frames(path), before);
  EXPECT_EQ(filesEndingIn(".tmp").size(), 1u);
  EXPECT_EQ(filesEndingIn(".wav").size(), 1u);
}

TEST_F(Recording, AFinishIntoAFileNoLongerOpenKeepsTheRecordingOnDisk) {
  const std::string path = open("a.wav", 1);
  start(path);
  ASSERT_TRUE(audio.deliver(std::vector<float>(512, 0.5f)));
  // Closes the target before finishing; the finish then fails, but the 512 captured frames are
  // kept as a WAV beside the work file.
  ok("ReleaseAudioData", {path});
  EXPECT_EQ(error("FinishRecording", {path, 0}), "error: audio does not exist");
  EXPECT_EQ(filesEndingIn(".tmp").size(), 1u);
  const auto wavs = filesEndingIn(".wav");
  ASSERT_EQ(wavs.size(), 1u);
  EXPECT_EQ(soxInfo(wavs[0].string()).frames, 512);
}

TEST_F(Recording, AFailedStartLeavesTheRecorderIdleForTheNextStart) {
  const std::string path = open("a.wav", 1);
  const struct {
    ScriptedAudio::Failure failure;
    std::string message;
  } cases[] = {
      {ScriptedAudio::Failure::Context, "Host error"},
      {ScriptedAudio::Failure::Open, "error: device initialization failed: Device unavailable"},
      {ScriptedAudio::Failure::Start, "録音開始失敗: Stream is stopped"},
  };
  for (const auto& c : cases) {
    audio.failNext(c.failure);
    EXPECT_EQ(error("StartRecording", {path, audioDir.path().string(), 600}), c.message);
    // Nothing runs: finishing inserts nothing.
    ok("FinishRecording", {path, 0});
    EXPECT_TRUE((*server.app().getAnalysis(path))->editHistory.empty());
    // Removes any work file a failed start left behind, before the next case runs.
    for (const auto& left : filesEndingIn(".tmp")) fs::remove(left);
  }
  // After three failed starts, a normal start still records, and finishing adds exactly one edit.
  start(path);
  ASSERT_TRUE(audio.deliver(std::vector<float>(512, 0.5f)));
  ok("FinishRecording", {path, 0});
  EXPECT_EQ((*server.app().getAnalysis(path))->editHistory.size(), 1u);
}

TEST_F(Recording, AWorkFolderThatCannotBeWrittenFailsTheStart) {
  const std::string path = open("a.wav", 1);
  const std::string missing = audioDir.file("missing");
  // The work folder does not exist, so creating the record_ file fails and the device is never
  // opened.
  const std::string message = error("StartRecording", {path, missing, 600});
  EXPECT_TRUE(message.starts_with("error: file creation failed: open " + missing + "/record_"))
      << message;
  EXPECT_EQ(audio.opens(), 0);
}

TEST_F(Recording, TheRecordableDurationCountsWhatARecordingLeavesOnTheDisk) {
  const std::string path = open("a.wav", 2);
  const auto df = runCommand("df -B1 --output=avail '" + audioDir.path().string() + "' | tail -1");
  ASSERT_EQ(df.exitCode, 0);
  const double freeBytes = std::stod(df.out);
  // Per second: the work file's floats and the 16-bit WAV stored from them, for two channels.
  const double expected = freeBytes / ((4 + 2) * 2 * 44100);
  const auto seconds = ok("GetRecordableDuration", {audioDir.path().string(), path}).get<double>();
  // Other programs write meanwhile.
  EXPECT_NEAR(seconds, expected, expected * 0.01 + 1);

  // No folder given: the Downloads folder in the home folder.
  const std::string home = std::getenv("HOME");
  // An empty folder argument resolves to $HOME/Downloads, so HOME is pointed at audioDir and that
  // folder is created there.
  setenv("HOME", audioDir.path().c_str(), 1);
  fs::create_directory(audioDir.path() / "Downloads");
  EXPECT_NEAR(ok("GetRecordableDuration", {"", path}).get<double>(), expected, expected * 0.01 + 1);
  fs::remove(audioDir.path() / "Downloads");
  // With Downloads removed, the error text begins with statvfs and the missing folder's path.
  EXPECT_EQ(
      error("GetRecordableDuration", {"", path}).find("statvfs " + audioDir.file("Downloads")), 0u);
  setenv("HOME", home.c_str(), 1);

  // b.wav was never opened, so the duration query is rejected before any disk check.
  EXPECT_EQ(error("GetRecordableDuration", {audioDir.path().string(), audioDir.file("b.wav")}),
            "error: audio does not exist");
}

TEST_F(Recording, ConcurrentCaptureLevelPollingAndFinishLoseNoFrameInOrder) {
  const std::string path = open("a.wav", 2);
  const int64_t before = frames(path);
  start(path);
  std::atomic<int> delivered = 0;
  std::atomic<bool> stop = false;
  std::thread capture([&] {
    // The loop ends when stop is set or when deliver returns false because the finish has released
    // the device.
    for (int first = 0; !stop && audio.deliver(rampPeriod(first, 512)); first += 512) {
      delivered = first + 512;
    }
  });
  std::thread meter([&] {
    while (!stop) (void)server.call("GetVolumeLevel");
  });
  while (delivered < 200 * 512) std::this_thread::yield();
  // Finishes while periods are still arriving and the level is still being polled, after at least
  // 200 periods have been delivered.
  ok("FinishRecording", {path, 0});
  stop = true;
  capture.join();
  meter.join();

  // Every period delivered before the stop is there, in order, and nothing after it.
  const int64_t inserted = frames(path) - before;
  // The insert holds at least the 200 periods waited for, no more than were delivered, and only
  // whole periods.
  EXPECT_GE(inserted, 200 * 512);
  EXPECT_LE(inserted, delivered.load());
  EXPECT_EQ(inserted % 512, 0);
  const auto left = channel(path, false);
  for (int64_t i = 0; i < inserted; ++i) {
    // The ramp began at 0, and the frames were inserted at frame 0 in order, so frame i on the
    // left must be (i mod 4096)/4096.
    ASSERT_EQ(left[i], as16Bit(static_cast<double>(i % 4096) / 4096)) << i;
  }
}

}  // namespace
}  // namespace kelmiro::testing
