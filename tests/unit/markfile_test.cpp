/*
 * Checks ReadMarkFile and WriteMarkFile for three binary mark layouts, chosen by the .xk3, .xmk
 * and .xk2 extensions, and for tab-separated text under the other accepted names. A fixture makes
 * three WAV files with sox and registers each in an App through AddAnalysis, because both calls
 * look up the audio by path and compare its format with the format stored in a binary file. The
 * hex worked examples match the mono 16-bit 16 kHz file and are fed in through put, which writes
 * the bytes to a temporary file. Writing produces the XK3 bytes under both extensions tried,
 * checked byte for byte and by reading back.
 */
#include "app/markfile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/opening.h"
#include "support/test_support.h"
#include "support/wav_fixtures.h"

namespace kelmiro::app {
namespace {

using mark::Mark;
using mark::MarkFileData;
using mark::MarkGroup;

// Bytes from hex pairs separated by blanks: "58 4D 52 4B".
std::string hexBytes(const std::string& hex) {
  // Reads whitespace-separated hex numbers and keeps the low byte of each, so "58 4D" gives two
  // bytes; parsing stops at the first token that is not hex.
  std::istringstream in(hex);
  std::string bytes;
  unsigned value;
  while (in >> std::hex >> value) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// The worked examples, for a mono 16-bit 16 kHz file.
const std::string kXK3Example = hexBytes(
    "58 4D 52 4B 00 00 01 00 10 00 00 00 01 00 00 00 01 00 00 00 01 00 80 3E 00 00 10 00 00 00 "
    "05 00 00 00 00 00 00 00 01 06 00 43 6F 6C 6F 72 31 "
    "10 00 00 00 E8 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 41");
// Shared by the XMK and XK2 examples after their 4-byte magic and 4-byte version, so the two
// differ only in the version bytes and the bytes appended after this tail.
const std::string kXKHeaderTail =
    "01 00 00 00 01 00 00 00 01 00 80 3E 00 00 10 00 02 00 00 00 01 01 47 ";
const std::string kXMKExample =
    hexBytes("58 4D 52 4B 01 00 00 00 " + kXKHeaderTail + "F4 01 00 00 00 00 00 00 01 41");
const std::string kXK2Example = hexBytes("58 4D 52 4B 02 00 00 00 " + kXKHeaderTail +
                                         "FF FF 01 00 F4 01 00 00 00 00 00 00 01 41");

// The view's group list for most reads: seven enabled groups Color1 to Color7 with indices 0 to 6,
// which the text reader matches against the fourth column and the binary readers ignore.
std::vector<MarkGroup> defaultGroups() {
  std::vector<MarkGroup> groups;
  for (int i = 0; i < 7; ++i) groups.push_back({true, "Color" + std::to_string(i + 1), i});
  return groups;
}

// Three open files made by sox: the worked examples' mono 16-bit 16 kHz audio, and two whose
// format differs from it.
class MarkFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mono_ = openSox("mono.wav", 1, 16000);
    stereo_ = openSox("stereo.wav", 2, 16000);
    cd_ = openSox("cd.wav", 1, 44100);
  }
  // The readers and the writer find the audio format through the App by path, so each file must be
  // registered; a failed registration is only reported, letting the later checks still run.
  std::string openSox(const std::string& name, int channels, int rate) {
    const auto path = dir_.file(name);
    testing::soxSynth(path, "-b 16 -e signed", channels, rate);
    EXPECT_TRUE(AddAnalysis(app_, path).has_value()) << path;
    return path;
  }
  std::string put(const std::string& name, const std::string& bytes) {
    const auto path = dir_.file(name);
    testing::writeFileBytes(path, bytes);
    return path;
  }
  // An empty audio argument means the mono file, because a default argument cannot name the member
  // mono_ itself.
  Result<MarkFileData> read(const std::string& name, const std::string& bytes,
                            const std::string& audio = "",
                            const std::vector<MarkGroup>& groups = defaultGroups()) {
    return ReadMarkFile(app_, audio.empty() ? mono_ : audio, put(name, bytes), groups);
  }
  // Returns "(no error)" on success, so an unexpected success fails the comparison instead of
  // calling error() on a value.
  std::string readError(const std::string& name, const std::string& bytes,
                        const std::string& audio = "") {
    auto result = read(name, bytes, audio);
    return result ? "(no error)" : result.error().text;
  }

