// F0 and formant text files through the server: exact layouts, round trips, two-channel F0
// files, and the import errors with what they leave in the caches.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/model/setting_records.h"
#include "support/analysis_settings.h"
#include "support/server_fixture.h"
#include "support/wav_fixtures.h"

namespace kelmiro::testing {
namespace {

using nlohmann::json;

// One second at 16 kHz: silence, then 200 Hz from 0.5 s on.
std::string halfTone(const std::string& path) {
  // Drives the F0 and formant text-file export and import calls through the server. It checks the
  // files byte for byte and the per-channel caches the imports fill. Small WAV builders write test
  // audio into the fixture directory. Helpers split files on CRLF, copy a channel's F0 or formant
  // cache under its mutex, and read the error text of a 400 reply. Imports return the frame shift
  // in milliseconds. Failures in the header or a time column leave the cache untouched, while a
  // failure later in a data line leaves the lines read so far.
  std::vector<double> samples(16000, 0.0);
  // Samples from 8000 on fill the second half. sin(2πi/80) repeats every 80 samples, so 16000 / 80
  // = 200 Hz, at an amplitude of 16000, inside the 16-bit range.
  for (int i = 8000; i < 16000; ++i) {
    samples[static_cast<size_t>(i)] = std::round(16000 * std::sin(2 * std::numbers::pi * i / 80));
  }
  return writePcm16(path, samples, 16000);
}

// All samples are zero and 16-bit, 2 bytes per sample per channel; for example, 800 stereo frames
// are 3200 bytes.
std::string silence(const std::string& path, uint32_t rate, int frames, uint16_t channels = 1) {
  writeFileBytes(path, wavFile({.channels = channels, .sampleRate = rate},
                               std::string(static_cast<size_t>(frames * channels * 2), '\0')));
  return path;
}

// Splits on CRLF only: a trailing piece without CRLF is dropped, and a lone LF stays inside a
// line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) break;
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

class TrackFiles : public ::testing::Test {
 protected:
  ServerFixture server;

  // Writes the content into the fixture's directory and returns the path; reusing a name
  // overwrites the earlier file.
  std::string text(const std::string& name, const std::string& content) {
    writeFileBytes(server.dir().file(name), content);
    return server.dir().file(name);
  }
  // getAnalysis is dereferenced at once, so the path must already be open.
  app::ChannelData& channel(const std::string& path, bool left = true) {
    auto record = *server.app().getAnalysis(path);
    return left ? *record->leftCh : *record->rightCh;
  }
  // Returns a copy made under the channel's cache mutex, so it can be compared after the lock is
  // released.
  std::map<int64_t, app::dsp::FZero> fzeros(const std::string& path, bool left = true) {
    std::lock_guard lock(channel(path, left).cacheMutex);
    return channel(path, left).fzeroCache;
  }
  std::map<int64_t, app::dsp::FormantSet> formants(const std::string& path) {
    std::lock_guard lock(channel(path).cacheMutex);
    return channel(path).fsetCache;
  }
  // Fails the test unless the status is 400, and yields an empty string when the JSON has no error
  // field.
  std::string error(const ServerFixture::Reply& reply) {
    EXPECT_EQ(reply.status, 400) << reply.body;
    return reply.json.value("error", "");
  }
};

TEST_F(TrackFiles, AnF0FileHasALinePerFrameOfTheFileAndReadsBackUnchanged) {
  const auto audio = server.open(halfTone(server.dir().file("tone.wav")));
  const auto out = server.dir().file("tone_fzeros.txt");
  ASSERT_EQ(server.call("ExportFZeroFile", json::array({audio, out, fzeroSetting(), -1})).status,
            200);
  // There are 100 rows because one second at a 10 ms frame shift gives times 0 to 990.
  const std::string written = readFileBytes(out);
  const auto rows = lines(written);
  ASSERT_EQ(rows.size(), 100u);
  // The file's size equals the rows plus two bytes each, so every line, the last included, ends in
  // CRLF and nothing follows.
  EXPECT_EQ(written.size(), [&] {
    size_t n = 0;
    for (const auto& row : rows) n += row.size() + 2;
    return n;
  }());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].substr(0, rows[i].find('\t')), std::to_string(i * 10));
  }
  EXPECT_EQ(rows[0], "0\t0.000\t-1");  // outside every analysed block
  EXPECT_EQ(rows[70], "700\t200.000\t1");

  // Import: stride 1, shift 20 - 10; the absent frames come back as 0 Hz of type -1, so the file
  // is written again byte for byte.
  const auto reply = server.call("ImportFZeroFile", json::array({audio, out, 0}));
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json, 10.0);
  EXPECT_EQ(fzeros(audio).size(), 100u);
  // Key 3 is the file's own 30 ms line, written as 0 Hz with type -1. The fill a short file
  // receives is {-1, 0} instead, as the next tests show.
  EXPECT_EQ(fzeros(audio).at(3), (app::dsp::FZero{0, -1}));
  const auto again = server.dir().file("again.txt");
  ASSERT_EQ(server.call("ExportFZeroFile", json::array({audio, again, fzeroSetting(), 0})).status,
            200);
  EXPECT_EQ(readFileBytes(again), written);
}

