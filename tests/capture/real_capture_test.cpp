// Recording through the real audio library from the default input device. Run by
// scripts/with_pulseaudio.sh, whose sound server makes a 440 Hz sine the default input.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>

#include "support/server_fixture.h"
#include "support/wav_fixtures.h"

namespace kelmiro::testing {
namespace {

namespace fs = std::filesystem;

// The frequency of a sine from its rising zero crossings, interpolated between samples.
double sineFrequency(const std::vector<double>& samples, double rate) {
  double first = -1;
  double last = -1;
  int cycles = -1;
  for (size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      const double at = (i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
      if (first < 0) first = at;
      last = at;
      ++cycles;
    }
  }
  return cycles > 0 ? cycles * rate / (last - first) : 0;
}

TEST(RealCapture, TwoSecondsOfTheDefaultInputAreInsertedAsItsSine) {
  ServerFixture server;
  TempDir audioDir;
  const std::string path = audioDir.file("a.wav");
  soxSynth(path, "-b 16 -e signed", 1, 44100);
  ASSERT_EQ(server.call("AddAnalysis", {path}).status, 200);
  const int64_t before = server.call("GetNumOfFrames", {path}).json.get<int64_t>();

  const auto started = server.call("StartRecording", {path, audioDir.path().string(), 600});
  ASSERT_EQ(started.status, 200) << started.body;
  // The sound server is not paced by the clock: wait for two seconds' worth of frames.
  constexpr int64_t kFrames = 2 * 44100;
  fs::path workFile;
  for (const auto& entry : fs::directory_iterator(audioDir.path())) {
    if (entry.path().extension() == ".tmp") workFile = entry.path();
  }
  ASSERT_FALSE(workFile.empty());
  int level = 0;
  for (int i = 0; i < 3000 && fs::file_size(workFile) < kFrames * 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    level = std::max(level, server.call("GetVolumeLevel").json.get<int>());
  }
  const auto finished = server.call("FinishRecording", {path, before});
  ASSERT_EQ(finished.status, 200) << finished.body;
  EXPECT_GT(level, 0);

  const auto record = *server.app().getAnalysis(path);
  const auto& left = *record->leftCh->allSamps;
  ASSERT_GE(left.GetLen() - before, kFrames);
  // The sound server may start with a few silent periods: measure the last two seconds.
  const auto recorded = left.ReadAs16Bit(left.GetLen() - kFrames, left.GetLen());
  EXPECT_NEAR(sineFrequency(recorded, 44100), 440, 4.4);
  EXPECT_FALSE(fs::exists(workFile));
}

}  // namespace
}  // namespace kelmiro::testing
