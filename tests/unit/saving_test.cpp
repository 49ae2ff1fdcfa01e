/*
 * Tests writing opened audio back to WAV: SaveWav to the audio's own path, CreateWavAsOtherFile
 * under a new name, SaveWavRange for a span of frames, and the lower-level NewWriter and writeWav.
 * Round trips are judged by sox decoding both files to the same samples, and by the format tag,
 * header bytes and total size. Hand-built files check the exact byte layout. Error cases check the
 * message text and, where the app also shows a box, the box message captured by the recording
 * shell. Loops that reuse a path release the audio with ReleaseAudioData at the end of each round.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "app/encoder.h"
#include "app/opening.h"
#include "app/registry.h"
#include "app/saving.h"
#include "app_config.h"
#include "support/recording_shell.h"
#include "support/test_support.h"
#include "support/wav_fixtures.h"
#include "util/bytes.h"

namespace kelmiro::app {
namespace {

class Saving : public ::testing::Test {
 protected:
  // Sends the app's context output to the recording shell, whose boxes the error tests read.
  Saving() { app.Ctx = &shell; }

  // Opens the file and prints the error text on failure; returning the path lets a test open and
  // use it in one expression.
  std::string open(const std::string& path) {
    auto format = AddAnalysis(app, path);
    EXPECT_TRUE(format.has_value()) << format.error().text;
    return path;
  }

  testing::RecordingShell shell;
  App app{kAppConfigJson, {}};
  testing::TempDir dir;
};

// Files sox wrote, opened and saved under another name, decode in sox to the same samples.
TEST_F(Saving, SavedFilesReadBackInSoxWithTheSameSamples) {
  // The tags are WAV format codes: 1 integer PCM, 3 float, 6 A-law, 7 μ-law and 0xFFFE extensible.
  // The extensible header is 68 bytes rather than 44 because its fmt body is 40 bytes rather than
  // 16.
  const struct {
    const char* soxFormat;
    uint16_t audioFormat;
    size_t headerBytes;
  } cases[] = {
      {"-b 8 -e unsigned", 1, 44},        {"-b 16 -e signed", 1, 44},
      {"-b 24 -e signed", 0xFFFE, 68},    {"-b 32 -e signed", 0xFFFE, 68},
      {"-b 32 -e floating-point", 3, 44}, {"-b 8 -e a-law", 6, 44},
      {"-b 8 -e u-law", 7, 44},
  };
  for (const auto& c : cases) {
    for (int channels : {1, 2}) {
      SCOPED_TRACE(std::string(c.soxFormat) + ", channels " + std::to_string(channels));
      const std::string original = dir.file("original.wav");
      const std::string saved = dir.file("saved.wav");
      testing::soxSynth(original, c.soxFormat, channels, 22050);
      open(original);
      ASSERT_TRUE(CreateWavAsOtherFile(app, original, saved).has_value());
      EXPECT_EQ(testing::soxDecode(saved), testing::soxDecode(original));
      const auto info = testing::soxInfo(saved);
      EXPECT_EQ(info.channels, channels);
      EXPECT_EQ(info.rate, 22050);
      const std::string bytes = testing::readFileBytes(saved);
      ASSERT_GE(bytes.size(), c.headerBytes);
      // The format tag is the first field of the fmt body, after the 12-byte RIFF header and the
      // 8-byte chunk header.
      EXPECT_EQ(util::readU16(reinterpret_cast<const uint8_t*>(&bytes[20])), c.audioFormat);
      // The file must be the header plus the data and nothing else. For example, 24-bit stereo is
      // 68 + frames * 2 * 3 bytes.
      EXPECT_EQ(bytes.size(),
                c.headerBytes + static_cast<size_t>(info.frames) * channels * (info.bits / 8));
      if (c.audioFormat == 0xFFFE) {
        // The extension goes back as it was read: size 40, CbSize 22, valid bits, mask, GUID.
        const std::string source = testing::readFileBytes(original);
        // Offset 16 is the fmt chunk's size field, and 44 bytes reach the end of its 40-byte body.
        EXPECT_EQ(bytes.substr(16, 44), source.substr(16, 44));
      }
      // CreateWavAsOtherFile moved the record to saved, so that is the key released before the
      // next round reopens original.
      ASSERT_TRUE(ReleaseAudioData(app, saved).has_value());
    }
  }
}

TEST_F(Saving, AnUnchangedSixteenBitFileIsWrittenByteForByteLikeSox) {
  for (int channels : {1, 2}) {
    const std::string original = dir.file("canonical.wav");
    testing::soxSynth(original, "-b 16 -e signed", channels, 44100);
    const std::string before = testing::readFileBytes(original);
    open(original);
    // The file is deleted first, so the comparison sees only what SaveWav wrote.
    std::filesystem::remove(original);
    ASSERT_TRUE(SaveWav(app, original).has_value());
    EXPECT_EQ(testing::readFileBytes(original), before) << channels;
    ASSERT_TRUE(ReleaseAudioData(app, original).has_value());
  }
}

TEST_F(Saving, WritesHandMadeLayoutsBackUnchanged) {
  const struct {
    const char* name;
    testing::FmtSpec fmt;
    std::string data;
    size_t size;
  } cases[] = {
      // 8-bit mono of 3 frames: data size 3, no pad byte, 47 bytes.
      {"odd 8-bit", {.bitsPerSample = 8}, "\x01\x80\xFF", 47},
      // 24 valid bits at the top of 32-bit containers, low byte zero.
      {"24 in 32",
       {.audioFormat = 0xFFFE, .channels = 2, .bitsPerSample = 32, .extension = {{24, 3, 1}}},
       testing::le32(0x7FFFFF00) + testing::le32(0x80000000) + testing::le32(0x00000100) +
           testing::le32(0xFFFFFF00),
       68 + 16},
      {"extensible 16-bit",
       {.audioFormat = 0xFFFE, .bitsPerSample = 16, .extension = {{16, 4, 1}}},
       testing::le16(1) + testing::le16(0x8000),
       68 + 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string original = dir.file("hand.wav");
    const std::string bytes = testing::wavFile(c.fmt, c.data);
    testing::writeFileBytes(original, bytes);
    open(original);
    // The source is deleted before saving, so the bytes compared are only those SaveWav produced.
    std::filesystem::remove(original);
    ASSERT_TRUE(SaveWav(app, original).has_value());
    // No pad byte follows odd data, and the RIFF size counts none.
    const std::string expected = testing::riff(testing::chunk("fmt ", testing::fmtBody(c.fmt)) +
                                               testing::chunk("data", c.data, false));
    const std::string saved = testing::readFileBytes(original);
    EXPECT_EQ(saved.size(), c.size);
    EXPECT_EQ(saved, expected);
    ASSERT_TRUE(ReleaseAudioData(app, original).has_value());
  }
}

TEST_F(Saving, AChangedFloatFileStaysFloat) {
  const std::string path = dir.file("float.wav");
  testing::writeFileBytes(path, testing::wavFile({.audioFormat = 3, .bitsPerSample = 32},
                                                 testing::le32(0x3F000000) +       // 0.5
                                                     testing::le32(0xBE800000)));  // -0.25
  open(path);
  {
    auto record = *app.getAnalysis(path);
    // Holds the record's mutex exclusively while its samples are changed outside the app's own
    // functions.
    std::unique_lock lock(record->mutex);
    record->leftCh->allSamps->OperateMult(0, 0.5);  // 0.5 reads as 16384, halves to 8192
  }
  ASSERT_TRUE(SaveWav(app, path).has_value());
  const std::string saved = testing::readFileBytes(path);
  ASSERT_EQ(saved.size(), 44u + 8);
  EXPECT_EQ(util::readU16(reinterpret_cast<const uint8_t*>(&saved[20])), 3);
  // The first sample, halved to 8192, is stored as 8192 / 32768 = 0.25; the second, left alone,
  // keeps its bits.
  EXPECT_EQ(saved.substr(44), testing::le32(0x3E800000) + testing::le32(0xBE800000));
}

TEST_F(Saving, SaveWavReportsEmptyFilesAndUnwritablePaths) {
  EXPECT_EQ(SaveWav(app, "nothing.wav").error().text, "error: audio does not exist");
  // An empty audio is refused with a generic invalid value plus a box, and nothing is written
  // under its key.
  const auto key = *AddEmptyAudio(app, 16, 8000, 1);
  EXPECT_EQ(SaveWav(app, key).error().text, "error: invalid value;");
  EXPECT_EQ(shell.boxMessages(), std::vector<std::string>{"音源データがありません。"});
  EXPECT_FALSE(std::filesystem::exists(key));

  // The file's folder went away after opening: the system's error, no box.
  shell.clear();
  const std::filesystem::path folder = dir.path() / "gone";
  std::filesystem::create_directory(folder);
  const std::string path = (folder / "a.wav").string();
  testing::soxSynth(path, "-b 16 -e signed", 1);
  open(path);
  std::filesystem::remove_all(folder);
  // The operating system's error text is passed through in the message.
  EXPECT_EQ(SaveWav(app, path).error().text, "open " + path + ": No such file or directory");
  EXPECT_TRUE(shell.boxes().empty());
}

TEST_F(Saving, CreateWavAsOtherFileMovesTheFileToItsNewPath) {
  const std::string first = dir.file("first.wav");
  const std::string second = dir.file("second.wav");
  testing::soxSynth(first, "-b 16 -e signed", 2);
  testing::soxSynth(second, "-b 8 -e unsigned", 1);
  open(first);
  const auto moved = *app.getAnalysis(first);
  // The move overwrites the existing second file, which held different audio.
  ASSERT_TRUE(CreateWavAsOtherFile(app, first, second).has_value());
  EXPECT_EQ(GetNumOfFrames(app, first).error().text, "error: audio does not exist");
  // The same record, not a copy, is now stored under the new path.
  EXPECT_EQ(*app.getAnalysis(second), moved);
  // first.wav is still on disk, so the new file must decode to the same samples.
  EXPECT_EQ(testing::soxDecode(second), testing::soxDecode(dir.file("first.wav")));

  // An empty new file keeps its key and writes nothing.
  const auto key = *AddEmptyAudio(app, 16, 8000, 2);
  const std::string target = dir.file("empty.wav");
  EXPECT_EQ(CreateWavAsOtherFile(app, key, target).error().text, "error: invalid value;");
  EXPECT_EQ(shell.boxMessages(), std::vector<std::string>{"音源データがありません。"});
  // The refused move leaves the empty audio under its old key.
  EXPECT_TRUE(app.getAnalysis(key).has_value());
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(CreateWavAsOtherFile(app, "unknown.wav", target).error().text,
            "error: audio does not exist");
}

TEST_F(Saving, SaveWavRangeWritesTheFramesIntoTheFolder) {
  const std::string path = dir.file("long.wav");
  testing::soxSynth(path, "-b 16 -e signed", 2);  // 400 frames at 8 kHz
  open(path);
  const std::filesystem::path folder = dir.path() / "parts";
  std::filesystem::create_directory(folder);
  // Start 100 is inclusive and end 200 exclusive: in interleaved stereo, those 100 frames are
  // decoded samples 200 to 399.
  ASSERT_TRUE(SaveWavRange(app, path, folder.string(), "part_1.wav", 100, 200).has_value());
  const std::string part = (folder / "part_1.wav").string();
  EXPECT_EQ(testing::soxInfo(part).frames, 100);
  const auto all = testing::soxDecode(path);
  EXPECT_EQ(testing::soxDecode(part), std::vector<int32_t>(all.begin() + 200, all.begin() + 400));
  EXPECT_TRUE(shell.boxes().empty());

  const struct {
    int64_t start;
    int64_t end;
  } badRanges[] = {{0, 0}, {50, 10}, {-1, 10}, {0, -1}, {0, 401}};
  for (const auto& r : badRanges) {
    shell.clear();
    const auto saved = SaveWavRange(app, path, folder.string(), "bad.wav", r.start, r.end);
    EXPECT_EQ(saved.error().text, "error: invalid value: start frame " + std::to_string(r.start) +
                                      "; end frame " + std::to_string(r.end) + ";");
    EXPECT_EQ(shell.boxMessages(), std::vector<std::string>{"不正な保存範囲です。"});
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "bad.wav"));

  shell.clear();
  const std::string missing = dir.file("no-such-folder");
  // A missing folder is reported with its path and a trailing slash, both in the error and in the
  // box.
  EXPECT_EQ(SaveWavRange(app, path, missing, "x.wav", 0, 10).error().text,
            "stat " + missing + "/: No such file or directory");
  EXPECT_EQ(shell.boxMessages(),
            std::vector<std::string>{"ディレクトリ " + missing + "/ が存在しません。"});
  // An unknown audio is reported ahead of the missing folder.
  EXPECT_EQ(SaveWavRange(app, "unknown.wav", missing, "x.wav", 0, 10).error().text,
            "error: audio does not exist");
}

TEST(Writer, RefusesDataBeyondFourGibibytesBeforeWritingAnything) {
  testing::TempDir dir;
  auto file = util::File::create(dir.file("big.wav"));
  ASSERT_TRUE(file.has_value());
  util::CustomWavFormat stereo{.InternalBits = 16,
                               .AudioFormat = 1,
                               .NumChannels = 2,
                               .SampleRate = 48000,
                               .ByteRate = 192000,
                               .BlockAlign = 4,
                               .BitsPerSample = 16};
  // 6.2 hours of 48 kHz stereo: just over what the 32-bit RIFF size can hold.
  const int64_t frames = (int64_t{1} << 30);
  EXPECT_EQ(NewWriter(*file, frames, stereo).error().text,
            "error: invalid value: 1073741824 frames of 4 bytes exceed the 4 GiB of a WAV file;");
  // The refusal comes before any byte reaches the file.
  EXPECT_EQ(file->size(), 0u);
  // The RIFF size counts the data plus the 36 header bytes after it, so (0xFFFFFFFF - 36) / 4
  // frames is the largest that fits.
  EXPECT_TRUE(NewWriter(*file, (0xFFFFFFFFll - 36) / 4, stereo).has_value());
}

TEST(Writer, RefusesChannelsOfDifferentLengths) {
  testing::TempDir dir;
  auto left = std::move(*samples::CreateSamples(false, 16, 0));
  auto right = std::move(*samples::CreateSamples(false, 16, 0));
  left->AppendFrom16Bit(std::vector<double>{1, 2});
  right->AppendFrom16Bit(std::vector<double>{1});
  util::CustomWavFormat stereo{.NumChannels = 2, .BlockAlign = 4, .BitsPerSample = 16};
  const std::string path = dir.file("uneven.wav");
  EXPECT_EQ(writeWav(*left, right.get(), path, stereo).error().text,
            "error: the left and right channels have different sample lengths;");
  // A stereo format with no right channel counts as a length mismatch too.
  EXPECT_EQ(writeWav(*left, nullptr, path, stereo).error().text,
            "error: the left and right channels have different sample lengths;");
  // Neither refusal creates the file.
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace kelmiro::app
