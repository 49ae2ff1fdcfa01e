/*
 * Tests the registry that keeps open audio records by key: opening wav files under their path and
 * releasing them, refusing bad files with an exact error text and at most one error box, naming
 * new empty recordings, and staying consistent while threads open, release, name and look up at
 * once. Fixture tests get a fresh App whose messages go to a RecordingShell, plus a temporary
 * directory for generated files. The free tests build Analysis records by hand through recordOf to
 * check channel choice by pan, zero padding between channels and cache clearing. A key answers
 * lookups only between a successful add and its release; afterwards every call on it reports that
 * the audio does not exist.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

#include "app/app.h"
#include "app/opening.h"
#include "app/registry.h"
#include "app/track_samples.h"
#include "app_config.h"
#include "support/recording_shell.h"
#include "support/test_support.h"
#include "support/wav_fixtures.h"

namespace kelmiro::app {
namespace {

using testing::FmtSpec;

// Counts this process's open descriptors by listing /proc/self/fd, so a test can compare the
// counts before and after a call and see that it left no file open.
int openFileDescriptors() {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                        std::filesystem::directory_iterator()));
}

class Registry : public ::testing::Test {
 protected:
  // The app reports errors through Ctx; pointing it at the recording shell lets a test read back
  // each box it showed.
  Registry() { app.Ctx = &shell; }

  // Hand-made byte strings become files here, so malformed wav layouts can be opened by path like
  // real recordings.
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = dir.file(name);
    testing::writeFileBytes(path, bytes);
    return path;
  }

  // Dereferences the lookup without checking it, so it is only for keys the test has just
  // registered.
  std::shared_ptr<Analysis> record(const std::string& key) { return *app.getAnalysis(key); }

  // Declared before app, so the shell outlives the app that points at it.
  testing::RecordingShell shell;
  // The two names are the start-up files that PopStartupWavs hands out once.
  App app{kAppConfigJson, {"a.wav", "b.wav"}};
  testing::TempDir dir;
};

TEST_F(Registry, OpensAFileUnderItsPathAndReleasesIt) {
  const std::string path = dir.file("voice.wav");
  testing::soxSynth(path, "-b 16 -e signed", 2, 16000);
  auto format = AddAnalysis(app, path);
  ASSERT_TRUE(format.has_value()) << format.error().text;
  EXPECT_EQ(format->NumChannels, 2);
  EXPECT_EQ(format->SampleRate, 16000u);
  EXPECT_EQ(nlohmann::json(*format)["BlockAlign"], 4);
  EXPECT_EQ(*GetNumOfFrames(app, path), testing::soxInfo(path).frames);
  EXPECT_TRUE(shell.boxes().empty());
  EXPECT_TRUE(record(path)->isLittleEndian);
  EXPECT_TRUE(record(path)->editHistory.empty());

  // Adding a path that is already registered is refused rather than replacing the record, and
  // shows no box.
  EXPECT_EQ(AddAnalysis(app, path).error().text, "error: file already loaded");
  ASSERT_TRUE(ReleaseAudioData(app, path).has_value());
  EXPECT_EQ(ReleaseAudioData(app, path).error().text, "error: audio does not exist");
  EXPECT_EQ(GetNumOfFrames(app, path).error().text, "error: audio does not exist");
  EXPECT_TRUE(shell.boxes().empty());
}

// Every refusal shows its message (or none), registers nothing and leaves no file open.
TEST_F(Registry, RefusesFilesItCannotOpenAndKeepsNothing) {
  // One small data chunk shared by the hand-made files, so each of them fails only on what comes
  // before it.
  const std::string data = testing::chunk("data", std::string(8, '\1'));
  const std::string threeChannels = dir.file("surround.wav");
  testing::soxSynth(threeChannels, "-b 16 -e signed", 3);
  const std::string doubles = dir.file("double.wav");
  testing::soxSynth(doubles, "-b 64 -e floating-point", 1);
  const std::string missing = dir.file("missing.wav");
  const std::string notRiff = write("text.wav", "hello, this is not audio");
  const std::string noData =
      write("nodata.wav", testing::riff(testing::chunk("fmt ", testing::fmtBody({}))));
  const std::string blockAlignZero =
      write("zero.wav",
            testing::riff(testing::chunk("fmt ", testing::fmtBody({.blockAlign = 0})) + data));
  const std::string riffTooLong =
      write("long.wav", testing::riff(testing::chunk("fmt ", testing::fmtBody({})) + data, 100000));
  const std::string extensibleShort = write(
      "ext.wav",
      testing::riff(testing::chunk("fmt ", testing::fmtBody({.audioFormat = 0xFFFE})) + data));
  // Each case pairs a path with the exact error text and the exact box message expected for it.
  const struct {
    std::string path;
    const char* error;  // nullptr: the format comes back without an error
    std::string box;    // empty: no box
  } cases[] = {
      {dir.file("upper.WAV"), "error: upper.WAV is not wav file", ""},
      {"a.mp3", "error: a.mp3 is not wav file", ""},
      {"wav", "error: wav is not wav file", ""},
      {missing, nullptr, "音源ファイル " + missing + " が見つかりませんでした。"},
      {notRiff, "Given bytes is not a RIFF format", "音源フォーマットの読み込みに失敗しました。"},
      {riffTooLong, "error: a chunk header lies past the end of the file;",
       "音源フォーマットの読み込みに失敗しました。"},
      {extensibleShort, "invalid AudioFormatExtensible",
       "音源フォーマットの読み込みに失敗しました。"},
      {threeChannels, "error: invalid value: channels 3;",
       "サラウンドサウンドはサポート対象外です。"},
      {doubles, "error: invalid value: bits per sample 64;", "64 bit はサポート対象外です。"},
      {noData, "Data chunk is not found", "音源データのデコードに失敗しました。"},
      {blockAlignZero, "error: invalid value: block align 0;",
       "音源データのデコードに失敗しました。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    shell.clear();
    const int descriptors = openFileDescriptors();
    auto opened = AddAnalysis(app, c.path);
    // The missing file's error names its full temporary path, which the table's fixed strings
    // cannot hold, so it is checked apart.
    if (c.path == missing) {
      ASSERT_FALSE(opened.has_value());
      EXPECT_EQ(opened.error().text, "stat " + missing + ": No such file or directory");
    } else if (c.error) {
      ASSERT_FALSE(opened.has_value());
      EXPECT_EQ(opened.error().text, c.error);
    } else {
      ASSERT_TRUE(opened.has_value()) << opened.error().text;
    }
    const auto boxes = shell.boxes();
    if (c.box.empty()) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].kind, "error");
      EXPECT_EQ(boxes[0].title, "エラー");
      EXPECT_EQ(boxes[0].message, c.box);
    }
    // Whatever the refusal, nothing is registered under any key and the descriptor count equals
    // the count taken just before the call.
    EXPECT_TRUE(app.keys().empty());
    EXPECT_EQ(GetNumOfFrames(app, c.path).error().text, "error: audio does not exist");
    EXPECT_EQ(openFileDescriptors(), descriptors);
  }
}

TEST_F(Registry, NamesNewFilesAfterTheLargestUntitledNumber) {
  // With no records stored, numbering starts at 1.
  EXPECT_EQ(*AddEmptyAudio(app, 16, 11025, 1), "無題1");
  app.store("無題3", std::make_shared<Analysis>());
  app.store(dir.file("無題7.wav"), std::make_shared<Analysis>());  // not an untitled name
  app.store("無題x", std::make_shared<Analysis>());
  // Only keys whose last element is the untitled prefix followed by a number count: "7.wav" and
  // "x" do not, so the largest is 3 and the next is 4.
  EXPECT_EQ(newAudioName(app), "無題4");
  app.store("some/folder/無題12", std::make_shared<Analysis>());  // the last element counts
  // The nested key's last element carries 12, the new largest, so the next name is 13.
  EXPECT_EQ(*AddEmptyAudio(app, 8, 8000, 2), "無題13");
  ASSERT_TRUE(ReleaseAudioData(app, "無題13").has_value());
  // Once 13 is released the largest is 12 again, so its name is handed out anew.
  EXPECT_EQ(newAudioName(app), "無題13");
}

TEST_F(Registry, NewEmptyFilesHaveBothChannelsAndNoFrames) {
  const auto key = AddEmptyAudio(app, 32, 48000, 2);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(*GetNumOfFrames(app, *key), 0);
  const auto made = record(*key);
  // ByteRate is 48000 × 8 and BlockAlign is 2 channels × 32 bits / 8 = 8 bytes per frame.
  EXPECT_EQ(made->customWavFormat, (util::CustomWavFormat{.InternalBits = 32,
                                                          .AudioFormat = 1,
                                                          .NumChannels = 2,
                                                          .SampleRate = 48000,
                                                          .ByteRate = 384000,
                                                          .BlockAlign = 8,
                                                          .BitsPerSample = 32}));
  ASSERT_TRUE(made->rightCh);
  EXPECT_EQ(made->leftCh->allSamps->GetBits(), 32);
  EXPECT_FALSE(made->rightCh->allSamps->IsFloat());

  const auto mono = AddEmptyAudio(app, 8, 11025, 1);
  // A one-channel recording still gets a right channel buffer, while its BlockAlign counts only
  // one 8-bit channel.
  EXPECT_TRUE(record(*mono)->rightCh);
  EXPECT_EQ(record(*mono)->customWavFormat.BlockAlign, 1);

  // Taken before the refused calls, to show below that a refusal adds no key.
  const auto keys = app.keys();
  EXPECT_EQ(AddEmptyAudio(app, 12, 8000, 1).error().text,
            "error: invalid value: bits 12; sampling rate 8000; channels 1;");
  // The refusal names the bits exactly as given, however large the value.
  EXPECT_EQ(AddEmptyAudio(app, 1 << 30, 8000, 2).error().text,
            "error: invalid value: bits 1073741824; sampling rate 8000; channels 2;");
  EXPECT_EQ(app.keys(), keys);
}

TEST_F(Registry, ConcurrentNewFilesGetDistinctNames) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // Each thread adds 10 recordings with no pause between them, so names are chosen while other
    // threads store theirs.
    threads.emplace_back([this] {
      for (int k = 0; k < 10; ++k) ASSERT_TRUE(AddEmptyAudio(app, 16, 8000, 1).has_value());
    });
  }
  for (auto& thread : threads) thread.join();
  const auto keys = app.keys();
  // 8 threads × 10 adds give 80 keys, all distinct, so no two calls were handed the same number.
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 80u);
  // With 1 to 80 taken, the next name is 81.
  EXPECT_EQ(newAudioName(app), "無題81");
}

TEST_F(Registry, ConcurrentLookupsOverlapOpeningAndReleasing) {
  const std::string path = dir.file("shared.wav");
  testing::soxSynth(path, "-b 16 -e signed", 2);
  const int64_t frames = testing::soxInfo(path).frames;
  std::atomic<bool> done = false;
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    // Readers look up the path and ask for a new name while it is repeatedly added and released.
    readers.emplace_back([&] {
      while (!done) {
        const auto got = GetNumOfFrames(app, path);
        // A lookup sees either the whole record with its full frame count or no record at all,
        // never a record part way through opening or release.
        if (got) {
          ASSERT_EQ(*got, frames);
        } else {
          ASSERT_EQ(got.error().text, "error: audio does not exist");
        }
        (void)newAudioName(app);
      }
    });
  }
  for (int k = 0; k < 20; ++k) {
    ASSERT_TRUE(AddAnalysis(app, path).has_value());
    ASSERT_TRUE(ReleaseAudioData(app, path).has_value());
  }
  done = true;
  for (auto& reader : readers) reader.join();
  // Every add was matched by a release, so nothing remains registered.
  EXPECT_TRUE(app.keys().empty());
}

std::shared_ptr<Analysis> recordOf(int channels, int bits, std::vector<double> left,
                                   std::vector<double> right) {
  auto made = std::make_shared<Analysis>();
  made->customWavFormat.NumChannels = static_cast<uint16_t>(channels);
  auto buffer = [&](const std::vector<double>& raw) {
    auto samples = std::move(*samples::CreateSamples(false, bits, 0));
    // Zeros are appended first and each value is then set through Set, so the values are stored as
    // given rather than scaled from the 16-bit range.
    samples->AppendFrom16Bit(std::vector<double>(raw.size(), 0.0));
    for (size_t i = 0; i < raw.size(); ++i) samples->Set(static_cast<int64_t>(i), raw[i]);
    auto channel = std::make_unique<ChannelData>();
    channel->allSamps = std::move(samples);
    return channel;
  };
  made->leftCh = buffer(left);
  // A right channel is built for more than one channel or when right values are given, so the
  // zero-channel record has only an empty left.
  if (channels > 1 || !right.empty()) made->rightCh = buffer(right);
  return made;
}

std::vector<double> rawOf(const samples::SamplesInterface& buffer) {
  std::vector<double> out(static_cast<size_t>(buffer.GetLen()));
  buffer.ReadRaw(0, buffer.GetLen(), out.data());
  return out;
}

TEST(Pan, ChoosesOrMixesChannels) {
  auto mono = recordOf(1, 16, {1, 2, 3}, {});
  auto stereo = recordOf(2, 16, {100, -7, 32767}, {200, 8, 32767});
  auto bytes = recordOf(2, 8, {0, 128}, {255, 131});
  auto empty = recordOf(0, 16, {}, {});
  const struct {
    const char* name;
    Analysis* record;
    int pan;
    // The mixed flag is true only where the track is a new mean of both channels rather than one
    // channel of the record.
    std::vector<double> raw;  // empty: "error: channel does not exist"
    bool mixed;
  } cases[] = {
      {"mono left", mono.get(), -1, {1, 2, 3}, false},
      {"mono both reads left", mono.get(), 0, {1, 2, 3}, false},
      {"mono right", mono.get(), 1, {}, false},
      {"stereo left", stereo.get(), -1, {100, -7, 32767}, false},
      {"stereo right", stereo.get(), 1, {200, 8, 32767}, false},
      {"stereo mean", stereo.get(), 0, {150, 0, 32767}, true},  // (-7 + 8) / 2 = 0.5 floors to 0
      // 8-bit: (-32768 + 32512) / 2 = -128 stores as 127; (0 + 768) / 2 = 384 as 129.
      {"8-bit mean", bytes.get(), 0, {127, 129}, true},
      {"pan 2", stereo.get(), 2, {}, false},
      {"pan -2", stereo.get(), -2, {}, false},
      {"no channels", empty.get(), -1, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Pan -1 picks left, 1 right and 0 the mean; with one channel, 0 reads left, and 1 or any pan
    // outside -1 to 1 is refused.
    auto track = getTrackSamples(*c.record, c.pan);
    if (c.raw.empty()) {
      EXPECT_EQ(checkPan(*c.record, c.pan).error().text, "error: channel does not exist");
      ASSERT_FALSE(track.has_value());
      EXPECT_EQ(track.error().text, "error: channel does not exist");
      continue;
    }
    ASSERT_TRUE(track.has_value()) << track.error().text;
    EXPECT_EQ(rawOf(**track), c.raw);
    EXPECT_EQ(track->isMixed(), c.mixed);
    // A track, mixed or not, keeps the record's sample width.
    EXPECT_EQ((*track)->GetBits(), c.record->leftCh->allSamps->GetBits());
  }
  // A borrowed channel is the record's own buffer.
  (*getTrackSamples(*stereo, 1))->Set(0, 5);
  EXPECT_EQ(stereo->rightCh->allSamps->Get(0), 5);

  auto uneven = recordOf(2, 16, {1, 2}, {1});
  // Mixing needs equally long channels; here the left has 2 samples and the right 1.
  EXPECT_EQ(getTrackSamples(*uneven, 0).error().text, "different sample size between channels");
}

TEST(ZeroPadding, KeepsChannelsEquallyLongAndRemovesOnlyPadding) {
  auto file = recordOf(2, 16, std::vector<double>(20, 1), std::vector<double>(20, 2));
  auto& left = *file->leftCh;
  auto& right = *file->rightCh;
  left.allSamps->Delete(0, 5);  // an edit cuts 5 frames from the left
  // The left, cut to 15, is padded back to 20 at its end, and the 5 added samples are recorded as
  // its padding.
  ASSERT_TRUE(file->adjustWithZeroPadding().has_value());
  EXPECT_EQ(left.zeroPadding, 5);
  EXPECT_EQ(left.allSamps->GetLen(), 20);
  right.allSamps->Delete(0, 8);
  ASSERT_TRUE(file->adjustWithZeroPadding().has_value());
  EXPECT_EQ(right.zeroPadding, 8);
  // The left already has 20 samples, so only the shortened right gains padding.
  EXPECT_EQ(left.allSamps->GetLen(), 20);
  EXPECT_EQ(right.allSamps->GetLen(), 20);
  // The right now holds 9 real samples and 8 padding, 17 in all against the left's 20.
  right.allSamps->Delete(0, 3);
  ASSERT_TRUE(file->adjustWithZeroPadding().has_value());
  // 3 of the left padding go, then the 2 padding samples both channels still share.
  EXPECT_EQ(left.zeroPadding, 0);
  EXPECT_EQ(right.zeroPadding, 6);
  EXPECT_EQ(rawOf(*left.allSamps), std::vector<double>(15, 1));
  std::vector<double> rightExpected(9, 2);
  rightExpected.resize(15, 0);
  EXPECT_EQ(rawOf(*right.allSamps), rightExpected);

  // 8-bit padding is silence: 128.
  auto bytes = recordOf(2, 8, {10, 20, 30}, {40});
  ASSERT_TRUE(bytes->adjustWithZeroPadding().has_value());
  // The one-sample right channel is padded to the left's 3 samples.
  EXPECT_EQ(rawOf(*bytes->rightCh->allSamps), (std::vector<double>{40, 128, 128}));

  auto mono = recordOf(1, 16, {1}, {});
  // Padding needs two channel buffers, and a one-channel record built here has none on the right.
  EXPECT_EQ(mono->adjustWithZeroPadding().error().text, "error: right channel does not exist");
}

TEST_F(Registry, ReportsChannelsOfDifferentLengthsAndClearsCachesSeparately) {
  auto file = recordOf(2, 16, {1, 2, 3}, {1, 2});
  app.store("x.wav", file);
  // Frames are counted only when both channels agree; otherwise both counts are reported.
  EXPECT_EQ(GetNumOfFrames(app, "x.wav").error().text,
            "error: invalid value: left channel is 3 frames; right channel is 2 frames;");

  for (ChannelData* channel : {file->leftCh.get(), file->rightCh.get()}) {
    channel->fzeroCache[1] = dsp::FZero{120, 1};
    channel->fsetCache[1] = dsp::FormantSet{.Frequency = {500}};
  }
  ASSERT_TRUE(ClearFSetCache(app, "x.wav").has_value());
  EXPECT_TRUE(file->leftCh->fsetCache.empty());
  EXPECT_TRUE(file->rightCh->fsetCache.empty());
  // Clearing the formant cache leaves the F0 cache alone; each has its own call.
  EXPECT_EQ(file->rightCh->fzeroCache.size(), 1u);
  ASSERT_TRUE(ClearFZeroCache(app, "x.wav").has_value());
  EXPECT_TRUE(file->leftCh->fzeroCache.empty());
  EXPECT_TRUE(file->rightCh->fzeroCache.empty());
  EXPECT_EQ(ClearFZeroCache(app, "y.wav").error().text, "error: audio does not exist");
  EXPECT_EQ(ClearFSetCache(app, "y.wav").error().text, "error: audio does not exist");
}

TEST_F(Registry, HandsOutStartUpFilesOnceAndTheApplicationInformation) {
  EXPECT_EQ(PopStartupWavs(app), (std::vector<std::string>{"a.wav", "b.wav"}));
  // The start-up list is emptied by the first call, so it is handed out once.
  EXPECT_TRUE(PopStartupWavs(app).empty());
  const auto info = GetAppInfo(app);
  EXPECT_EQ(info["productVersion"], "9.2.0");
  for (const char* member : {"companyName", "copyright", "comments"}) {
    EXPECT_TRUE(info.contains(member)) << member;
  }
}

}  // namespace
}  // namespace kelmiro::app
