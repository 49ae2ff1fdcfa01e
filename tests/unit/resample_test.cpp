/*
 * Tests ConvertSamplingRate on files that sox synthesizes and AddAnalysis opens. A real conversion
 * must change both channels, the format's rate and byte rate, and drop the edit history, padding
 * and cached results that referred to the old rate. A conversion to the current rate must only
 * recompute the byte rate. Every refusal must leave format, samples, history and padding
 * untouched. The fixture's open seeds each record with one history entry, padding 5 and one entry
 * in each cache, so a test can tell a cleared state from a kept one.
 */
#include "app/resample.h"

#include <gtest/gtest.h>

#include "app/cut_and_paste.h"
#include "app/opening.h"
#include "app/saving.h"
#include "app_config.h"
#include "support/recording_shell.h"
#include "support/test_support.h"
#include "support/wav_fixtures.h"

namespace kelmiro::app {
namespace {

class ConvertSamplingRateTest : public ::testing::Test {
 protected:
  // Points the app's Ctx at the recording shell, so whatever the app sends there is captured for
  // the tests rather than shown.
  ConvertSamplingRateTest() { app.Ctx = &shell; }

  // A file made by sox, opened, with one edit in its history, padding and cached results.
  AnalysisPtr open(const std::string& name, const std::string& soxOptions, int channels, int rate) {
    // Each name gets its own file in the temporary folder, so records opened by different cases
    // never share a key.
    const std::string path = dir.file(name);
    testing::soxSynth(path, soxOptions, channels, rate);
    EXPECT_TRUE(AddAnalysis(app, path).has_value());
    auto record = *app.getAnalysis(path);
    // The history entry holds a clone of the whole left channel, so its samples and its start
    // frame of 10 are in the file's original rate.
    record->editHistory.push_back({.leftPreRewriteSamps = record->leftCh->allSamps->Clone(),
                                   .startFrm = 10,
                                   .insertedSampsSize = 3,
                                   .pan = -1});
    // Non-default padding and one cache entry each let the assertions tell cleared (0, empty) from
    // kept (5, size 1).
    record->leftCh->zeroPadding = 5;
    record->leftCh->fzeroCache[1] = {.Frequency = 120, .UVType = 1};
    record->leftCh->fsetCache[1] = {.Value = 1};
    return record;
  }

  // Reads every sample on the 16-bit scale, so channels of any depth compare as plain vectors.
  static std::vector<double> samplesOf(const ChannelData& channel) {
    return channel.allSamps->ReadAs16Bit(0, channel.allSamps->GetLen());
  }

