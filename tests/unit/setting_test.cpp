/*
 * Exercises the settings files kept under the user configuration directory. Each setting kind is
 * written as compact JSON in a fixed key order and read back with absent keys left at zero and
 * unknown keys dropped. The tests pin the error texts for wrong JSON kinds, broken syntax, missing
 * or unwritable files and values JSON cannot hold. They also cover the range table that describes
 * every field and the tab-separated file of audio usage times.
 */
#include "app/setting.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>

#include "support/test_support.h"

namespace kelmiro::app {
namespace {

namespace fs = std::filesystem;
using kelmiro::testing::readFileBytes;
using kelmiro::testing::TempDir;
using kelmiro::testing::writeFileBytes;

// Points the save directory at a fresh folder for one test.
class SettingFiles : public ::testing::Test {
 protected:
  // Overwriting XDG_CONFIG_HOME (the 1 flag) sends every read and write to the temporary folder;
  // TearDown unsets it so a later test does not inherit the path.
  void SetUp() override { setenv("XDG_CONFIG_HOME", temp_.path().c_str(), 1); }
  void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

  // Mirrors the folder chain the code under test builds below the config directory; a mismatch
  // would make every byte comparison read the wrong file.
  std::string file(const std::string& name) const {
    return (temp_.path() / "Norvane" / "kelmiro-9" / "20231120" / "settings" / name).string();
  }
  // Creates the parent folders first, because the settings folder does not exist in a fresh
  // temporary directory.
  void put(const std::string& name, const std::string& bytes) const {
    fs::create_directories(fs::path(file(name)).parent_path());
    writeFileBytes(file(name), bytes);
  }

  App app{"{}", {}};