  testing::TempDir dir_;
  App app_{"{}", {}};
  std::string mono_, stereo_, cd_;
};

TEST_F(MarkFileTest, WorkedExamplesReadWithTheirAudioAndAreRefusedWithOtherAudio) {
  const MarkFileData xk3{{{true, "Color1", 0}}, {{1000, 0, "A", 0, false, 0}}};
  const MarkFileData xmk{{{true, "G", 2}}, {{500, 0, "A", 0, false, 0}}};
  // The XK2 example reads back with pan -1 and the flag set where XMK gives 0 and false, although
  // both share the same header tail.
  const MarkFileData xk2{{{true, "G", 2}}, {{500, 0, "A", -1, true, 0}}};
  EXPECT_EQ(read("a.xk3", kXK3Example).value(), xk3);
  EXPECT_EQ(read("a.xmk", kXMKExample).value(), xmk);
  EXPECT_EQ(read("a.xk2", kXK2Example).value(), xk2);
  // Stereo differs from the examples only in channels and cd only in rate, so each format field is
  // compared on its own.
  for (const auto& audio : {stereo_, cd_}) {
    EXPECT_EQ(readError("a.xk3", kXK3Example, audio), "error: different audio formats");
    EXPECT_EQ(readError("a.xmk", kXMKExample, audio), "error: different audio formats");
    EXPECT_EQ(readError("a.xk2", kXK2Example, audio), "error: different audio formats");
  }
}

TEST_F(MarkFileTest, BinaryHeadersAreCheckedInOrder) {
  // Replaces only the four version bytes after the magic and keeps the rest of the XK3 example.
  auto withVersion = [](const std::string& version) {
    return kXK3Example.substr(0, 4) + hexBytes(version) + kXK3Example.substr(8);
  };
  // Each expected error names the first check that case fails: a too-new version is "unsupported",
  // while a layout that does not suit the extension, a zero version in an .xk3 file included, is
  // "not compatible", "not kx2" or "not xmk". 29 bytes is one short of the 30-byte XK3 header.
  const struct {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"short.xk3", "XMR", "error: unexpected end of file"},
      {"short.xmk", "", "error: unexpected end of file"},
      {"magic.xk3", "RIFF" + kXK3Example.substr(4), "error: this file is not markfile"},
      {"magic.xk2", "xmrk" + kXK2Example.substr(4), "error: this file is not markfile"},
      {"newer.xk3", withVersion("01 00 01 00"), "error: unsupported version"},
      {"xk2.xk3", kXK2Example, "error: this mark file is not compatible"},
      {"zero.xk3", withVersion("00 00 00 00"), "error: this mark file is not compatible"},
      {"xmk.xk2", kXMKExample, "error: this mark file is not kx2"},
      {"xk3.xk2", kXK3Example, "error: this mark file is not kx2"},
      {"newer.xk2", withVersion("00 00 02 00"), "error: unsupported version"},
      {"xk2.xmk", kXK2Example, "error: this mark file is not xmk"},
      {"header.xk3", kXK3Example.substr(0, 29), "error: unexpected end of file"},
      {"header.xk2", kXK2Example.substr(0, 23), "error: unexpected end of file"},
  };
  for (const auto& c : cases) EXPECT_EQ(readError(c.name, c.bytes), c.error) << c.name;
}

