// The editing operations as the page calls them, through the server: edit history and undo, the
// clipboard, the range effects, filters, signal generation and the zero-cross search, on files
// made by sox.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/dsp/fir_design.h"
#include "support/page_client.h"
#include "support/server_fixture.h"
#include "support/test_support.h"
#include "support/wav_fixtures.h"

namespace kelmiro::testing {
namespace {

using nlohmann::json;
// Zero padding of the left and right channels; frames pasted and whether a warning came first.
using Padding = std::pair<int64_t, int64_t>;
using Pasted = std::pair<int64_t, bool>;

// The real server on loopback with a page that closes every dialog with its default button and
// remembers the message boxes it was shown.
class EditingSession {
 public:
  EditingSession()
      : page_(server_.port(), server_.token(), [this](const json& dialog) {
          if (dialog.value("kind", "") == "messageBox") {
            std::lock_guard lock(mutex_);
            boxes_.push_back({{"kind", dialog.value("type", "")},
                              {"title", dialog.value("title", "")},
                              {"message", dialog.value("message", "")}});
          }
          return std::optional<std::string>(dialog.value("defaultButton", ""));
        }) {}
  ServerFixture::Reply call(const std::string& op, const json& args) {
    return server_.call(op, args);
  }
  app::App& app() { return server_.app(); }
  const TempDir& dir() const { return server_.dir(); }
  std::vector<json> boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
  }

 private:
  ServerFixture server_;
  mutable std::mutex mutex_;
  std::vector<json> boxes_;
  PageClient page_;
};

class Editing : public ::testing::Test {
 protected:
  // A file made by sox (noise on the left, a sine on the right), opened.
  std::string open(const std::string& name, const std::string& format, int channels,
                   int rate = 16000) {
    const std::string path = session.dir().file(name);
    soxSynth(path, format, channels, rate);
    opened(path);
    return path;
  }
  // A file of the given 16-bit samples (interleaved), opened.
  std::string openSamples(const std::string& name, const std::vector<int16_t>& samples,
                          int channels = 1, int rate = 16000) {
    const std::string path = session.dir().file(name);
    write16Bit(path, samples, channels, rate);
    opened(path);
    return path;
  }
  // The given 16-bit samples in every channel, converted by sox (no dither) to `format`, opened.
  std::string openConverted(const std::string& name, const std::string& format, int channels,
                            const std::vector<int16_t>& samples) {
    std::vector<int16_t> interleaved;
    for (const int16_t v : samples) interleaved.insert(interleaved.end(), channels, v);
    const std::string source = session.dir().file("16bit-" + name);
    write16Bit(source, interleaved, channels, 16000);
    const std::string path = session.dir().file(name);
    EXPECT_EQ(runCommand("sox -D '" + source + "' " + format + " '" + path + "'").exitCode, 0);
    opened(path);
    return path;
  }
  static void write16Bit(const std::string& path, const std::vector<int16_t>& samples, int channels,
                         int rate) {
    writePcm16(path, samples, static_cast<uint32_t>(rate), static_cast<uint16_t>(channels));
  }
  void opened(const std::string& path) {
    const auto reply = session.call("AddAnalysis", {path});
    ASSERT_EQ(reply.status, 200) << reply.body;
  }

  // Calls an operation that must succeed and returns its result.
  json ok(const std::string& op, const json& args) {
    const auto reply = session.call(op, args);
    EXPECT_EQ(reply.status, 200) << op << " " << args.dump() << ": " << reply.body;
    return reply.json;
  }
  // Calls an operation that must fail and returns its error text.
  std::string error(const std::string& op, const json& args) {
    const auto reply = session.call(op, args);
    EXPECT_EQ(reply.status, 400) << op << " " << args.dump();
    return reply.json.value("error", "");
  }

  // The frame count; it fails when the two channels differ in length.
  int64_t frames(const std::string& path) { return ok("GetNumOfFrames", {path}).get<int64_t>(); }
  // The file as our writer saves it.
  std::string saved(const std::string& path) {
    ok("SaveWav", {path});
    return readFileBytes(path);
  }
  size_t historySize(const std::string& path) {
    return (*session.app().getAnalysis(path))->editHistory.size();
  }
  // One channel on the 16-bit scale, or frames [a, b) of it.
  std::vector<double> channel(const std::string& path, bool right = false, int64_t a = 0,
                              int64_t b = -1) {
    const auto record = *session.app().getAnalysis(path);
    const auto& samples = right ? *record->rightCh->allSamps : *record->leftCh->allSamps;
    return samples.ReadAs16Bit(a, b < 0 ? samples.GetLen() : b);
  }

