// Bad input from outside, as an unlucky user or a local attacker sends it through the server:
// formats the program cannot process, numbers its parameters cannot hold, paths cut by a NUL or
// relative to the working folder, settings outside their table, file names that are not UTF-8,
// and durations, speeds and frames that overflow. Each is refused with a text naming the value,
// and the open file reads back unchanged afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/model/setting_records.h"
#include "support/page_client.h"
#include "support/server_fixture.h"
#include "support/test_support.h"
#include "support/wav_fixtures.h"

namespace kelmiro::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Bytes of a path as a JSON string carries them: a NUL is a character of its own.
std::string withNul(const std::string& before, const std::string& after) {
  // The NUL goes in as a one-character std::string, so it stays inside the result; joining through
  // a C string would end the text there. The tests below also use the server's text form for raw
  // name bytes, a NUL followed by two hex digits, so withNul("raw", "ff") builds that form.
  return before + std::string(1, '\0') + after;
}

// A query value: every byte outside the unreserved ASCII set as %XX.
std::string urlEncoded(const std::string& text) {
  // Only the high and low nibble of each byte index this table, so every escape is two upper-case
  // digits: the byte 0xFF becomes %FF and a NUL becomes %00.
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // The char is widened through unsigned char first because std::isalnum is undefined for
    // negative values, and where char is signed the bytes above 0x7F of UTF-8 or Latin-1 names
    // would be negative.
    const auto byte = static_cast<unsigned char>(c);
    // Slashes pass through unescaped so a whole path can be sent as the query value of /shell/fs;
    // every other byte, the NUL and the raw bytes of non-UTF-8 names included, is percent-encoded.
    if (std::isalnum(byte) || byte == '-' || byte == '_' || byte == '.' || byte == '/') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

// The real server with a page that closes every dialog with its default button, answers a save
// dialog with `saveAnswer` and remembers the message boxes; one stereo 16-bit file of 800 frames
// is open throughout and must read back unchanged after every refusal.
class BadInput : public ::testing::Test {
 protected:
  // The callback answers each dialog the server sends. A save dialog gets the path last set by
  // answerSaveDialogWith. A message box is recorded and then falls through, like every other
  // dialog, to its default button.
  BadInput()
      : page_(server.port(), server.token(), [this](const json& dialog) {
          // The lock guards boxes_ and saveAnswer_, which the test body also reads and sets
          // through takeBoxes and answerSaveDialogWith.
          std::lock_guard lock(mutex_);
          if (dialog.value("kind", "") == "saveFile") return std::optional(saveAnswer_);
          if (dialog.value("kind", "") == "messageBox")
            boxes_.push_back(dialog.value("message", ""));
          return std::optional<std::string>(dialog.value("defaultButton", ""));
        }) {
    // Left rises by 40 a frame from -16000 and right falls from 16000, reaching 15960 and -15960
    // at frame 799. Every value fits int16, and a swapped or shifted channel would not match.
    for (int i = 0; i < kFrames; ++i) {
      referenceSamples.push_back(static_cast<int16_t>(i * 40 - 16000));
      referenceSamples.push_back(static_cast<int16_t>(16000 - i * 40));
    }
    // 8 kHz and two channels, so the 1600 interleaved values make 800 frames.
    reference = writePcm16(server.dir().file("reference.wav"), referenceSamples, 8000, 2);
    // A byte copy of the file on disk, so a write-back to the reference shows in
    // expectReferenceUnchanged, not only a change in memory.
    referenceBytes = readFileBytes(reference);
    EXPECT_EQ(server.call("AddAnalysis", json::array({reference})).status, 200);
  }

  // Every frame of a file, interleaved, as its playback blob gives them.
  std::vector<int16_t> samplesNow(const std::string& key) {
    // Argument 4 is the speed, here 1, and the range from 0 to 1e6 reaches past the end of the 800
    // frames. An error reply carries no string id; the empty result then fails the caller's
    // comparison instead of throwing here.
    const auto id = server.call("UpdateBlob", json::array({key, 0, 1e6, 1}));
    if (!id.json.is_string()) return {};
    return samplesOf(server.get("/blob/" + id.json.get<std::string>()).body);
  }

  // Checks the three places a refusal could have reached: the frame count the server reports, the
  // samples it holds as playback gives them, and the bytes on disk. `after` names the step in the
  // failure message.
  void expectReferenceUnchanged(const std::string& after) {
    EXPECT_EQ(server.call("GetNumOfFrames", json::array({reference})).json, kFrames) << after;
    EXPECT_EQ(samplesNow(reference), referenceSamples) << after;
    EXPECT_EQ(readFileBytes(reference), referenceBytes) << after;
  }

  // A bound call that must be refused with exactly `error`.
  void expectRefused(const std::string& op, const json& args, const std::string& error) {
    // Bound calls report a refusal as status 400 with a JSON body whose "error" text, value
    // included, must match exactly; a reply without that key compares as the empty string.
    const auto reply = server.call(op, args);
    EXPECT_EQ(reply.status, 400) << op << " " << args.dump();
    EXPECT_EQ(reply.json.value("error", ""), error) << op << " " << args.dump();
  }

  void answerSaveDialogWith(const std::string& path) {
    std::lock_guard lock(mutex_);
    // The callback reads this when a save dialog arrives, so it answers every later save dialog
    // until it is set again.
    saveAnswer_ = path;
  }

  std::vector<std::string> takeBoxes() {
    std::lock_guard lock(mutex_);
    // std::exchange leaves the list empty, so each call returns only the boxes shown since the
    // previous one; a test calls it to drop old boxes before a step it checks.
    return std::exchange(boxes_, {});
  }

  static constexpr int kFrames = 800;
  ServerFixture server;
  std::string reference;
  std::string referenceBytes;
  std::vector<int16_t> referenceSamples;

 private:
  std::mutex mutex_;
  std::vector<std::string> boxes_;
  std::string saveAnswer_;
  // Members are built in declaration order, so page_, declared last, is built after server, whose
  // port and token it takes, and after the mutex and lists its callback touches; it is also
  // destroyed first.
  PageClient page_;
};

TEST_F(BadInput, OpeningRefusesRatesAndLayoutsItCannotProcess) {
  using Ext = FmtSpec::Extension;
  // Each case is a header the server must refuse to open, with its exact error and the single
  // message box the user sees. The float cases use audio format 3 directly or an extensible header
  // (0xFFFE) declaring 24 valid bits, the value the expected error names.
  const struct {
    const char* what;
    FmtSpec fmt;
    std::string error;
    std::string box;
  } cases[] = {
      {"rate of 2^32 - 1",
       {.sampleRate = 4294967295u},
       "error: invalid value: sampling rate 4294967295;",
       "サンプリング周波数 4294967295 Hz はサポート対象外です。"},
      {"rate 0",
       {.sampleRate = 0},
       "error: invalid value: sampling rate 0;",
       "サンプリング周波数 0 Hz はサポート対象外です。"},
      {"rate below the lowest",
       {.sampleRate = 999},
       "error: invalid value: sampling rate 999;",
       "サンプリング周波数 999 Hz はサポート対象外です。"},
      {"rate above the highest",
       {.sampleRate = 384001},
       "error: invalid value: sampling rate 384001;",
       "サンプリング周波数 384001 Hz はサポート対象外です。"},
      {"3 channels",
       {.channels = 3},
       "error: invalid value: channels 3;",
       "サラウンドサウンドはサポート対象外です。"},
      {"no channel",
       {.channels = 0, .blockAlign = 2},
       "error: invalid value: channels 0;",
       "チャンネルのない音源はサポート対象外です。"},
      {"12-bit",
       {.bitsPerSample = 12},
       "error: invalid value: bits per sample 12;",
       "12 bit はサポート対象外です。"},
      {"64-bit float",
       {.audioFormat = 3, .bitsPerSample = 64},
       "error: invalid value: bits per sample 64;",
       "64 bit はサポート対象外です。"},
      {"16-bit float",
       {.audioFormat = 3, .bitsPerSample = 16},
       "error: invalid value: float samples; bits per sample 16; valid bits 16;",
       "16 bit の浮動小数点数はサポート対象外です。"},
      {"float of 24 valid bits",
       {.audioFormat = 0xFFFE, .bitsPerSample = 32, .extension = Ext{24, 4, 3}},
       "error: invalid value: float samples; bits per sample 32; valid bits 24;",
       "24 bit の浮動小数点数はサポート対象外です。"},
  };
  // Numbers the files so each refused header is written to a path of its own.
  int n = 0;
  for (const auto& c : cases) {
    const std::string path = server.dir().file("refused" + std::to_string(n++) + ".wav");
    // 48 zero bytes of sample data follow the header, so the refusal comes from the format alone.
    writeFileBytes(path, wavFile(c.fmt, std::string(48, '\0')));
    expectRefused("AddAnalysis", json::array({path}), c.error);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{c.box}) << c.what;
    // A refused file leaves no entry behind: its frame count is asked for and no audio is found.
    expectRefused("GetNumOfFrames", json::array({path}), "error: audio does not exist");
  }
  expectReferenceUnchanged("the refused formats");

  // The limits themselves open.
  for (const uint32_t rate : {1000u, 384000u}) {
    const std::string path = server.dir().file("edge" + std::to_string(rate) + ".wav");
    // 20 zero bytes at the default spec open as 10 frames, so its blocks are 2 bytes wide. Both
    // boundary rates must open, while 999 and 384001 above are refused.
    writeFileBytes(path, wavFile({.sampleRate = rate}, std::string(20, '\0')));
    const auto opened = server.call("AddAnalysis", json::array({path}));
    ASSERT_EQ(opened.status, 200) << opened.body;
    // The reply describes the opened format; its SampleRate must equal the header's value.
    EXPECT_EQ(opened.json["SampleRate"], rate);
    EXPECT_EQ(server.call("GetNumOfFrames", json::array({path})).json, 10);
  }
}