TEST_F(TrackFiles, AnF0FileWithRepeatedTimesHoldsTwoChannels) {
  // 0.1 s of stereo at 8 kHz: 10 frames of 10 ms.
  const auto audio = server.open(silence(server.dir().file("stereo.wav"), 8000, 800, 2));
  const auto file = text("two.txt",
                         "0\t100\t1\r\n0\t200\t1\r\n10\t110\t0\r\n10\t210\t0\r\n20\t120\t2\r\n"
                         "20\t220\t3\r\n");
  EXPECT_EQ(server.call("ImportFZeroFile", json::array({audio, file, 1})).json, 10.0);
  // Lines 0, 2, 4 to the left, 1, 3, 5 to the right; the filling runs on the line count up to
  // the audio's 10 frames, so each channel gets two more keys.
  const app::dsp::FZero fill{-1, 0};
  EXPECT_EQ(fzeros(audio, true),
            (std::map<int64_t, app::dsp::FZero>{
                {0, {100, 1}}, {1, {110, 0}}, {2, {120, 2}}, {3, fill}, {4, fill}}));
  EXPECT_EQ(fzeros(audio, false),
            (std::map<int64_t, app::dsp::FZero>{
                {0, {200, 1}}, {1, {210, 0}}, {2, {220, 3}}, {3, fill}, {4, fill}}));
}

TEST_F(TrackFiles, AShortF0FileIsFilledToTheAudiosLengthAndBadLinesAreSkippedOrRefused) {
  // One second of silence at 16 kHz, so a short file is filled up to 100 frames.
  const auto audio = server.open(silence(server.dir().file("quiet.wav"), 16000, 16000));
  // Blank lines and lines of two fields are no data lines; white space around a line is dropped.
  const auto file = text("short.txt",
                         "\r\n  0\t150.5\t1  \r\n10\t7\r\n10\t151\t1\n20\t152.25\t+0\r\n"
                         "30\t153\t-1\r\n40\t1e2\t2\r\n");
  // The data lines are 0, 10, 20, 30 and 40 ms. Key 0 is trimmed, the two-field line is skipped
  // and the LF-ended line is still read. +0 reads as type 0 and 1e2 as 100 Hz, and keys 5 to 99
  // are fill.
  EXPECT_EQ(server.call("ImportFZeroFile", json::array({audio, file, -1})).json, 10.0);
  auto cache = fzeros(audio);
  EXPECT_EQ(cache.size(), 100u);
  EXPECT_EQ(cache.at(0), (app::dsp::FZero{150.5, 1}));
  EXPECT_EQ(cache.at(2), (app::dsp::FZero{152.25, 0}));
  EXPECT_EQ(cache.at(4), (app::dsp::FZero{100, 2}));
  EXPECT_EQ(cache.at(5), (app::dsp::FZero{-1, 0}));
  EXPECT_EQ(cache.at(99), (app::dsp::FZero{-1, 0}));
  const auto out = server.dir().file("out.txt");
  ASSERT_EQ(server.call("ExportFZeroFile", json::array({audio, out, fzeroSetting(), -1})).status,
            200);
  // The fill exports as -1.000 Hz with type 0.
  EXPECT_EQ(lines(readFileBytes(out))[99], "990\t-1.000\t0");

  // A word where the type belongs stops the import: the lines before it are in the cache.
  const auto word =
      text("word.txt", "0\t100\t1\r\n10\t101\t1\r\n20\t102\tvoiced\r\n30\t103\t1\r\n");
  EXPECT_EQ(error(server.call("ImportFZeroFile", json::array({audio, word, -1}))),
            "error: cannot parse [voiced] as a number: invalid syntax");
  // Only the two lines read are held: the cache was emptied first, and no fill to 100 frames took
  // place.
  EXPECT_EQ(fzeros(audio), (std::map<int64_t, app::dsp::FZero>{{0, {100, 1}}, {1, {101, 1}}}));

  // Files that cannot give a frame shift leave the cache as it was.
  const auto before = fzeros(audio);
  struct Case {
    std::string content, error;
  };
  // Fewer than three data lines give no shift. With times 0, 10, 10 the shift, as with 20 - 10
  // above, is 10 - 10 = 0. A word in the time column and a 70000-byte line are refused too, all
  // before the cache changes.
  for (const auto& [content, expected] : std::vector<Case>{
           {"0\t100\t1\r\n10\t100\t1\r\n", "error: invalid value: data lines 2;"},
           {"", "error: invalid value: data lines 0;"},
           {"0\t100\t1\r\n10\t100\t1\r\n10\t100\t1\r\n",
            "error: invalid value: frame shift is 0.000000"},
           {"0\t100\t1\r\nten\t100\t1\r\n20\t100\t1\r\n",
            "error: cannot parse [ten] as a number: invalid syntax"},
           {"0\t100\t1\r\n" + std::string(70000, '1') + "\r\n",
            "error: line 2 is longer than 65536 bytes"},
       }) {
    SCOPED_TRACE(expected);
    const auto reply =
        server.call("ImportFZeroFile", json::array({audio, text("bad.txt", content), -1}));
    EXPECT_EQ(error(reply), expected);
    EXPECT_EQ(fzeros(audio), before);
  }
  // A missing file reports the system's error text.
  EXPECT_NE(
      error(server.call("ImportFZeroFile", json::array({audio, server.dir().file("none.txt"), -1})))
          .find("No such file or directory"),
      std::string::npos);
}