  EditingSession session;
};

// Every edit of this area, as (operation, arguments after the path) for a file of n frames.
struct EditCase {
  std::string op;
  std::function<json(int64_t n, int pan)> args;
};

std::vector<EditCase> everyEdit() {
  auto range = [](std::vector<json> extra) {
    return [extra](int64_t n, int pan) {
      json args = {n / 4, n / 2};
      for (const auto& v : extra) args.push_back(v);
      args.push_back(pan);
      return args;
    };
  };
  return {
      {"Cut", range({})},
      {"Delete", range({})},
      {"Paste", range({})},
      {"Paste",
       [](int64_t n, int pan) {
         return json{n / 3, n / 3, pan};
       }},
      {"FadeIn", range({})},
      {"FadeOut", range({})},
      {"Reverse", range({})},
      {"Silence", range({})},
      {"Normalize", range({90})},
      {"Rectify", range({})},
      {"MoveingAverage", range({"HANNING", 5})},
      {"Operate", range({100, "add"})},
      {"Operate", range({3, "div"})},
      {"Emphasis", range({0.98, "pre-emphasis"})},
      {"Emphasis", range({0.98, "de-emphasis"})},
      {"Taper", range({"SINE", 0, 0.5, 1.5, 5, 5})},
      {"PassFilter", range({1000, 2000, 3, 60, "lpf"})},
      {"PassFilter", range({1000, 2000, 3, 60, "hpf"})},
      {"GenerateSignal", range({10, 80, 440, "sin"})},
      {"GenerateSignal", [](int64_t n, int pan) { return json{n, n, 5, 80, 440, "pulse", pan}; }},
  };
}

TEST_F(Editing, UndoRestoresEveryEditByteForByte) {
  const std::string stereo = open("stereo24.wav", "-b 24 -e signed", 2);
  const std::string mono = open("monofloat.wav", "-b 32 -e floating-point", 1);
  for (const auto& [path, pans] :
       {std::pair{stereo, std::vector{-1, 0, 1}}, std::pair{mono, std::vector{-1, 0}}}) {
    const int64_t n = frames(path);
    const std::string before = saved(path);
    for (const auto& edit : everyEdit()) {
      for (const int pan : pans) {
        SCOPED_TRACE(path + " " + edit.op + " " + edit.args(n, pan).dump());
        ok("Copy", {path, 0, 100, 0});  // what Paste inserts; Cut replaces it
        json args = edit.args(n, pan);
        args.insert(args.begin(), path);
        ok(edit.op, args);
        EXPECT_TRUE(saved(path) != before) << "the edit changed nothing";
        frames(path);  // fails when the channels' lengths differ
        EXPECT_EQ(historySize(path), 1u);
        const auto undone = ok("Undo", {path});
        EXPECT_EQ(undone[0], edit.args(n, pan)[0]);
        EXPECT_TRUE(saved(path) == before) << "the undo left a difference";
        EXPECT_EQ(frames(path), n);
      }
    }
  }
}

TEST_F(Editing, FiveEditsAreKeptAndTheSixthUndoFindsNothing) {
  const std::string path = openSamples("six.wav", {10, 10, 10, 10});
  for (int i = 1; i <= 6; ++i) ok("Operate", {path, 0, 2, 1, "add", 0});
  EXPECT_EQ(channel(path), (std::vector<double>{16, 16, 10, 10}));
  EXPECT_EQ(historySize(path), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ok("Undo", {path}), json({0, 2}));
  EXPECT_EQ(ok("Undo", {path}), json({0, 0}));
  // The first edit went out of the history: it stays.
  EXPECT_EQ(channel(path), (std::vector<double>{11, 11, 10, 10}));
}

// The edge cases whose outcome depends on the storage, on every kind of sample. The samples are
// whole multiples of 256, which every kind holds exactly; `step` is the kind's resolution on
// the 16-bit scale.
TEST_F(Editing, EdgeCasesOnEveryKindOfSample) {
  const struct {
    std::string name;
    std::string format;
    int channels;
    double step;
  } kinds[] = {
      {"u8.wav", "-b 8 -e unsigned", 1, 256},         {"s16.wav", "-b 16 -e signed", 2, 1},
      {"s24.wav", "-b 24 -e signed", 2, 1},           {"s32.wav", "-b 32 -e signed", 1, 1},
      {"float.wav", "-b 32 -e floating-point", 2, 1},
  };
  std::vector<int16_t> base = {0, 1280, 768,  -768, -1792, -512, 1024, 2304,
                               0, 0,    1536, -256, -256,  256,  512,  2048};
  base.resize(48, 0);  // frames 16 to 47 are silent
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const std::string path = openConverted(kind.name, kind.format, kind.channels, base);
    ASSERT_EQ(frames(path), 48);

    // Zero-cross ties go to the sample nearer the frame (a two-channel file needs a side).
    const int side = kind.channels == 1 ? 0 : -1;
    EXPECT_EQ(ok("CalcZeroCross", {path, 1, side, true}), 2);   // 768 then -768
    EXPECT_EQ(ok("CalcZeroCross", {path, 2, side, true}), 5);   // -512 then 1024
    EXPECT_EQ(ok("CalcZeroCross", {path, 4, side, false}), 3);  // 768 before -768

    EXPECT_EQ(error("Normalize", {path, 16, 48, 90, 0}), "error: division by zero");
    EXPECT_EQ(historySize(path), 0u);

    // Six edits: five are kept, five undos bring back the first edit's result exactly.
    ok("Operate", {path, 0, 8, 256, "add", 0});
    const std::string first = saved(path);
    for (int i = 0; i < 5; ++i) ok("Operate", {path, 0, 8, 256, "add", 0});
    EXPECT_EQ(channel(path)[1], 1280 + 6 * 256);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ok("Undo", {path}), json({0, 8}));
    EXPECT_EQ(ok("Undo", {path}), json({0, 0}));
    EXPECT_TRUE(saved(path) == first);
    // The first edit left the history: only an edit of its own takes it back.
    ok("Operate", {path, 0, 8, 256, "sub", 0});
    EXPECT_EQ(channel(path), std::vector<double>(base.begin(), base.end()));
    const std::string restored = saved(path);