TEST_F(BadInput, NumbersMustFitTheirParameterExactly) {
  // Positions in these messages count from 1, the file key being argument 1. Frame arguments are
  // checked against int64, and the trailing -1 of these calls against int32.
  const std::string int32Range = "expected an integer from -2147483648 to 2147483647;";
  const std::string int64Range =
      "expected an integer from -9223372036854775808 to 9223372036854775807;";
  // Each case breaks one argument: a fraction, a value one past INT64_MAX, a double beyond the
  // int64 range, or a bool or string where a number is due. The value is echoed in its JSON form,
  // so 2^63 prints as 9223372036854775808 and -1e19 as -1e+19.
  const struct {
    const char* op;
    json args;
    std::string error;
  } cases[] = {
      {"Cut",
       {reference, 0, 10, INT64_MAX},
       "error: invalid value: argument 4 9223372036854775807; " + int32Range},
      {"Cut", {reference, 1.5, 10, -1}, "error: invalid value: argument 2 1.5; " + int64Range},
      {"Cut",
       {reference, 0, uint64_t{1} << 63, -1},
       "error: invalid value: argument 3 9223372036854775808; " + int64Range},
      {"Delete",
       {reference, 0, -1e19, -1},
       "error: invalid value: argument 3 -1e+19; " + int64Range},
      {"Reverse", {reference, 0, 10, true}, "error: invalid value: argument 4 true; " + int32Range},
      {"Silence",
       {reference, "0", 10, -1},
       "error: invalid value: argument 2 \"0\"; " + int64Range},
      {"UpdateBlob",
       {reference, 0, 1, "2"},
       "error: invalid value: argument 4 \"2\"; expected a number;"},
      {"UpdateBlob",
       {reference, false, 1, 1},
       "error: invalid value: argument 2 false; expected a number;"},
      {"AddEmptyAudio",
       {16, -1, 2},
       "error: invalid value: argument 2 -1; expected an integer from 0 to 4294967295;"},
      {"AddEmptyAudio",
       {16, 11025, 65536},
       "error: invalid value: argument 3 65536; expected an integer from 0 to 65535;"},
      {"CalcZeroCross",
       {reference, 5.5, -1, true},
       "error: invalid value: argument 2 5.5; " + int64Range},
      {"Normalize",
       {reference, 0, 10, 90, 2147483648LL},
       "error: invalid value: argument 5 2147483648; " + int32Range},
      {"SaveAudioUsageDatesToFile",
       {{{"/a.wav", 1.5}}},
       "error: invalid value: argument 1 key /a.wav 1.5; " + int64Range},
      {"WriteMarkFile",
       {json::array({{{"frame", 1.5}}}), json::array(), reference, server.dir().file("m.xk3")},
       "error: invalid value: frame 1.5; " + int64Range},
      {"ReadMarkFile",
       {reference, server.dir().file("m.txt"), json::array({{{"colorID", 1e300}}})},
       "error: invalid value: colorID 1e+300; " + int64Range},
  };
  // Every case is refused before it changes anything, as the check after the loop requires.
  for (const auto& c : cases) expectRefused(c.op, c.args, c.error);
  expectReferenceUnchanged("the narrowing arguments");
  // WriteMarkFile was refused on its frame value, so its target file was never created.
  EXPECT_FALSE(fs::exists(server.dir().file("m.xk3")));

  // A whole number written as a float is still that number.
  const auto whole = server.call("Reverse", json::array({reference, 0.0, 2e0, -1}));
  EXPECT_EQ(whole.status, 200) << whole.body;
}