 private:
  TempDir temp_;
};

// Keys appear in the struct's field order, not sorted, with no spaces, and whole-number floats
// such as spanMSec 25 are written without a decimal point.
TEST_F(SettingFiles, SavingTheDefaultsWritesEachFileInItsCompactForm) {
  ASSERT_TRUE(SaveSettingToFile(app, defaultSetting<segment::SegmentSetting>()));
  EXPECT_EQ(readFileBytes(file("segment.json")),
            R"({"spanMSec":25,"minDataSpan":4,"skipLimitSpan":5,"marginMSec":250,)"
            R"("dataThresholdDb":55,"skipThresholdDb":45})");

  ASSERT_TRUE(SaveSettingToFile(app, defaultSetting<GeneralSetting>()));
  // The two spectrogram defaults go to different files, chosen by their narrow flag.
  ASSERT_TRUE(SaveSettingToFile(app, defaultSpectrogramSetting(true)));
  ASSERT_TRUE(SaveSettingToFile(app, defaultSpectrogramSetting(false)));
  ASSERT_TRUE(SaveSettingToFile(app, defaultSetting<PowerSetting>()));
  ASSERT_TRUE(SaveSettingToFile(app, defaultSetting<FZeroSetting>()));
  ASSERT_TRUE(SaveSettingToFile(app, defaultSetting<FormantSetting>()));
  ASSERT_TRUE(SaveSettingToFile(app, defaultSetting<STSAnalysisSetting>()));
  ASSERT_TRUE(SaveSettingToFile(app, defaultSetting<STSViewSetting>()));
  const struct {
    const char* file;
    const char* bytes;
  } expected[] = {
      {"general.json", R"({"arrowKeyShiftMSec":1,"movePlayheadAfterPlayback":false,)"
                       R"("selectSameColorMarkOnly":true,"disableWaveformWheelScroll":false})"},
      {"narrow-spectrogram.json",
       R"({"isNarrow":true,"windowWidthMSec":20,"fftPoints":1024,"windowName":"HAMMING",)"
       R"("shiftMSec":10,"preEmphasis":0.98,"maxHz":4000,"minHz":0,"powerRange":45,)"
       R"("isPeakEnhancementEnabled":true,"colorType":0})"},
      {"wide-spectrogram.json",
       R"({"isNarrow":false,"windowWidthMSec":5,"fftPoints":1024,"windowName":"HAMMING",)"
       R"("shiftMSec":10,"preEmphasis":0.98,"maxHz":12000,"minHz":0,"powerRange":45,)"
       R"("isPeakEnhancementEnabled":true,"colorType":0})"},
      {"power.json",
       R"({"windowWidthMSec":25,"windowName":"HAMMING","shiftMSec":10,"maxDecibel":90})"},
      {"fzero.json",
       R"({"anaMinHz":85,"anaMaxHz":450,"shiftMSec":10,"dataLevel":50,"dispMinHz":60,)"
       R"("dispMaxHz":1000,"isLogScale":false,"showVoice":true,"showUNVoice":false,)"
       R"("colors":["blue","red","green","pink","yellow"],"backgoundSPCType":-1})"},
      {"formant.json",
       R"({"windowWidthMSec":25,"shiftMSec":5,"windowName":"HAMMING","preEmphasis":0.98,)"
       R"("order":16,"dataLevel":55,"maxBandWidthHz":250,"dispMinHz":0,"dispMaxHz":4500,)"
       R"("dispNumOfFormant":3,"colors":["red","blue","green","yellow","olive","navy",)"
       R"("purple"],"backgoundSPCType":1,"isLogScale":false})"},
      {"sts-analysis.json",
       R"({"windowWidthMSec":20,"fftPoints":2048,"windowName":"HANNING","preEmphasis":0.98,)"
       R"("quefrencyWidthMSec":2,"showEnvelope":true,"analyzeWhilePlaying":false})"},
      {"sts-view.json",
       R"({"dispMinDb":0,"dispMaxDb":120,"dispMinHz":0,"dispMaxHz":8000,"isLogScale":false})"},
  };
  for (const auto& e : expected) EXPECT_EQ(readFileBytes(file(e.file)), e.bytes) << e.file;
}

// Saving the wide kind must leave the narrow file's bytes exactly as put.
TEST_F(SettingFiles, TheSpectrogramFileFollowsIsNarrow) {
  put("narrow-spectrogram.json", R"({"fftPoints":512})");
  ASSERT_TRUE(SaveSettingToFile(app, defaultSpectrogramSetting(false)));
  EXPECT_TRUE(fs::exists(file("wide-spectrogram.json")));
  EXPECT_EQ(readFileBytes(file("narrow-spectrogram.json")), R"({"fftPoints":512})");

  // Without "isNarrow" the kind asked for stays; an empty object leaves every other field zero.
  put("wide-spectrogram.json", R"({})");
  auto narrow = GetSpectrogramSettingFromFile(app, true);
  auto wide = GetSpectrogramSettingFromFile(app, false);
  ASSERT_TRUE(narrow && wide);
  // Only fftPoints and the asked-for narrow kind are set; fields with non-zero defaults, such as
  // maxHz, are not filled in.
  EXPECT_EQ(*narrow, (SpectrogramSetting{.IsNarrow = true, .FFTPoints = 512}));
  EXPECT_EQ(*wide, SpectrogramSetting{});
}

TEST_F(SettingFiles, ReadingKeepsAbsentFieldsZeroAndDropsUnknownKeysAtTheNextSave) {
  // An unknown nested key is skipped, a null reads as zero, and the colour list replaces the
  // default one instead of merging with it.
  put("fzero.json", R"({"anaMaxHz":500,"newerKey":{"x":[1,2]},"colors":["a"],"dataLevel":null})");
  auto read = GetSettingFromFile<FZeroSetting>(app);
  ASSERT_TRUE(read) << read.error().text;
  EXPECT_EQ(*read, (FZeroSetting{.AnaMaxHz = 500, .Colors = {"a"}}));
  // The zeros are outside the table's ranges: a save takes only what the view would offer.
  EXPECT_EQ(SaveSettingToFile(app, *read).error().text,
            "error: invalid value: anaMinHz 0; expected 10 to 2000;");

  // This time every ranged field is valid, so the save succeeds. The written bytes lose newerKey
  // and spell out the absent booleans as false, showVoice included, although its default is true.
  put("fzero.json", R"({"anaMinHz":85,"anaMaxHz":500,"shiftMSec":10,"newerKey":1,"dataLevel":50,)"
                    R"("dispMinHz":60,"dispMaxHz":1000,"colors":["a"],"backgoundSPCType":-1})");
  read = GetSettingFromFile<FZeroSetting>(app);
  ASSERT_TRUE(read) << read.error().text;
  ASSERT_TRUE(SaveSettingToFile(app, *read));
  EXPECT_EQ(readFileBytes(file("fzero.json")),
            R"({"anaMinHz":85,"anaMaxHz":500,"shiftMSec":10,"dataLevel":50,"dispMinHz":60,)"
            R"("dispMaxHz":1000,"isLogScale":false,"showVoice":false,"showUNVoice":false,)"
            R"("colors":["a"],"backgoundSPCType":-1})");
}

// Messages are matched as substrings, so only the quoted part is fixed. 1024.0 and 1e3 are refused
// for int fields although they are integral, 9223372036854775808 is one past the int64 maximum,
// and 1e400 overflows a double.
TEST_F(SettingFiles, AValueOfTheWrongKindOrBrokenJsonFailsTheRead) {
  const struct {
    const char* content;
    const char* error;
  } cases[] = {
      {R"({"fftPoints":1024.5})",
       "json: cannot unmarshal number 1024.5 into SpectrogramSetting.fftPoints of type int"},
      {R"({"fftPoints":1024.0})", "number 1024.0 into SpectrogramSetting.fftPoints"},
      {R"({"maxHz":1e3})", "number 1000.0 into SpectrogramSetting.maxHz"},
      {R"({"fftPoints":"1024"})", "cannot unmarshal string into SpectrogramSetting.fftPoints"},
      {R"({"minHz":9223372036854775808})", "SpectrogramSetting.minHz of type int"},
      {R"({"isNarrow":1})", "cannot unmarshal number 1 into SpectrogramSetting.isNarrow"},
      {R"({"windowName":["HAMMING"]})", "array into SpectrogramSetting.windowName"},
      {R"({"powerRange":1e400})", "json: number overflow parsing '1e400'"},
      {R"([1024])", "json: cannot unmarshal array into SpectrogramSetting"},
      {R"({"fftPoints":1024)", "json: parse error at line 1, column 18"},
      {R"({"fftPoints":1024} x)", "json: parse error at line 1, column 20"},
      {"", "json: parse error at line 1, column 1"},
  };
  // Parse-error columns count from 1: the truncated text has 17 characters, so column 18 is just
  // past its end, and column 20 is the stray x. ASSERT_FALSE stops the test at the first case that
  // parses.
  for (const auto& c : cases) {
    put("narrow-spectrogram.json", c.content);
    auto read = GetSpectrogramSettingFromFile(app, true);
    ASSERT_FALSE(read) << c.content;
    EXPECT_NE(read.error().text.find(c.error), std::string::npos)
        << c.content << " gave " << read.error().text;
  }
}

// With no file yet, the read fails with the system's open error for the full path.
TEST_F(SettingFiles, AMissingOrUnwritableFileReportsTheSystemsError) {
  auto read = GetSettingFromFile<PowerSetting>(app);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().text, "open " + file("power.json") + ": No such file or directory");