// Each input ends partway through a record, and each must report end of file rather than return
// the records read so far; huge claimed counts must stop at the end of the data with the same
// error.
TEST_F(MarkFileTest, FilesCutShortOrClaimingTooManyRecordsEndAtTheEndOfTheFile) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"group.xk3", kXK3Example.substr(0, 40)},
      {"mark.xk3", kXK3Example.substr(0, 60)},
      {"label.xk3", kXK3Example.substr(0, 69)},
      {"group.xmk", kXMKExample.substr(0, 30)},
      {"mark.xk2", kXK2Example.substr(0, 40)},
      // Four billion groups and marks claimed by a file that holds none.
      {"claims.xk3", kXK3Example.substr(0, 12) + hexBytes("FF FF FF FF FF FF FF FF") +
                         kXK3Example.substr(20, 10)},
      {"claims.xk2",
       kXK2Example.substr(0, 8) + hexBytes("FF FF FF FF FF FF FF FF") + kXK2Example.substr(16, 8)},
      {"marks.xmk", kXMKExample.substr(0, 12) + hexBytes("FF FF FF FF") + kXMKExample.substr(16)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readError(c.name, c.bytes), "error: unexpected end of file") << c.name;
  }
}

// The readers pass values through without range or consistency checks: the results show FF FF FF
// FF read as the unsigned frame 4294967295, a locked byte of 2 read as false, group index 9 with a
// single group, and trailing bytes ignored.
TEST_F(MarkFileTest, BinaryFieldsPassThroughAsStored) {
  // XK2 mark: pan 5, locked 2 (not 1), frame FF FF FF FF, group 9, empty label; a Shift JIS
  // group label and trailing bytes after the last record.
  const std::string xk2 = hexBytes(
      "58 4D 52 4B 02 00 00 00 01 00 00 00 01 00 00 00 01 00 80 3E 00 00 10 00 "
      "07 00 00 00 02 04 82 A0 82 A2 "
      "05 00 02 00 FF FF FF FF 09 00 00 00 00 "
      "DE AD");
  EXPECT_EQ(read("p.xk2", xk2).value(),
            (MarkFileData{{{false, "あい", 7}}, {{4294967295, 0, "", 5, false, 9}}}));

  // XK3: body sizes other than the written ones, a Shift JIS comment, pan codes 2 and 3, a
  // range mark, a locked mark and a UTF-8 label.
  const std::string xk3 = hexBytes(
      "58 4D 52 4B 00 00 01 00 99 00 00 00 00 00 00 00 02 00 00 00 01 00 80 3E 00 00 10 00 "
      "02 00 82 A0 "
      "00 00 00 00 01 00 00 00 02 00 00 00 03 00 01 00 03 00 00 00 03 00 E3 81 82 "
      "FF FF FF FF 02 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00 00");
  // A group count of zero gives an empty group list although the first mark names group 3, so mark
  // indices are not checked against the groups.
  EXPECT_EQ(read("p.xk3", xk3).value(),
            (MarkFileData{{}, {{1, 2, "あ", 3, true, 3}, {2, 0, "", 1, false, 0}}}));
}

TEST_F(MarkFileTest, DispatchChoosesTheReaderByTheExtensionAlone) {
  const std::string text = "x\t100\tA\tColor2\n";
  // Column four "Color2" is position 1 in defaultGroups, hence group 1; the result carries the
  // groups that were passed in.
  const MarkFileData asText{defaultGroups(), {{100, 0, "A", 0, false, 1}}};
  // Text formats, also without any extension, or with a dot only before the last separator.
  for (const char* name : {"labels.txt", "labels.mrk", "labels.xlbl", "labels.lbl", "labels"}) {
    EXPECT_EQ(read(name, text).value(), asText) << name;
  }
  // The folder makes data.old/labels a real path; the dot in the folder name must not be taken for
  // an extension.
  std::filesystem::create_directories(dir_.path() / "data.old");
  EXPECT_EQ(read("data.old/labels", text).value(), asText);
  // A backslash also counts as a separator when the extension is sought, so this name has none
  // even where the backslash is an ordinary file name character.
  EXPECT_EQ(read("data.old\\labels", text).value(), asText);

  // The binary readers return the file's groups, not the view's.
  EXPECT_EQ(read("a.xk3", kXK3Example, mono_, {{false, "mine", 5}}).value().MarkGroups,
            (std::vector<MarkGroup>{{true, "Color1", 0}}));
  // An XK3 file under a text extension goes to the text reader.
  EXPECT_EQ(readError("a.txt", kXK3Example),
            "error: the number of columns in label data is incorrect");

  // Extensions match case-sensitively, and a name ending in a dot has the extension "." rather
  // than none, so both are refused.
  EXPECT_EQ(readError("labels.TXT", text),
            "error: invalid value: unsupported mark file extension [.TXT]");
  EXPECT_EQ(readError("labels.", text),
            "error: invalid value: unsupported mark file extension [.]");
  // The audio lookup fails before the text content could be rejected as a header, so it runs ahead
  // of the magic check.
  EXPECT_EQ(readError("labels.xk3", text, "closed.wav"), "error: audio does not exist");

  // The file is opened before its extension is looked at.
  const auto missing = dir_.file("missing.doc");
  auto result = ReadMarkFile(app_, mono_, missing, {});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().text, "open " + missing + ": No such file or directory");
}