TEST_F(BadInput, NewFilesTakeOnlyWhatTheNewFileDialogOffers) {
  // Each row holds bits, sampling rate and channel count for AddEmptyAudio; the error lists all
  // three, whichever of them is wrong.
  const struct {
    int bits;
    int64_t rate;
    int channels;
  } refused[] = {{16, 11025, 3}, {16, 11025, 0}, {24, 11025, 2},  {12, 11025, 2},
                 {16, 12345, 1}, {16, 0, 1},     {16, 192000, 2}, {0, 8000, 1}};
  for (const auto& c : refused) {
    expectRefused("AddEmptyAudio", json::array({c.bits, c.rate, c.channels}),
                  "error: invalid value: bits " + std::to_string(c.bits) + "; sampling rate " +
                      std::to_string(c.rate) + "; channels " + std::to_string(c.channels) + ";");
  }
  // Nothing was registered: the first name is still free.
  const auto mono = server.call("AddEmptyAudio", json::array({16, 11025, 1}));
  // Untitled files are numbered upwards, so getting the number 1 for the first accepted call shows
  // that none of the eight refusals took a number.
  ASSERT_EQ(mono.json, "無題1");
  // 8-bit at 96000 Hz and 32-bit at 8000 Hz in stereo are accepted, while 24-bit and 192000 Hz
  // above are refused.
  EXPECT_EQ(server.call("AddEmptyAudio", json::array({8, 96000, 2})).json, "無題2");
  EXPECT_EQ(server.call("AddEmptyAudio", json::array({32, 8000, 2})).json, "無題3");

  // What the dialog makes can be saved and opened again.
  ASSERT_EQ(
      server.call("GenerateSignal", json::array({"無題1", 0, 0, 100, 80, 1000, "sin", -1})).status,
      200);
  // The new mono file, now holding the 100 ms sine, is saved under a new path.
  const std::string saved = server.dir().file("new-mono.wav");
  ASSERT_EQ(server.call("CreateWavAsOtherFile", json::array({"無題1", saved})).status, 200);
  // Releasing the copy's entry makes the next AddAnalysis read it back from disk rather than find
  // it already open.
  ASSERT_EQ(server.call("ReleaseAudioData", json::array({saved})).status, 200);
  const auto reopened = server.call("AddAnalysis", json::array({saved}));
  ASSERT_EQ(reopened.status, 200) << reopened.body;
  EXPECT_EQ(reopened.json["NumChannels"], 1);
  // 100 ms at 11025 Hz is 1102.5 frames; the file read back holds 1103.
  EXPECT_EQ(server.call("GetNumOfFrames", json::array({saved})).json, 1103);
  expectReferenceUnchanged("the new files");
}