    // 100 ms of a 1 kHz sine at 80 dB in place of the silence: 100 periods of 16 samples.
    ok("GenerateSignal", {path, 16, 48, 100, 80, 1000, "sin", 0});
    EXPECT_EQ(frames(path), 16 + 1600);
    auto v = channel(path);
    EXPECT_EQ(v[16], 0);
    EXPECT_NEAR(v[20], 10000, kind.step);
    EXPECT_NEAR(v[16 + 1600 - 4], -10000, kind.step);
    EXPECT_EQ(ok("Undo", {path}), json({16, 32}));
    // 10 ms of a pulse train: a pulse at the start of every period.
    ok("GenerateSignal", {path, 16, 16, 10, 80, 1000, "pulse", 0});
    EXPECT_EQ(frames(path), 48 + 160);
    v = channel(path);
    for (int i = 0; i < 160; ++i) {
      ASSERT_NEAR(v[16 + static_cast<size_t>(i)], i % 16 == 0 ? 10000 : 0, kind.step) << i;
    }
    ok("Undo", {path});
    // 250 ms of pause (which needs no frequency): 4000 zero frames in front of frame 4.
    ok("GenerateSignal", {path, 4, 4, 250, 0, 0, "pose", 0});
    EXPECT_EQ(frames(path), 48 + 4000);
    v = channel(path);
    EXPECT_EQ(std::vector<double>(v.begin() + 4, v.begin() + 4004), std::vector<double>(4000, 0));
    EXPECT_EQ(v[4004], -1792);
    ok("Undo", {path});