// A vowel-like burst from 0.2 s to 0.6 s of one second at 16 kHz.
std::string burst(const std::string& path) {
  std::vector<double> samples(16000, 0.0);
  // Samples 3200 to 9599 span 0.2 s to 0.6 s. The sum of 700, 1200 and 2600 Hz sines at weights 1,
  // 0.6 and 0.3 stays within 1.9 × 6000 = 11400, inside the 16-bit range.
  for (int i = 3200; i < 9600; ++i) {
    const double t = i / 16000.0;
    samples[static_cast<size_t>(i)] =
        std::round(6000 * (std::sin(2 * std::numbers::pi * 700 * t) +
                           0.6 * std::sin(2 * std::numbers::pi * 1200 * t) +
                           0.3 * std::sin(2 * std::numbers::pi * 2600 * t)));
  }
  return writePcm16(path, samples, 16000);
}

TEST_F(TrackFiles, AFormantFileHasItsHeaderAndALinePerFrameAndReadsBack) {
  const auto audio = server.open(burst(server.dir().file("burst.wav")));
  // A 5 ms shift gives 1000 / 5 = 200 frame lines and 2.5 ms gives 400, after four header lines.
  for (const auto& [shift, header, count] : std::vector<std::tuple<double, std::string, int>>{
           {5, "FrameShift = 5", 200}, {2.5, "FrameShift = 2.5", 400}}) {
    SCOPED_TRACE(header);
    // Clearing first makes each export analyse anew at its own shift.
    ASSERT_EQ(server.call("ClearFSetCache", json::array({audio})).status, 200);
    auto setting = app::defaultSetting<app::FormantSetting>();
    setting.ShiftMSec = shift;
    const auto out = server.dir().file("burst_formants.txt");
    const auto reply = server.call("ExportFormantFile", json::array({audio, out, setting, -1}));
    ASSERT_EQ(reply.status, 200) << reply.body;
    const auto rows = lines(readFileBytes(out));
    ASSERT_EQ(rows.size(), static_cast<size_t>(4 + count));
    EXPECT_EQ(rows[0], header);
    EXPECT_EQ(rows[1], "Count = " + std::to_string(count));
    EXPECT_EQ(rows[2], "----");
    EXPECT_EQ(rows[3], "msec\tF1\tF2\tF3\tF4");
    EXPECT_EQ(rows[4], "0\t0\t0\t0\t0");                                 // silence: not analysed
    EXPECT_EQ(rows[5], shift == 5 ? "5\t0\t0\t0\t0" : "3\t0\t0\t0\t0");  // Round(2.5)
  }

  // Export, import: the first four frequencies of every set, zero bandwidths, Value 1.
  const auto analysed = formants(audio);
  const auto file = server.dir().file("burst_formants.txt");
  // The file was last written at 2.5 ms, so that is the shift returned.
  EXPECT_EQ(server.call("ImportFormantFile", json::array({audio, file, 0})).json, 2.5);
  const auto imported = formants(audio);
  EXPECT_EQ(imported.size(), 400u);
  size_t voiced = 0;
  for (const auto& [key, set] : imported) {
    const auto found = analysed.find(key);
    const std::vector<double> first4 =
        found == analysed.end() ? std::vector<double>(4, 0)
                                : std::vector<double>(found->second.Frequency.begin(),
                                                      found->second.Frequency.begin() + 4);
    EXPECT_EQ(set, (app::dsp::FormantSet{first4, {0, 0, 0, 0}, {0, 0, 0, 0}, 1})) << key;
    // The burst lasts 0.4 s, which is 160 frames at 2.5 ms, so more than 100 sets should carry a
    // non-zero F1.
    voiced += first4[0] != 0;
  }
  EXPECT_GT(voiced, 100u);
}