TEST_F(BadInput, TheWaveformRouteReadsItsBodyStrictly) {
  // A body the route accepts; each case below changes or removes one key of it.
  const json good = {{"path", reference}, {"startPx", 0},  {"endPx", 100},
                     {"totalWidth", 800}, {"height", 101}, {"isLeft", true}};
  // The valid body succeeds first, so each later failure comes from the one key a case changes.
  ASSERT_EQ(server.post("/waveform", good.dump()).status, 200);
  const std::string int64Range =
      "expected an integer from -9223372036854775808 to 9223372036854775807;";
  const struct {
    const char* key;
    std::optional<json> value;  // none: the key is left out
    std::string error;
  } cases[] = {
      {"startPx", 1.5, "error: invalid value: startPx 1.5; " + int64Range},
      {"endPx", uint64_t{1} << 63,
       "error: invalid value: endPx 9223372036854775808; " + int64Range},
      {"totalWidth", "800", "error: invalid value: totalWidth \"800\"; " + int64Range},
      {"height", std::nullopt, "error: invalid request: key height is missing"},
      {"startPx", std::nullopt, "error: invalid request: key startPx is missing"},
      {"isLeft", 1, "error: invalid value: isLeft 1; expected a bool;"},
      {"path", 5, "error: invalid value: path 5; expected a string;"},
  };
  // Copies the good body and either sets the case's value or erases the key when the case gives
  // none.
  for (const auto& c : cases) {
    json body = good;
    if (c.value) {
      body[c.key] = *c.value;
    } else {
      body.erase(c.key);
    }
    const auto reply = server.post("/waveform", body.dump());
    // The waveform route answers a bad body with status 500, where bound calls use 400.
    EXPECT_EQ(reply.status, 500) << body.dump();
    EXPECT_EQ(reply.json.value("error", ""), c.error) << body.dump();
  }
  // A JSON array is valid JSON but not an object, and is refused for that.
  const auto notObject = server.post("/waveform", "[1]");
  EXPECT_EQ(notObject.status, 500);
  EXPECT_EQ(notObject.json.value("error", ""), "error: invalid request: not a JSON object");
  expectReferenceUnchanged("the waveform requests");
}