  // A directory at the file's path is reported as not a regular file rather than by the system's
  // open error.
  fs::create_directories(file("power.json"));  // a folder where the file should be
  auto written = SaveSettingToFile(app, defaultSetting<PowerSetting>());
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text, "error: not a regular file: " + file("power.json"));
}

// NaN has no JSON form, so encoding fails with the field named, and the file written before keeps
// its bytes unchanged.
TEST_F(SettingFiles, AFloatThatJsonCannotHoldFailsTheSaveWithoutTouchingTheFile) {
  put("sts-view.json", R"({"dispMaxDb":100})");
  auto written = SaveSettingToFile(app, STSViewSetting{.DispMaxDb = NAN});
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text, "json: unsupported value: NaN (dispMaxDb)");
  EXPECT_EQ(readFileBytes(file("sts-view.json")), R"({"dispMaxDb":100})");
}

// Each value goes into spanMSec, the first key, so the text up to the first comma is its encoding.
// Exponent form starts at 1e-7 and at 1e21; 5e-324, the smallest subnormal double, must also
// survive the decode unchanged.
TEST(SettingEncoding, FloatsAreShortestAndRoundTripExactly) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.1 + 0.2, "0.30000000000000004"}, {-0.5, "-0.5"},  {1e-6, "0.000001"}, {1e-7, "1e-7"},
      {123456789012, "123456789012"},     {1e21, "1e+21"}, {5e-324, "5e-324"},
  };
  for (const auto& c : cases) {
    const segment::SegmentSetting setting{.SpanMSec = c.value};
    auto text = encodeSetting(setting);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->substr(0, text->find(',')), std::string(R"({"spanMSec":)") + c.text);
    segment::SegmentSetting back;
    ASSERT_TRUE(decodeSetting(nlohmann::json::parse(*text), back));
    EXPECT_EQ(back, setting);
  }
}