TEST_F(MarkFileTest, TextLinesBecomePointMarksInTheirGroups) {
  const std::string sjisA = "\x82\xA0";  // あ in Shift JIS
  // The cases show the text rules: blank lines, with or without a carriage return, are skipped;
  // the first column is ignored; frames take an optional sign across the whole 64-bit range; the
  // group column must equal a name exactly, else the mark falls into group 0; columns past the
  // fourth are ignored; Shift JIS and UTF-8 labels both come back as UTF-8.
  const struct {
    std::string file;
    std::vector<Mark> marks;
  } cases[] = {
      {"", {}},
      {"\n\r\n\n", {}},
      {"x\t100\tA\tColor2", {{100, 0, "A", 0, false, 1}}},
      {"x\t100\tA\tcolor2\n", {{100, 0, "A", 0, false, 0}}},
      {"x\t100\tA\tColor2 \n", {{100, 0, "A", 0, false, 0}}},
      {"x\t100\tA\tG\tH\n", {{100, 0, "A", 0, false, 0}}},
      {"\t+7\tB\tColor7\r\n\r\nx\t-7\tB\tColor3\r\n",
       {{7, 0, "B", 0, false, 6}, {-7, 0, "B", 0, false, 2}}},
      {"x\t9223372036854775807\t" + sjisA + "\tColor5\n1\t-9223372036854775808\tあ\tColor5\n",
       {{INT64_MAX, 0, "あ", 0, false, 4}, {INT64_MIN, 0, "あ", 0, false, 4}}},
      {"x\t1\t\t\n", {{1, 0, "", 0, false, 0}}},
  };
  for (const auto& c : cases) {
    auto result = read("t.txt", c.file);
    // The message is streamed only when the assertion fails, so error() is never called on a
    // successful result.
    ASSERT_TRUE(result.has_value()) << c.file << ": " << result.error().text;
    EXPECT_EQ(result->Marks, c.marks) << c.file;
    EXPECT_EQ(result->MarkGroups, defaultGroups());
  }
  // With no groups at all, every mark is in group 0 and the group list stays empty.
  EXPECT_EQ(read("t.txt", "x\t5\tA\tColor3\n", mono_, {}).value(),
            (MarkFileData{{}, {{5, 0, "A", 0, false, 0}}}));
}