TEST_F(BadInput, PathsCutByANulOrRelativeToTheWorkingFolderAreRefused) {
  const std::string dir = server.dir().path().string();
  // secret.bin holds a valid WAVE file, so a path cut at its NUL would name a file that opens; the
  // checks after the loop confirm it was not registered.
  writeFileBytes(server.dir().file("secret.bin"), wavFile({}, std::string(20, '\1')));
  // A new untitled file's key has no folder, so saving it in place counts as a relative path.
  const std::string untitled = server.call("AddEmptyAudio", json::array({16, 11025, 2})).json;
  ASSERT_EQ(
      server.call("GenerateSignal", json::array({untitled, 0, 0, 10, 80, 1000, "sin", 0})).status,
      200);
  const json f0 = app::defaultSetting<app::FZeroSetting>();
  const json formant = app::defaultSetting<app::FormantSetting>();
  // The expected error shows the first NUL of the path as the two characters backslash and zero.
  auto nul = [](const std::string& path) {
    std::string shown = path;
    shown.replace(shown.find('\0'), 1, "\\0");
    return "error: invalid value: path " + shown + "; a NUL character;";
  };
  auto relative = [](const std::string& path) {
    return "error: invalid value: path " + path + "; not an absolute path;";
  };
  // The text after the NUL ends in .wav, while the part before it names secret.bin.
  const std::string secret = withNul(dir + "/secret.bin", ".wav");
  // The reference path with a trailing NUL and nothing after it.
  const std::string intoReference = withNul(reference, "");
  // SaveWavRange reports its folder with a slash appended, and a bad file name as folder, slash
  // and name. A NUL followed by two hex digits is read as an escaped byte: 00 is refused as a NUL,
  // and an escape of a byte that needs none is refused on its own.
  const struct {
    const char* op;
    json args;
    std::string error;
  } cases[] = {
      {"AddAnalysis", {secret}, nul(secret)},
      {"AddAnalysis", {"reference.wav"}, relative("reference.wav")},
      {"AddAnalysis", {withNul(dir + "/x", "zz.wav")}, nul(withNul(dir + "/x", "zz.wav"))},
      {"AddAnalysis",
       {withNul(dir + "/", "41.wav")},
       "error: invalid value: path " + dir + "/\\041.wav; an escaped byte that needs no escape;"},
      {"AddAnalysis", {withNul(dir + "/", "00.wav")}, nul(withNul(dir + "/", "00.wav"))},
      {"SaveWav", {untitled}, relative(untitled)},
      {"CreateWavAsOtherFile", {reference, "copy.wav"}, relative("copy.wav")},
      {"CreateWavAsOtherFile",
       {reference, withNul(reference, ".wav")},
       nul(withNul(reference, ".wav"))},
      {"SaveWavRange", {reference, intoReference, "a.wav", 0, 10}, nul(intoReference + "/")},
      {"SaveWavRange", {reference, "out", "a.wav", 0, 10}, relative("out/")},
      {"SaveWavRange",
       {reference, dir, withNul("a", ".wav"), 0, 10},
       nul(dir + "/" + withNul("a", ".wav"))},
      {"ReadMarkFile", {reference, "marks.txt", json::array()}, relative("marks.txt")},
      {"WriteMarkFile",
       {json::array(), json::array(), reference, "marks.xk3"},
       relative("marks.xk3")},
      {"WriteMarkFile",
       {json::array(), json::array(), reference, intoReference},
       nul(intoReference)},
      {"ExportFZeroFile", {reference, "f0.txt", f0, -1}, relative("f0.txt")},
      {"ImportFZeroFile", {reference, "f0.txt", -1}, relative("f0.txt")},
      {"ExportFormantFile", {reference, "formant.txt", formant, -1}, relative("formant.txt")},
      {"ImportFormantFile",
       {reference, withNul(reference, ".txt"), -1},
       nul(withNul(reference, ".txt"))},
      {"GetRecordableDuration", {"work", reference}, relative("work")},
      {"StartRecording", {reference, "work", 10}, relative("work")},
  };
  for (const auto& c : cases) expectRefused(c.op, c.args, c.error);
  // None of these refusals opens a message box.
  EXPECT_EQ(takeBoxes(), std::vector<std::string>{});

  // The file listing route checks its path the same way and answers 400.
  const auto relativeListing = server.get("/shell/fs?path=home");
  EXPECT_EQ(relativeListing.status, 400);
  EXPECT_EQ(relativeListing.json.value("error", ""), relative("home"));
  // The NUL travels as %00 in the query.
  const auto cutListing = server.get("/shell/fs?path=" + urlEncoded(withNul(dir, "")));
  EXPECT_EQ(cutListing.status, 400);
  EXPECT_EQ(cutListing.json.value("error", ""), nul(withNul(dir, "")));

  expectReferenceUnchanged("the refused paths");
  // The cut path was not registered under its own text either.
  EXPECT_EQ(server.call("GetNumOfFrames", json::array({secret})).json.value("error", ""),
            "error: audio does not exist");
  // None of the relative names reached the working folder of the test process.
  for (const char* name : {"reference.wav", "copy.wav", "out", "marks.xk3", "f0.txt", "formant.txt",
                           "work", untitled.c_str()}) {
    EXPECT_FALSE(fs::exists(fs::current_path() / name)) << name;
  }
}