  testing::RecordingShell shell;
  App app{kAppConfigJson, {}};
  testing::TempDir dir;
};

TEST_F(ConvertSamplingRateTest, ConvertsBothChannelsAndDropsWhatReferredToTheOldRate) {
  // 16-bit stereo at 44100 Hz, converted below to 16000 Hz.
  const auto record = open("stereo.wav", "-b 16 -e signed", 2, 44100);
  const int64_t frames = record->leftCh->allSamps->GetLen();
  const auto path = dir.file("stereo.wav");

  // The 0.8 is the pass fraction; the refusal cases show that 1.0 leaves no room for a filter.
  ASSERT_TRUE(ConvertSamplingRate(app, path, 16000, 0.8, 0.01, 60).has_value());
  const auto& format = record->customWavFormat;
  EXPECT_EQ(format.SampleRate, 16000u);
  // ByteRate is rate times bytes per sample times channels: 16000 * 2 * 2 = 64000.
  EXPECT_EQ(format.ByteRate, 16000u * 16 / 8 * 2);
  const int64_t converted = record->leftCh->allSamps->GetLen();
  EXPECT_EQ(record->rightCh->allSamps->GetLen(), converted);
  // About n * 16000 / 44100, less the filter's delay of 18 outputs.
  EXPECT_NEAR(static_cast<double>(converted), frames * 16000.0 / 44100 - 18, 2);
  EXPECT_EQ(record->leftCh->allSamps->GetBits(), 16);
  // The history's samples were of the old rate: nothing is left to undo.
  EXPECT_TRUE(record->editHistory.empty());
  const auto before = samplesOf(*record->leftCh);
  // With the history emptied, Undo reports {0, 0} and must leave the samples as they were.
  EXPECT_EQ(Undo(app, path).value(), (std::array<int64_t, 2>{0, 0}));
  EXPECT_EQ(samplesOf(*record->leftCh), before);
  EXPECT_EQ(record->leftCh->zeroPadding, 0);
  EXPECT_TRUE(record->leftCh->fzeroCache.empty());
  EXPECT_TRUE(record->leftCh->fsetCache.empty());

  // Saved, the file is one that sox reads at the new rate with every frame.
  ASSERT_TRUE(SaveWav(app, path).has_value());
  const auto info = testing::soxInfo(path);
  EXPECT_EQ(info.rate, 16000);
  EXPECT_EQ(info.frames, converted);
  EXPECT_EQ(info.channels, 2);
}

TEST_F(ConvertSamplingRateTest, ToTheCurrentRateOnlyRecomputesTheByteRate) {
  // 24-bit mono at 22050 Hz, with ByteRate corrupted to 1 so that its recomputation shows: 22050 *
  // 3 * 1 = 66150.
  const auto record = open("same.wav", "-b 24 -e signed", 1, 22050);
  const auto before = samplesOf(*record->leftCh);
  record->customWavFormat.ByteRate = 1;

  ASSERT_TRUE(ConvertSamplingRate(app, dir.file("same.wav"), 22050, 0.8, 0.01, 60).has_value());
  EXPECT_EQ(record->customWavFormat.ByteRate, 22050u * 3);
  // Converting to the same rate keeps the samples, the history entry, the padding and the caches
  // exactly as open left them.
  EXPECT_EQ(samplesOf(*record->leftCh), before);
  EXPECT_EQ(record->editHistory.size(), 1u);
  EXPECT_EQ(record->leftCh->zeroPadding, 5);
  EXPECT_EQ(record->leftCh->fzeroCache.size(), 1u);
}

TEST_F(ConvertSamplingRateTest, RefusalsLeaveTheFileAsItWas) {
  // Each case pairs a source encoding, a target rate and a pass fraction with the exact error text
  // expected.
  const struct {
    std::string soxOptions;
    int64_t targetRate;
    double passFraction;
    const char* message;
  } cases[] = {
      {"-e a-law", 16000, 0.8, "error: a-law is unsupported"},
      {"-e u-law", 16000, 0.8, "error: μ-law is unsupported"},
      {"-b 16 -e signed", 0, 0.8, "error: invalid value: sampling rate 0;"},
      {"-b 16 -e signed", -16000, 0.8, "error: invalid value: sampling rate -16000;"},
      {"-b 16 -e signed", int64_t{1} << 32, 0.8, "error: invalid value: sampling rate 4294967296;"},
      // No transition band: no filter length fits.
      {"-b 16 -e signed", 16000, 1.0, "error: invalid value: order of FIR filter is 0"},
  };
  // The counter gives each case a fresh file name, so no case reopens a record an earlier one
  // already changed.
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string name = "refused" + std::to_string(index++) + ".wav";
    // Every case opens a stereo file at 8000 Hz, so both channels can be checked as unchanged.
    const auto record = open(name, c.soxOptions, 2, 8000);
    // The format and both channels are snapshotted before the call so the refusal can be compared
    // against them.
    const auto format = record->customWavFormat;
    const auto left = samplesOf(*record->leftCh), right = samplesOf(*record->rightCh);

    const auto refused =
        ConvertSamplingRate(app, dir.file(name), c.targetRate, c.passFraction, 0.01, 60);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().text, c.message);
    EXPECT_EQ(record->customWavFormat, format);
    EXPECT_EQ(samplesOf(*record->leftCh), left);
    EXPECT_EQ(samplesOf(*record->rightCh), right);
    EXPECT_EQ(record->editHistory.size(), 1u);
    EXPECT_EQ(record->leftCh->zeroPadding, 5);
  }
  // A path that was never opened is refused with its own message before any format or rate check.
  EXPECT_EQ(ConvertSamplingRate(app, "missing.wav", 16000, 0.8, 0.01, 60).error().text,
            "error: audio does not exist");
}

}  // namespace
}  // namespace kelmiro::app