TEST_F(MarkFileTest, TextReaderRefusesBadColumnsNumbersAndLines) {
  // Only empty lines are skipped, so a line holding one space fails the column count; frames must
  // be plain decimal with at most one sign, and 9223372036854775808 is one past the largest value.
  // The Shift JIS offset counts from the start of the field, and line numbers start at 1.
  const struct {
    std::string file;
    std::string error;
  } cases[] = {
      {"x\t100\tA\n", "error: the number of columns in label data is incorrect"},
      {"x\t1\tA\tG\n \n", "error: the number of columns in label data is incorrect"},
      {"x\t\tA\tG\n", "error: cannot parse [] as a frame: invalid syntax"},
      {"x\t 100\tA\tG\n", "error: cannot parse [ 100] as a frame: invalid syntax"},
      {"x\t+-1\tA\tG\n", "error: cannot parse [+-1] as a frame: invalid syntax"},
      {"x\t1.5\tA\tG\n", "error: cannot parse [1.5] as a frame: invalid syntax"},
      {"x\t9223372036854775808\tA\tG\n",
       "error: cannot parse [9223372036854775808] as a frame: value out of range"},
      {"x\t1\t\x82\tG\n", "error: invalid Shift JIS bytes at offset 0"},
      {"x\t1\tA\tG\n" + std::string(65536, 'y') + "\n", "error: line 2 is longer than 65536 bytes"},
  };
  for (const auto& c : cases) EXPECT_EQ(readError("t.txt", c.file), c.error) << c.file;

  // 65,536 bytes with the line feed is the longest line, and the last needs no line feed.
  const std::string longLabel = "x\t1\t" + std::string(65536 - 7, 'y') + "\tG";
  EXPECT_TRUE(read("t.txt", longLabel + "\n").has_value());
  EXPECT_TRUE(read("t.txt", longLabel + "y").has_value());
}

TEST_F(MarkFileTest, WritesTheXK3LayoutByteForByteAndReadsItBack) {
  const std::vector<MarkGroup> groups{{true, "Color1", 0}};
  const std::vector<Mark> marks{{1000, 0, "A", 0, false, 0}};
  const auto path = dir_.file("a.xk3");
  EXPECT_EQ(WriteMarkFile(app_, marks, groups, mono_, path).value(), path);
  EXPECT_EQ(testing::readFileBytes(path), kXK3Example);
  // Read back with no groups passed, the file's own groups come back.
  EXPECT_EQ(ReadMarkFile(app_, mono_, path, {}).value(), (MarkFileData{groups, marks}));

  // Empty lists give the 30-byte header alone.
  ASSERT_TRUE(WriteMarkFile(app_, {}, {}, stereo_, path).has_value());
  // Bytes 12 to 19 are the zeroed group and mark counts; the two bytes at offset 20 differ from
  // the example because the stereo audio's format is written there.
  EXPECT_EQ(testing::readFileBytes(path), kXK3Example.substr(0, 12) + std::string(8, '\0') +
                                              hexBytes("02 00") + kXK3Example.substr(22, 8));
  // The groups passed to the reader are not merged in: an empty file reads back as empty data.
  EXPECT_EQ(ReadMarkFile(app_, stereo_, path, defaultGroups()).value(), MarkFileData{});
}

TEST_F(MarkFileTest, WrittenFieldsComeBackAsTheFormatStoresThem) {
  // Extreme values round-trip: 4294967295 as a group index, as a mark's second field and as a
  // mark's group, pan -1 with the flag set, an empty group label and a label ending in "～".
  const std::vector<MarkGroup> groups{{false, "あい～", 6}, {true, "", 4294967295}};
  const std::vector<Mark> marks{
      {0, 4294967295, "左", -1, true, 1},
      {4294967295, 0, "", 1, false, 4294967295},
      {7, 3, "x", 5, false, 0},  // a pan without a code is stored as 0
  };
  const auto path = dir_.file("fields.xk3");
  ASSERT_TRUE(WriteMarkFile(app_, marks, groups, cd_, path).has_value());
  auto expected = marks;
  expected[2].Pan = 0;
  EXPECT_EQ(ReadMarkFile(app_, cd_, path, {}).value(), (MarkFileData{groups, expected}));
  // The group label is Shift JIS on disk.
  EXPECT_NE(testing::readFileBytes(path).find("\x82\xA0\x82\xA2\x81\x60"), std::string::npos);
}