TEST_F(BadInput, SettingsOutsideTheirTableAreNotSaved) {
  // Narrow and wide spectrogram settings share one save operation.
  const std::map<std::string, std::string> saveOf = {
      {"general", "SaveGeneralSettingToFile"},
      {"narrowSpectrogram", "SaveSpectrogramSettingToFile"},
      {"wideSpectrogram", "SaveSpectrogramSettingToFile"},
      {"power", "SavePowerSettingToFile"},
      {"fzero", "SaveFZeroSettingToFile"},
      {"formant", "SaveFormantSettingToFile"},
      {"stsAnalysis", "SaveSTSAnalysisSettingToFile"},
      {"stsView", "SaveSTSViewSettingToFile"},
      {"segment", "SaveSegmentSettingToFile"},
  };
  // Every kind's defaults lie inside its own table, so they save.
  std::map<std::string, json> defaults;
  std::map<std::string, std::string> files;
  // The table gives each kind a name, a file and fields with key and default; a record of all
  // defaults is built from it per kind.
  const json table = server.call("GetSettingTable").json;
  for (const auto& kind : table) {
    json record = json::object();
    for (const auto& field : kind["fields"])
      record[field["key"].get<std::string>()] = field["default"];
    const std::string name = kind["name"];
    defaults[name] = record;
    // Where each kind's settings file lands under the test folder; saving the defaults first makes
    // the file exist for the byte comparison below.
    files[name] = server.dir().file("config/Norvane/kelmiro-9/20231120/settings/" +
                                    kind["file"].get<std::string>());
    const auto saved = server.call(saveOf.at(name), json::array({record}));
    ASSERT_EQ(saved.status, 200) << name << ": " << saved.body;
  }
  // saveOf.at throws for a kind the map lacks, so every table kind has a save operation; equal
  // sizes then show the table covers all nine.
  ASSERT_EQ(defaults.size(), saveOf.size());

  // Window names in the order the error texts list them.
  const std::string windows = "HAMMING, HANNING, BLACKMAN, BARTLETT, SINC, RECTANGULAR";
  // Each case breaks one field of a kind's defaults: a value outside its range, a number outside
  // its list of choices, an unknown window name, or a huge value such as 1e308.
  const struct {
    const char* kind;
    const char* key;
    json value;
    std::string error;
  } cases[] = {
      {"narrowSpectrogram", "fftPoints", 3,
       "error: invalid value: fftPoints 3; expected one of 512, 1024, 2048, 4096;"},
      {"narrowSpectrogram", "windowWidthMSec", 1e308,
       "error: invalid value: windowWidthMSec 1e+308; expected 1 to 1000;"},
      {"narrowSpectrogram", "windowName", "KAISER",
       "error: invalid value: windowName KAISER; expected one of " + windows + ";"},
      {"wideSpectrogram", "maxHz", 0, "error: invalid value: maxHz 0; expected 1 to 48000;"},
      {"wideSpectrogram", "colorType", 3,
       "error: invalid value: colorType 3; expected one of 0, 1, 2;"},
      {"wideSpectrogram", "shiftMSec", 0.05,
       "error: invalid value: shiftMSec 0.05; expected 0.1 to 1000;"},
      {"power", "maxDecibel", -1, "error: invalid value: maxDecibel -1; expected 1 to 200;"},
      {"fzero", "anaMinHz", 5, "error: invalid value: anaMinHz 5; expected 10 to 2000;"},
      {"fzero", "backgoundSPCType", 2,
       "error: invalid value: backgoundSPCType 2; expected one of -1, 0, 1;"},
      {"formant", "order", 33, "error: invalid value: order 33; expected 4 to 32;"},
      {"formant", "dispNumOfFormant", 0,
       "error: invalid value: dispNumOfFormant 0; expected 1 to 7;"},
      {"stsAnalysis", "fftPoints", 16384,
       "error: invalid value: fftPoints 16384; expected one of 512, 1024, 2048, 4096, 8192;"},
      {"stsAnalysis", "quefrencyWidthMSec", -1,
       "error: invalid value: quefrencyWidthMSec -1; expected 0.1 to 50;"},
      {"stsView", "dispMaxDb", 1e300,
       "error: invalid value: dispMaxDb 1e+300; expected -200 to 200;"},
      {"segment", "spanMSec", 0, "error: invalid value: spanMSec 0; expected 1 to 1000;"},
      {"general", "arrowKeyShiftMSec", 1001,
       "error: invalid value: arrowKeyShiftMSec 1001; expected 1 to 1000;"},
  };
  for (const auto& c : cases) {
    // The file's bytes before the refused save, compared after it.
    const std::string before = readFileBytes(files.at(c.kind));
    json record = defaults.at(c.kind);
    record[c.key] = c.value;
    expectRefused(saveOf.at(c.kind), json::array({record}), c.error);
    EXPECT_EQ(readFileBytes(files.at(c.kind)), before) << c.kind << "." << c.key;
  }
  // The banded colour map is drawn though the dialog does not offer it.
  json banded = defaults.at("wideSpectrogram");
  // The value 2 lies inside the table's choices 0, 1 and 2, so this save succeeds.
  banded["colorType"] = 2;
  EXPECT_EQ(server.call("SaveSpectrogramSettingToFile", json::array({banded})).status, 200);
  expectReferenceUnchanged("the settings");
}