    // The view's default taper at 16 kHz over 300 ms of a square wave: the first sample becomes
    // 0, the first 1600 samples ramp up to full gain, the rest stays.
    ok("GenerateSignal", {path, 0, 48, 300, 80, 1000, "rect", 0});
    const auto square = channel(path);
    ASSERT_EQ(square.size(), 4800u);
    ok("Taper", {path, 0, 4800, "LINEAR", 0, 1, 1, 100, 100, 0});
    v = channel(path);
    EXPECT_EQ(v[0], 0);
    for (size_t i = 0; i < 4800; ++i) {
      const double expected = i < 1600 ? square[i] * static_cast<double>(i) / 1600 : square[i];
      ASSERT_NEAR(v[i], expected, kind.step) << i;
    }
    ok("Undo", {path});
    ok("Undo", {path});
    EXPECT_TRUE(saved(path) == restored);
  }
}

TEST_F(Editing, ZeroPaddingFollowsCutsOfOneChannelAndUndoRemovesIt) {
  std::vector<int16_t> interleaved;
  for (int16_t i = 1; i <= 40; ++i) {
    interleaved.push_back(i);
    interleaved.push_back(static_cast<int16_t>(-i));
  }
  const std::string path = openSamples("pad.wav", interleaved, 2);
  const std::string before = saved(path);
  auto padding = [&] {
    const auto record = *session.app().getAnalysis(path);
    return std::pair{record->leftCh->zeroPadding, record->rightCh->zeroPadding};
  };
  // Left cut by 5: 5 zeros pad the left. Right cut by 8: 8 zeros pad the right.
  ok("Cut", {path, 0, 5, -1});
  EXPECT_EQ(padding(), Padding(5, 0));
  ok("Cut", {path, 10, 18, 1});
  EXPECT_EQ(padding(), Padding(5, 8));
  EXPECT_EQ(frames(path), 40);
  // Right cut by 3 more: 3 of the left's padding go, then the 2 both channels still pad.
  ok("Cut", {path, 0, 3, 1});
  EXPECT_EQ(padding(), Padding(0, 6));
  EXPECT_EQ(frames(path), 35);
  auto left = channel(path);
  auto right = channel(path, true);
  EXPECT_EQ(left.front(), 6);
  EXPECT_EQ(left.back(), 40);
  EXPECT_EQ(right[28], -40);
  EXPECT_EQ(std::vector<double>(right.begin() + 29, right.end()), std::vector<double>(6, 0));

  for (int i = 0; i < 3; ++i) ok("Undo", {path});
  EXPECT_EQ(padding(), Padding(0, 0));
  EXPECT_TRUE(saved(path) == before);
}

TEST_F(Editing, SamplesAnEditWritesIntoThePaddingAreNeverRemovedAsPadding) {
  const std::string path = openSamples("tail.wav", {1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6}, 2);
  const std::string before = saved(path);
  ok("Cut", {path, 0, 2, -1});                // the left ends in 2 zeros of padding
  ok("Operate", {path, 4, 6, 7, "add", -1});  // which become real samples of 7
  ok("Cut", {path, 0, 2, 1});                 // the right is now the shorter one
  EXPECT_EQ(frames(path), 6);
  EXPECT_EQ(channel(path), (std::vector<double>{3, 4, 5, 6, 7, 7}));
  EXPECT_EQ(channel(path, true), (std::vector<double>{-3, -4, -5, -6, 0, 0}));
  // Undoing the addition makes those samples padding again, so the first cut's undo removes them.
  for (int i = 0; i < 3; ++i) ok("Undo", {path});
  EXPECT_EQ(frames(path), 6);
  EXPECT_TRUE(saved(path) == before);
  // The same with an effect over the whole of a padded channel.
  ok("Cut", {path, 0, 3, 1});
  ok("FadeIn", {path, 0, 6, 1});
  ok("Undo", {path});
  ok("Undo", {path});
  EXPECT_TRUE(saved(path) == before);
}