// Walks the table of nine kinds. Each field's default must match its declared type, so a float
// field given a whole integer value fails. It must lie within min and max compared as doubles, and
// it must appear among its choices when a list is given.
TEST(SettingTable, EveryFieldHasItsDefaultInItsDeclaredTypeAndRange) {
  const auto table = settingTable();
  ASSERT_EQ(table.size(), 9u);
  for (const auto& kind : table) {
    for (const auto& field : kind["fields"]) {
      const auto& value = field["default"];
      const auto& type = field["type"];
      const std::string where = kind["name"].get<std::string>() + "." + field["key"].dump();
      if (type == "int") {
        EXPECT_TRUE(value.is_number_integer()) << where;
      } else if (type == "float") {
        EXPECT_TRUE(value.is_number_float()) << where;
      }
      if (field.contains("min")) {
        EXPECT_GE(value.get<double>(), field["min"].get<double>()) << where;
      }
      if (field.contains("max")) {
        EXPECT_LE(value.get<double>(), field["max"].get<double>()) << where;
      }
      if (field.contains("choices")) {
        const auto& choices = field["choices"];
        EXPECT_NE(std::find(choices.begin(), choices.end(), value), choices.end()) << where;
      }
    }
  }
}

// Same temporary config folder, grouped under its own name for the usage-time tests.
class AudioUsageFile : public SettingFiles {};

TEST_F(AudioUsageFile, LinesWithoutATabAreSkippedAndPathsRoundTrip) {
  // The line without a TAB is skipped and the later /b.wav line replaces the earlier one. A +5
  // sign and a CRLF ending are accepted, since a bad time would fail the whole read, and the last
  // line needs no newline.
  put("audio-usage-date.txt",
      "C:\\my files\\a.wav\t1700000000000\nno tab here\n/b.wav\t+5\r\n/b.wav\t-7\n/c.wav\t42");
  auto read = GetAudioUsageDatesFromFile(app);
  ASSERT_TRUE(read) << read.error().text;
  const repo::AudioUsageDates expected = {
      {"C:\\my files\\a.wav", 1700000000000}, {"/b.wav", -7}, {"/c.wav", 42}};
  EXPECT_EQ(*read, expected);

  // A TAB inside a path survives; a line break cannot be written as one line.
  auto dates = expected;
  dates["/tab\tin name.wav"] = 3;
  dates["/line\nbreak.wav"] = 4;
  // The save orders lines by path bytes, '/' before 'C'. It leaves out the path holding a line
  // break while still succeeding. Reading splits each line at its last TAB, so the TAB inside the
  // name comes back intact.
  ASSERT_TRUE(SaveAudioUsageDatesToFile(app, dates));
  EXPECT_EQ(readFileBytes(file("audio-usage-date.txt")),
            "/b.wav\t-7\n/c.wav\t42\n/tab\tin name.wav\t3\nC:\\my files\\a.wav\t1700000000000\n");
  dates.erase("/line\nbreak.wav");
  EXPECT_EQ(GetAudioUsageDatesFromFile(app), dates);
}

// One bad time fails the whole read, and the message quotes only the text, without file or line. A
// sign must be single and leading, spaces and fractions are refused, and 2^63 is out of int64
// range.
TEST_F(AudioUsageFile, ATimeThatIsNotAnIntegerFailsTheWholeRead) {
  const struct {
    const char* time;
    const char* error;
  } cases[] = {
      {"12a", R"(parsing "12a": invalid syntax)"},
      {"", R"(parsing "": invalid syntax)"},
      {"+-5", R"(parsing "+-5": invalid syntax)"},
      {" 5", R"(parsing " 5": invalid syntax)"},
      {"1.5", R"(parsing "1.5": invalid syntax)"},
      {"9223372036854775808", R"(parsing "9223372036854775808": value out of range)"},
  };
  for (const auto& c : cases) {
    put("audio-usage-date.txt", std::string("/a.wav\t1\n/b.wav\t") + c.time + "\n");
    auto read = GetAudioUsageDatesFromFile(app);
    ASSERT_FALSE(read) << c.time;
    EXPECT_EQ(read.error().text, c.error);
  }
  // An empty file is an empty map, not an error; a missing one gives the system's open error.
  put("audio-usage-date.txt", "");
  EXPECT_EQ(GetAudioUsageDatesFromFile(app), repo::AudioUsageDates{});
  fs::remove(file("audio-usage-date.txt"));
  auto missing = GetAudioUsageDatesFromFile(app);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text,
            "open " + file("audio-usage-date.txt") + ": No such file or directory");
}

}  // namespace
}  // namespace kelmiro::app