TEST_F(BadInput, NamesThatAreNotUtf8ListAndOpenAsTheyAre) {
  // A folder in Latin-1 with a Latin-1 file in it, and a file named in UTF-8 beside it.
  const fs::path folder = server.dir().path() / "raw\xff\xfe";
  fs::create_directories(folder);
  writePcm16((folder / "caf\xe9.wav").string(), std::vector<int16_t>{1, 2, 3, 4, 5}, 8000);
  writePcm16(server.dir().file("日本語.wav"), std::vector<int16_t>{7, 8, 9}, 8000);

  const std::string dirText = server.dir().path().string();
  // The listing's query is the test folder, percent-encoded.
  const auto top = server.get("/shell/fs?path=" + urlEncoded(dirText));
  ASSERT_EQ(top.status, 200) << top.body;
  std::vector<std::string> names;
  for (const auto& entry : top.json["entries"]) names.push_back(entry["name"]);
  // Each byte that is not UTF-8 appears in the listing as a NUL followed by two lowercase hex
  // digits.
  const std::string folderName = withNul("raw", "ff") + withNul("", "fe");
  EXPECT_NE(std::find(names.begin(), names.end(), folderName), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "日本語.wav"), names.end());

  // The folder path in that text form; sending it back must list the raw folder.
  const std::string folderText = dirText + "/" + folderName;
  const auto inner = server.get("/shell/fs?path=" + urlEncoded(folderText));
  ASSERT_EQ(inner.status, 200) << inner.body;
  // path and parent come back in the same text form they were sent in.
  EXPECT_EQ(inner.json["path"], folderText);
  EXPECT_EQ(inner.json["parent"], dirText);
  ASSERT_EQ(inner.json["entries"].size(), 1u);
  const std::string fileName = inner.json["entries"][0]["name"];
  EXPECT_EQ(fileName, withNul("caf", "e9.wav"));

  // Both open under the path the listing gives, and read back their own samples.
  const std::string latin = folderText + "/" + fileName;
  ASSERT_EQ(server.call("AddAnalysis", json::array({latin})).status, 200);
  EXPECT_EQ(samplesNow(latin), (std::vector<int16_t>{1, 2, 3, 4, 5}));
  const std::string japanese = dirText + "/日本語.wav";
  ASSERT_EQ(server.call("AddAnalysis", json::array({japanese})).status, 200);
  EXPECT_EQ(samplesNow(japanese), (std::vector<int16_t>{7, 8, 9}));

  // A save under such a name writes those very bytes.
  const std::string copy = folderText + "/" + withNul("copy", "ff.wav");
  ASSERT_EQ(server.call("CreateWavAsOtherFile", json::array({latin, copy})).status, 200);
  EXPECT_EQ(readFileBytes((folder / "copy\xff.wav").string()),
            readFileBytes((folder / "caf\xe9.wav").string()));

  // Choosing that name again in a save dialog asks before it is overwritten.
  takeBoxes();
  answerSaveDialogWith(copy);
  const auto chosen = server.call("ShowSavePathDialog", json::array({folderText, "", "", ".wav"}));
  // The page answers the overwrite question with its default button, and the chosen path comes
  // back in its text form unchanged.
  EXPECT_EQ(chosen.json, copy);
  EXPECT_EQ(takeBoxes(),
            std::vector<std::string>{copy + " はすでに存在しています。\n上書きして保存しますか？"});
  // Here the NUL is followed by ".w", not two hex digits, so the answered path is refused as
  // holding a NUL.
  answerSaveDialogWith(withNul(dirText + "/cut", ".wav"));
  expectRefused("ShowSavePathDialog", json::array({dirText, "", "", ".wav"}),
                "error: invalid value: path " + dirText + "/cut\\0.wav; a NUL character;");

  // A file dropped under such a name comes back in the same text form, and opens.
  const auto dropped =
      server.post("/shell/drop?name=drop%FF.wav", readFileBytes((folder / "caf\xe9.wav").string()),
                  "application/octet-stream");
  ASSERT_EQ(dropped.status, 200) << dropped.body;
  const std::string droppedPath = dropped.json["path"];
  // The server stores the dropped file and returns its path with byte 0xFF in the same text form.
  EXPECT_TRUE(droppedPath.ends_with(withNul("/drop", "ff.wav"))) << droppedPath;
  ASSERT_EQ(server.call("AddAnalysis", json::array({droppedPath})).status, 200);
  EXPECT_EQ(samplesNow(droppedPath), (std::vector<int16_t>{1, 2, 3, 4, 5}));
  expectReferenceUnchanged("the raw names");
}