TEST_F(MarkFileTest, WriteIsXK3WhateverTheExtension) {
  const auto path = dir_.file("labels.txt");
  // A .txt name still gets the XK3 bytes, but reading dispatches by extension to the text reader,
  // so such a file does not read back.
  ASSERT_TRUE(WriteMarkFile(app_, {{1000, 0, "A", 0, false, 0}}, {{true, "Color1", 0}}, mono_, path)
                  .has_value());
  EXPECT_EQ(testing::readFileBytes(path), kXK3Example);
  auto back = ReadMarkFile(app_, mono_, path, {});
  ASSERT_FALSE(back.has_value());
  EXPECT_EQ(back.error().text, "error: the number of columns in label data is incorrect");
}

// A refused save leaves the file that was there before untouched.
TEST_F(MarkFileTest, RefusedWritesKeepTheExistingFile) {
  // 40,000 copies of a kanji that takes two bytes in Shift JIS make 80,000 bytes, more than the
  // 16-bit length holds, as the expected error shows.
  const std::string kanji40000 = [] {
    std::string text;
    for (int i = 0; i < 40000; ++i) text += "漢";
    return text;
  }();
  // Refusals cover numbers above 4294967295 in any 32-bit field, a label too long for its length
  // field, a character Shift JIS cannot encode, and audio never registered.
  const struct {
    std::vector<Mark> marks;
    std::vector<MarkGroup> groups;
    std::string audio;
    std::string error;
  } cases[] = {
      {{{4294967296, 0, "A", 0, false, 0}},
       {},
       mono_,
       "error: casting 4294967296 to 32 will cause an overflow;"},
      {{{0, 4294967296, "A", 0, false, 0}},
       {},
       mono_,
       "error: casting 4294967296 to 32 will cause an overflow;"},
      {{{0, 0, "A", 0, false, 4294967296}},
       {},
       mono_,
       "error: casting 4294967296 to 32 will cause an overflow;"},
      {{{0, 0, kanji40000, 0, false, 0}},
       {},
       mono_,
       "error: casting 80000 to 16 will cause an overflow;"},
      {{},
       {{true, "G", 4294967296}},
       mono_,
       "error: casting 4294967296 to 32 will cause an overflow;"},
      {{}, {{true, "😀", 0}}, mono_, "error: [😀] cannot be encoded in Shift JIS"},
      {{{0, 0, "A", 0, false, 0}}, {}, "closed.wav", "error: audio does not exist"},
  };
  const auto path = put("keep.xk3", kXK3Example);
  for (const auto& c : cases) {
    auto result = WriteMarkFile(app_, c.marks, c.groups, c.audio, path);
    ASSERT_FALSE(result.has_value()) << c.error;
    EXPECT_EQ(result.error().text, c.error);
    EXPECT_EQ(testing::readFileBytes(path), kXK3Example) << c.error;
  }

  // A missing parent folder is not created; the open error names the path, as for reads.
  const auto unreachable = dir_.file("missing/a.xk3");
  auto result = WriteMarkFile(app_, {}, {}, mono_, unreachable);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().text, "open " + unreachable + ": No such file or directory");
}

// Reads and writes on several threads at once; run under ThreadSanitizer too.
TEST_F(MarkFileTest, ConcurrentReadsAndWritesOfDifferentFilesDoNotInterfere) {
  std::vector<std::thread> threads;
  // Each thread counts failures in its own slot, so no counter is written by two threads, while
  // all share app_ and the mono audio entry.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t, &failures] {
      const auto path = dir_.file("thread" + std::to_string(t) + ".xk3");
      for (int i = 0; i < 50; ++i) {
        // The data changes every round, so a read that returned the previous round's file counts
        // as a failure.
        const MarkFileData data{{{true, "グループ" + std::to_string(t), t}},
                                {{i, 0, "ラベル" + std::to_string(i), 0, false, 0}}};
        auto written = WriteMarkFile(app_, data.Marks, data.MarkGroups, mono_, path);
        auto back = ReadMarkFile(app_, mono_, path, {});
        if (!written || !back || *back != data) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace kelmiro::app