TEST_F(Editing, ErrorsChangeNothing) {
  const std::string path = open("errors.wav", "-b 16 -e signed", 2);
  const std::string mono = open("mono.wav", "-b 16 -e signed", 1);
  const int64_t n = frames(path);
  const std::string before = saved(path);
  const struct {
    std::string op;
    json args;
    std::string error;
  } cases[] = {
      {"Paste", {path, 0, 0, 0}, "error: sample stack is empty"},
      {"Cut", {path, -1, 5, 0}, "error: invalid value: start frame -1; end frame 5;"},
      {"Copy", {path, 5, 3, 0}, "error: invalid value: start frame 5; end frame 3;"},
      {"Delete", {path, 0, n + 1, 0}, "error: out of bounds access"},
      {"Cut", {mono, 0, 5, 1}, "error: channel does not exist"},
      {"Delete", {path, 0, 5, 2}, "error: channel does not exist"},
      {"Cut", {"nowhere.wav", 0, 5, 0}, "error: audio does not exist"},
      {"Undo", {"nowhere.wav"}, "error: audio does not exist"},
      {"FadeIn", {path, -1, 3, 0}, "error: invalid value: start -1 sample; end 3 sample;"},
      {"FadeOut", {path, 0, n + 1, -1}, "error: out of bounds access"},
      {"Reverse", {path, 3, 1, 0}, "error: invalid value: start frame 3; end frame 1;"},
      {"Normalize", {path, 0, n + 1, 90, 0}, "error: out of bounds access"},
      {"Operate",
       {path, -1, 2, 1, "add", 0},
       "error: invalid value: start frame: -1; end frame 2;"},
      {"Operate", {path, 0, 2, 0, "div", 0}, "error: division by zero"},
      {"Operate", {path, 0, 2, 2, "pow", 0}, "error: pow is not supported operation"},
      {"MoveingAverage", {path, 0, 9, "KAISER", 5, 0}, "error: unknown function name: KAISER"},
      {"MoveingAverage",
       {path, 0, 9, "BARTLETT", 4, 0},
       "error: invalid value: window BARTLETT; length 4;"},
      {"MoveingAverage",
       {path, 0, 9, "HAMMING", 1, 0},
       "error: invalid value: window HAMMING; length 1;"},
      {"PassFilter",
       {path, 0, 9, 1000, 2000, 3, 60, "bpf", 0},
       "error: bpf is not supported pass filter"},
      {"PassFilter", {path, 0, 9, 0, 40000, 3, 60, "lpf", 0}, "error: invalid value: order 0;"},
      {"Emphasis",
       {path, 0, 9, 0.5, "post-emphasis", 0},
       "error: post-emphasis is not supported emphasis"},
      {"Taper",
       {path, 0, 9, "LINEAR", 0, 1, 1, -1, 100, 0},
       "error: invalid value: headMSec -1s; tailMSec 100s;"},
      {"GenerateSignal", {path, 0, n + 1, 100, 80, 1000, "sin", 0}, "error: out of bounds access"},
      {"GenerateSignal",
       {path, 4, 2, 100, 80, 1000, "sin", 0},
       "error: invalid value: start 4 sample; end 2 sample;"},
      {"GenerateSignal",
       {path, 0, 0, -5, 80, 1000, "sin", 0},
       "error: invalid value: duration -5 msec;"},
      {"GenerateSignal",
       {path, 0, 0, 5, 80, 0, "rect", 0},
       "error: invalid value: frequency 0 Hz;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error(c.op, c.args), c.error) << c.op << " " << c.args.dump();
  }
  EXPECT_EQ(historySize(path), 0u);
  EXPECT_TRUE(saved(path) == before);
  EXPECT_EQ(ok("Undo", {path}), json({0, 0}));
}

TEST_F(Editing, AFailureOnTheRightChannelKeepsTheLeftChangeAndRecordsNothing) {
  // The left channel holds a sine, the right only the zeros that pad it.
  const std::string path = ok("AddEmptyAudio", {16, 16000, 2}).get<std::string>();
  ok("GenerateSignal", {path, 0, 0, 10, 60, 1000, "sin", -1});
  EXPECT_EQ(frames(path), 160);
  EXPECT_EQ(error("Normalize", {path, 0, 160, 100, 0}), "error: division by zero");
  EXPECT_NEAR(channel(path)[4], 32767, 1);  // normalised on the left
  EXPECT_EQ(historySize(path), 1u);
  EXPECT_EQ(frames(path), 160);
}

TEST_F(Editing, RangeEffectsOnTheirEdges) {
  const std::string path = openSamples("effects.wav", {100, -200, 300, -400, 500, -600});
  // An empty range changes nothing and is still one undoable edit.
  ok("FadeIn", {path, 2, 2, 0});
  EXPECT_EQ(ok("Undo", {path}), json({2, 0}));
  // Pan 0 on a one-channel file is its only channel.
  ok("Operate", {path, 0, 3, 100, "sub", 0});
  const auto subtracted = channel(path);
  ok("Undo", {path});
  ok("Operate", {path, 0, 3, -100, "add", 0});
  EXPECT_EQ(channel(path), subtracted);
  EXPECT_EQ(subtracted, (std::vector<double>{0, -300, 200, -400, 500, -600}));
  ok("Undo", {path});
  // Reversing twice gives the range back; each undo is one step.
  ok("Reverse", {path, 1, 5, 0});
  EXPECT_EQ(channel(path), (std::vector<double>{100, 500, -400, 300, -200, -600}));
  ok("Reverse", {path, 1, 5, 0});
  EXPECT_EQ(channel(path), (std::vector<double>{100, -200, 300, -400, 500, -600}));
  EXPECT_EQ(ok("Undo", {path}), json({1, 4}));
  EXPECT_EQ(channel(path), (std::vector<double>{100, 500, -400, 300, -200, -600}));
  ok("Undo", {path});
  // A one-sample rectangular average changes nothing; rectify keeps positive samples.
  ok("MoveingAverage", {path, 0, 6, "RECTANGULAR", 1, 0});
  ok("Rectify", {path, 0, 6, 0});
  EXPECT_EQ(channel(path), (std::vector<double>{100, 0, 300, 0, 500, 0}));
  // Silence of an unsigned 8-bit file stores 128.
  const std::string bytes = open("bytes.wav", "-b 8 -e unsigned", 1);
  ok("Silence", {bytes, 0, 10, 0});
  const auto record = *session.app().getAnalysis(bytes);
  EXPECT_EQ(record->leftCh->allSamps->Get(0), 128);
  EXPECT_EQ(record->leftCh->allSamps->Get(9), 128);
}

TEST_F(Editing, PassFilterIsTheCentredKaiserDesign) {
  const std::string path = open("filter.wav", "-b 16 -e signed", 1, 44100);
  const auto x = channel(path);
  const int64_t n = static_cast<int64_t>(x.size());
  ok("PassFilter", {path, 0, n, 1000, 2000, 3, 60, "lpf", 0});
  const auto filtered = channel(path);
  const auto h = *app::dsp::CalcFIRCoef("lpf", 162, 44.1, 1, 2, 60);
  for (int64_t i = 0; i < n; ++i) {
    double sum = 0;
    for (int64_t k = 0; k < 162; ++k) {
      const int64_t j = i + 81 - k;
      if (j >= 0 && j < n) sum += h[static_cast<size_t>(k)] * x[static_cast<size_t>(j)];
    }
    ASSERT_EQ(filtered[static_cast<size_t>(i)], std::clamp(std::floor(sum), -32768.0, 32767.0))
        << i;
  }
  // Edge and cutoff in the other order design the same filter.
  ok("Undo", {path});
  ok("PassFilter", {path, 0, n, 2000, 1000, 3, 60, "lpf", 0});
  EXPECT_EQ(channel(path), filtered);
}

TEST_F(Editing, GeneratedSignalsHaveTheirLengths) {
  const std::string path = openSamples("signal.wav", std::vector<int16_t>(100, 5));
  ok("GenerateSignal", {path, 10, 10, 100, 80, 1000, "sin", 0});
  EXPECT_EQ(frames(path), 1700);
  const auto v = channel(path);
  EXPECT_EQ(v[10], 0);
  EXPECT_EQ(v[14], 10000);
  EXPECT_EQ(v[1610], 5);
  EXPECT_EQ(ok("Undo", {path}), json({10, 0}));
  EXPECT_EQ(frames(path), 100);
  // Replacing a range changes the length by the signal's minus the range's.
  ok("GenerateSignal", {path, 20, 80, 1, 80, 1000, "pulse", 0});
  EXPECT_EQ(frames(path), 56);
  EXPECT_EQ(channel(path)[20], 10000);

  const std::string wide = open("pause.wav", "-b 16 -e signed", 2, 44100);
  const int64_t n = frames(wide);
  ok("GenerateSignal", {wide, 0, 0, 250, 80, 1000, "pose", 0});
  EXPECT_EQ(frames(wide), n + 11025);
  EXPECT_EQ(channel(wide, true)[11024], 0);
}

TEST_F(Editing, PasteConvertsClipsOfAnotherFormatAfterAWarning) {
  const std::string stereo16 = open("s16.wav", "-b 16 -e signed", 2);
  const std::string mono16 = open("m16.wav", "-b 16 -e signed", 1);
  const std::string mono8k = open("m8k.wav", "-b 16 -e signed", 1, 8000);
  const std::string stereo24 = open("s24.wav", "-b 24 -e signed", 2);
  const std::string stereo32 = open("s32.wav", "-b 32 -e signed", 2);
  const std::string stereoFloat = open("sf.wav", "-b 32 -e floating-point", 2);
  const std::string alaw = open("alaw.wav", "-e a-law", 1, 8000);
  const std::string warning = "貼り付ける音源形式を変換してペーストします";
  auto pasteInto = [&](const std::string& path, int pan) {
    const size_t boxes = session.boxes().size();
    const int64_t n = frames(path);
    const auto inserted = ok("Paste", {path, 0, 0, pan}).get<int64_t>();
    EXPECT_EQ(frames(path), n + inserted);
    const auto shown = session.boxes();
    const bool warned = shown.size() > boxes;
    if (warned) {
      EXPECT_EQ(shown.back()["kind"], "warning");
      EXPECT_EQ(shown.back()["title"], "注意");
      EXPECT_EQ(shown.back()["message"], warning);
    }
    return std::pair{inserted, warned};
  };

  // The same format: no warning, the raw samples.
  ok("Copy", {stereo16, 100, 300, 0});
  const auto clipLeft = channel(stereo16, false, 100, 300);
  const auto clipRight = channel(stereo16, true, 100, 300);
  EXPECT_EQ(pasteInto(stereo16, 0), Pasted(200, false));
  EXPECT_EQ(channel(stereo16, true, 0, 200), clipRight);

  // Two channels into one are mixed.
  EXPECT_EQ(pasteInto(mono16, 0), Pasted(200, true));
  const auto mixed = channel(mono16, false, 0, 200);
  for (size_t i = 0; i < 200; ++i) {
    ASSERT_EQ(mixed[i], std::floor((clipLeft[i] + clipRight[i]) * 0.5)) << i;
  }
  // A 16-bit clip into a 24-bit file: a warning, and each sample through the 16-bit scale.
  EXPECT_EQ(pasteInto(stereo24, 1), Pasted(200, true));
  EXPECT_EQ(channel(stereo24, true, 0, 200), clipRight);
  // Into another rate: resampled, and the clipboard keeps the clip as it was.
  const auto halved = pasteInto(mono8k, 0);
  EXPECT_TRUE(halved.second);
  EXPECT_GT(halved.first, 0);
  EXPECT_LE(halved.first, 100);
  EXPECT_EQ(pasteInto(stereo16, -1), Pasted(200, false));
  // A-law files cannot be converted into: nothing changes.
  const int64_t alawFrames = frames(alaw);
  EXPECT_EQ(error("Paste", {alaw, 0, 0, 0}), "error: a-law is unsupported");
  EXPECT_EQ(frames(alaw), alawFrames);
  EXPECT_EQ(historySize(alaw), 0u);

  // One channel of a two-channel file into a one-channel file: that channel.
  const auto right = channel(stereo24, true, 300, 400);
  ok("Copy", {stereo24, 300, 400, 1});
  EXPECT_EQ(pasteInto(mono16, 0), Pasted(100, true));
  EXPECT_EQ(channel(mono16, false, 0, 100), right);
  // A one-channel clip with pan 0 into a two-channel file: both channels.
  const auto single = channel(mono16, false, 0, 150);
  ok("Copy", {mono16, 0, 150, 0});
  EXPECT_EQ(pasteInto(stereo16, 0), Pasted(150, true));
  EXPECT_EQ(channel(stereo16, false, 0, 150), single);
  EXPECT_EQ(channel(stereo16, true, 0, 150), single);

  // 32-bit integer and 32-bit float files hold 32 internal bits alike: no warning, and each
  // sample still goes through the 16-bit scale (float reads positive values as v * 32767).
  const auto from32 = channel(stereo32, false, 0, 50);
  ok("Copy", {stereo32, 0, 50, 0});
  EXPECT_EQ(pasteInto(stereoFloat, 0), Pasted(50, false));
  const auto asFloat = channel(stereoFloat, false, 0, 50);
  for (size_t i = 0; i < 50; ++i) EXPECT_NEAR(asFloat[i], from32[i], 1) << i;
}

TEST_F(Editing, ZeroCrossSearchInOneChannel) {
  const std::string path =
      openSamples("cross.wav", {0, 5, 3, -3, -7, -2, 4, 9, 0, 0, 6, -1, -1, 1, 2, 8}, 1, 1000);
  const struct {
    int64_t frame;
    bool forward;
    json expected;  // a frame, or the error text
  } cases[] = {
      {1, true, 2},   // 3 then -3: a tie, so the sample nearer the frame
      {2, true, 5},   // -3, -7, -2 then 4: -2 is nearer zero
      {9, true, 11},  // 6 then -1 (the 10 ms window holds the 6 frames left)
      {15, true, "error: no backward zero crossings found"},  // the last frame: nothing after
      {4, false, 3},    // back from -3: 3 before it, a tie, so the sample nearer the frame
      {7, false, 5},    // back from 4: -2 before it, nearer zero
      {13, false, 11},  // back from -1, -1 (zeros and equal signs passed) to 6: -1 nearer zero
      {1, false, "error: no backward zero crossings found"},
      {0, false, "error: no backward zero crossings found"},
  };
  for (const auto& c : cases) {
    const auto reply = session.call("CalcZeroCross", {path, c.frame, 0, c.forward});
    if (c.expected.is_string()) {
      EXPECT_EQ(reply.json.value("error", ""), c.expected) << c.frame;
    } else {
      EXPECT_EQ(reply.json, c.expected) << c.frame << " " << c.forward;
    }
  }
  EXPECT_EQ(error("CalcZeroCross", {path, 17, 0, false}), "error: out of bounds access");

  const std::string stereo = openSamples("cross2.wav", {5, -5, -5, 5, 6, -3}, 2, 1000);
  EXPECT_EQ(error("CalcZeroCross", {stereo, 0, 0, true}),
            "error: the pan is centered, so the zero crossing could not be found");
  ASSERT_EQ(session.boxes().size(), 1u);
  EXPECT_EQ(session.boxes()[0]["title"], "エラー");
  EXPECT_EQ(session.boxes()[0]["message"], "チャンネルを片側のみにしてください");
  EXPECT_EQ(ok("CalcZeroCross", {stereo, 0, -1, true}), 1);  // -5 then 6
  EXPECT_EQ(ok("CalcZeroCross", {stereo, 0, 1, true}), 2);   // 5 then -3
}

// Edits of one file from many clients at once: each runs whole under the record's lock, so
// none is lost and no reader ever sees channels of different lengths.
TEST_F(Editing, ConcurrentEditsRunOneAtATime) {
  const std::string path = openSamples("busy.wav", std::vector<int16_t>(400, 0), 2);
  constexpr int kClients = 8;
  constexpr int kRounds = 20;
  std::vector<std::thread> clients;
  std::atomic<int> failures = 0;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      for (int r = 0; r < kRounds; ++r) {
        const int pan = c % 3 - 1;
        if (session.call("Operate", {path, 0, 10, 1, "add", -1}).status != 200) ++failures;
        // One frame of pause in, one frame out.
        if (session.call("GenerateSignal", {path, 50, 50, 0.0625, 0, 100, "pose", pan}).status !=
            200)
          ++failures;
        if (session.call("Cut", {path, 50, 51, pan}).status != 200) ++failures;
        if (session.call("GetNumOfFrames", {path}).status != 200) ++failures;
      }
    });
  }
  for (auto& client : clients) client.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(channel(path)[0], kClients * kRounds);
  EXPECT_GE(frames(path), 200);
}

}  // namespace
}  // namespace kelmiro::testing