TEST_F(BadInput, DurationsSpeedsAndFramesOutOfRangeAreNamed) {
  // The calculator over the 800-frame reference is set up first, so /sts requests reach the frame
  // check.
  ASSERT_EQ(
      server
          .call("InitSTSCalculator",
                json::array({reference, 400, 200, app::defaultSetting<app::STSAnalysisSetting>(),
                             app::defaultSetting<app::STSViewSetting>(), -1}))
          .status,
      200);
  // Negative frames are refused by value, INT64_MAX parses but lies outside the file, and 2^63
  // does not parse as an int64 at all.
  const struct {
    const char* frame;
    std::string error;
  } frames[] = {
      {"-9223372036854775808", "error: invalid value: frame -9223372036854775808;"},
      {"-1", "error: invalid value: frame -1;"},
      {"9223372036854775807", "error: out of bounds access"},
      {"9223372036854775808",
       "error: invalid value: frame 9223372036854775808; not a decimal integer"},
  };
  for (const auto& c : frames) {
    const auto reply = server.get(std::string("/sts/") + c.frame);
    EXPECT_EQ(reply.status, 500) << c.frame;
    EXPECT_EQ(reply.json.value("error", ""), c.error) << c.frame;
  }
  // Frame 800, equal to the frame count, is still answered.
  EXPECT_EQ(server.get("/sts/800").status, 200);

  // Analysis settings come with each call, not only from the files.
  auto with = [](auto setting, const char* key, const json& value) {
    json out = setting;
    out[key] = value;
    return out;
  };
  const auto spectrogram = app::defaultSpectrogramSetting(true);
  const auto sts = app::defaultSetting<app::STSAnalysisSetting>();
  const auto stsView = app::defaultSetting<app::STSViewSetting>();
  const auto power = app::defaultSetting<app::PowerSetting>();
  const auto formant = app::defaultSetting<app::FormantSetting>();
  // These values pass the type checks but give a size, range, duration or rate that cannot be
  // computed, and each error names the value. Speed 5e-324, the smallest positive double, would
  // stretch 800 frames into a blob above the size the message states.
  const struct {
    const char* op;
    json args;
    std::string error;
  } cases[] = {
      {"GetSpectrogram",
       {reference, 0, 100, 100, with(spectrogram, "fftPoints", 1 << 30), -1},
       "error: invalid value: fftPoints 1073741824;"},
      {"GetSpectrogram",
       {reference, 0, 100, 100, with(spectrogram, "maxHz", int64_t{1} << 62), -1},
       "error: invalid value: minHz 0; maxHz 4611686018427387904;"},
      {"InitSTSCalculator",
       {reference, 400, 200, with(sts, "fftPoints", 1 << 30), stsView, -1},
       "error: invalid value: fftPoints 1073741824;"},
      {"InitSTSCalculator",
       {reference, 400, 200, with(sts, "windowWidthMSec", 1e308), stsView, -1},
       "error: invalid value: windowWidthMSec 1e+308;"},
      {"GetFormants",
       {reference, 0, 100, 100, 50, with(formant, "windowWidthMSec", 1e308), -1},
       "error: invalid value: windowWidthMSec 1e+308;"},
      {"GetPowers",
       {reference, 0, 100, 100, 50, with(power, "windowWidthMSec", 1e8), -1},
       "error: invalid value: windowWidthMSec 1e+08;"},
      {"GenerateSignal",
       {reference, 0, 0, 1e308, 80, 1000, "sin", -1},
       "error: invalid value: duration 1e+308 msec;"},
      {"GenerateSignal",
       {reference, 0, 10, 1e12, 80, 1000, "noise", 0},
       "error: invalid value: duration 1e+12 msec;"},
      {"UpdateBlob",
       {reference, 0, 0.1, 5e-324},
       "error: invalid value: speed 5e-324; frames 800; a blob of more than 2147483655 bytes;"},
      {"ConvertSamplingRate",
       {reference, 4294967295u, 0.9, 3, 60},
       "error: invalid value: sampling rate 4294967295;"},
      {"ConvertSamplingRate",
       {reference, 1000000, 0.9, 3, 60},
       "error: invalid value: sampling rate 1000000;"},
  };
  for (const auto& c : cases) expectRefused(c.op, c.args, c.error);
  expectReferenceUnchanged("the out-of-range values");

  // More formants asked for than a frame holds draw the ones it has; each column (here of two
  // frames) once cleared room for every one asked for.
  const auto allFormants = server.call(
      "GetFormants",
      json::array({reference, 0, 10, 10, 50, with(formant, "dispNumOfFormant", 7), -1}));
  ASSERT_EQ(allFormants.status, 200) << allFormants.body;
  // Asking for 2^40 formants gives the very same reply as asking for 7.
  EXPECT_EQ(server
                .call("GetFormants",
                      json::array({reference, 0, 10, 10, 50,
                                   with(formant, "dispNumOfFormant", int64_t{1} << 40), -1}))
                .json,
            allFormants.json);

  // A time range reaching 1e308 s covers every frame from its start on; it once overflowed
  // into a range of no frame at all.
  const json f0 = app::defaultSetting<app::FZeroSetting>();
  std::string lines;
  // Ten CRLF-ended lines with times 0 to 90, a value of 200.000 and voicing 1.
  for (int i = 0; i < 10; ++i) lines += std::to_string(i * 10) + "\t200.000\t1\r\n";
  writeFileBytes(server.dir().file("f0.txt"), lines);
  ASSERT_EQ(
      server.call("ImportFZeroFile", json::array({reference, server.dir().file("f0.txt"), -1}))
          .status,
      200);
  // Sets voicing type 0 over a range whose third argument is 1e308.
  ASSERT_EQ(server.call("UpdateFZeroUVType", json::array({reference, 0, 1e308, 0, f0, -1})).status,
            200);
  ASSERT_EQ(
      server.call("ExportFZeroFile", json::array({reference, server.dir().file("out.txt"), f0, -1}))
          .status,
      200);
  std::string expected;
  for (int i = 0; i < 10; ++i) {
    // The first two lines keep voicing 1 and every later line, up to the last, becomes 0, so the
    // huge range reached the end of the contour.
    expected += std::to_string(i * 10) + "\t200.000\t" + (i < 2 ? "1" : "0") + "\r\n";
  }
  EXPECT_EQ(readFileBytes(server.dir().file("out.txt")), expected);
}

}  // namespace
}  // namespace kelmiro::testing