TEST_F(TrackFiles, AFormantSetWithFewerThanFourFormantsIsWrittenWithZeros) {
  const auto audio = server.open(burst(server.dir().file("burst.wav")));
  auto setting = app::defaultSetting<app::FormantSetting>();
  setting.Order = 4;  // two formants per set
  const auto out = server.dir().file("two.txt");
  ASSERT_EQ(server.call("ExportFormantFile", json::array({audio, out, setting, -1})).status, 200);
  const auto rows = lines(readFileBytes(out));
  const std::string middle = rows[4 + 80];  // 0.4 s
  EXPECT_EQ(middle.substr(0, 4), "400\t");
  // F1 holds a value, not 0, while the last two columns are zero.
  EXPECT_NE(middle.substr(4, 2), "0\t");
  EXPECT_EQ(middle.substr(middle.size() - 4), "\t0\t0");
}

TEST_F(TrackFiles, AFormantFileReadsItsBandwidthSectionAndRefusesABadHeader) {
  const auto audio = server.open(silence(server.dir().file("quiet.wav"), 16000, 16000));
  // The frequency lines give keys 0 and 1. The bandwidth line at 5 ms fills key 1 and sets its
  // Value, while the one at 15 ms adds no key. Formant imports are not filled to the audio's
  // length.
  const auto file = text("full.txt",
                         "FrameShift = 5\r\nCount = 3\r\n----\r\nmsec\tF1\tF2\tF3\tF4\r\n"
                         "0\t500\t1500\t2500\t3500\r\n5\t510\t1510\t2510\t3510\r\n"
                         "10\t520\t1520\r\n"  // too few columns: skipped
                         "----\r\nmsec\tB1\tB2\tB3\tB4\tValue\r\n"
                         "5\t50\t60\t70\t80\t0.25\r\n15\t1\t1\t1\t1\t1\r\n");
  EXPECT_EQ(server.call("ImportFormantFile", json::array({audio, file, -1})).json, 5.0);
  EXPECT_EQ(formants(audio),
            (std::map<int64_t, app::dsp::FormantSet>{
                {0, {{500, 1500, 2500, 3500}, {0, 0, 0, 0}, {0, 0, 0, 0}, 1}},
                {1, {{510, 1510, 2510, 3510}, {50, 60, 70, 80}, {0, 0, 0, 0}, 0.25}},
            }));

  const auto before = formants(audio);
  struct Case {
    std::string content, error;
  };
  // The header needs the exact spacing FrameShift = value and a positive number; each failure
  // leaves the cache as it was.
  for (const auto& [content, expected] : std::vector<Case>{
           {"FrameShift=5\r\n----\r\n0\t1\t2\t3\t4\r\n", "error: frame shift data was not found"},
           {"Count = 1\r\n----\r\n", "error: frame shift data was not found"},
           {"FrameShift = -5\r\n----\r\n", "error: invalid value: frame shift is -5.000000"},
           {"FrameShift = five\r\n----\r\n",
            "error: cannot parse [five] as a number: invalid syntax"},
       }) {
    EXPECT_EQ(
        error(server.call("ImportFormantFile", json::array({audio, text("bad.txt", content), -1}))),
        expected);
    EXPECT_EQ(formants(audio), before);
  }
  // A frame line with an extra column fails on its fourth frequency, after emptying the cache.
  EXPECT_EQ(error(server.call("ImportFormantFile",
                              json::array({audio,
                                           text("extra.txt",
                                                "FrameShift = 5\r\n----\r\n0\t1\t2\t3\t4\r\n"
                                                "5\t1\t2\t3\t4\t5\r\n"),
                                           -1}))),
            "error: cannot parse [4\t5] as a number: invalid syntax");
  // The first frame line stays: the cache was emptied and refilled line by line until the failure.
  EXPECT_EQ(formants(audio).size(), 1u);
}

}  // namespace
}  // namespace kelmiro::testing
