// Playback blobs through the server: UpdateBlob, one fetch of "/blob/<id>", the clear route.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/server_fixture.h"
#include "support/wav_fixtures.h"

namespace kelmiro::testing {
namespace {

using nlohmann::json;

// Each test gets its own ServerFixture; open() writes a file with sox and opens it on the server,
// and update() asks UpdateBlob for a range of that file, returning the identifier used in
// "/blob/<id>".
class Blob : public ::testing::Test {
 protected:
  ServerFixture server;

  // A sox-made 16-bit file: noise on the left, a sine on the right.
  std::string open(const std::string& name, int channels, int rate, double seconds) {
    const std::string path = server.dir().file(name);
    // Sox takes one generator per channel, so mono gets one sine at 200 Hz and stereo gets two
    // generators.
    const std::string generators = channels == 1 ? "sine 200" : "whitenoise sine 300";
    EXPECT_EQ(runCommand("sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) +
                         " -b 16 -e signed '" + path + "' synth " + std::to_string(seconds) + " " +
                         generators + " vol 0.5")
                  .exitCode,
              0);
    return server.open(path);
  }

  // The identifier UpdateBlob returns.
  std::string update(const std::string& key, double start, double end, double speed) {
    const auto reply = server.call("UpdateBlob", json::array({key, start, end, speed}));
    EXPECT_EQ(reply.status, 200) << reply.body;
    // A reply that is not a JSON string gives an empty identifier instead of letting
    // get<std::string>() throw.
    return reply.json.is_string() ? reply.json.get<std::string>() : "";
  }
};

TEST_F(Blob, IsTheRangeAsA16BitWavFileFetchedOnce) {
  const std::string path = open("stereo.wav", 2, 48000, 1.5);
  const std::string id = update(path, 0, 1, 1);
  ASSERT_EQ(id.size(), 36u);

  const auto first = server.get("/blob/" + id);
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.header("Content-Type"), "application/octet-stream");
  const std::string& blob = first.body;
  // One second of 48000 frames, 2 channels and 2 bytes a sample is 192000 data bytes, after the
  // 44-byte header.
  ASSERT_EQ(blob.size(), 44u + 192000);
  EXPECT_EQ(blob.substr(0, 4), "RIFF");
  // The RIFF size counts what follows its first 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8
  // for the data header make 36, plus 192000.
  EXPECT_EQ(u32At(blob, 4), 36u + 192000);
  EXPECT_EQ(blob.substr(8, 8), "WAVEfmt ");
  // Bytes 16 to 35 are the fmt chunk's size field, 16, then its 16-byte body.
  EXPECT_EQ(blob.substr(16, 20),
            le32(16) + fmtBody({.channels = 2, .sampleRate = 48000, .bitsPerSample = 16}));
  EXPECT_EQ(blob.substr(36, 4), "data");
  EXPECT_EQ(u32At(blob, 40), 192000u);
  // The samples are the file's first second, interleaved, as sox reads them.
  const std::vector<int32_t> decoded = soxDecode(path);
  const std::vector<int16_t> got = samplesOf(blob);
  ASSERT_EQ(got.size(), 96000u);
  // soxDecode gives 32-bit samples, so shifting right by 16 gives the 16-bit value; the 96000
  // samples are 48000 frames times 2 channels.
  for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], decoded[i] >> 16) << i;

  // The first fetch removed the blob, so a second fetch of the same identifier finds nothing.
  EXPECT_EQ(server.get("/blob/" + id).status, 404);
}

TEST_F(Blob, ClearDropsEveryBlobNotYetFetched) {
  const std::string path = open("mono.wav", 1, 16000, 0.5);
  const std::string a = update(path, 0, 0.1, 1), b = update(path, 0.1, 0.2, 1);
  // "/blob/clear" is the fixed route, never taken for an identifier.
  const auto cleared = server.get("/blob/clear");
  EXPECT_EQ(cleared.status, 200);
  EXPECT_EQ(cleared.body, "");
  EXPECT_EQ(server.get("/blob/" + a).status, 404);
  EXPECT_EQ(server.get("/blob/" + b).status, 404);
  EXPECT_EQ(server.get("/blob/not-an-identifier").status, 404);
}

TEST_F(Blob, MapsSecondsToFramesAndTimeScalesAtTheSpeed) {
  const std::string path = open("tone.wav", 1, 16000, 6);
  // At 16000 Hz, 0.5 to 0.75 s is 4000 frames. The 40 ms buffer is 640 frames at the old speed: at
  // speed 2 they yield 640 frames, not 320, adding 320; at speed 0.5 they yield 640, not 1280,
  // removing 640.
  const struct {
    double start, end, speed;
    size_t frames, tolerance;
  } cases[] = {
      {0, 6, 1, 96000, 0},
      {0.5, 0.75, 1, 4000, 0},
      {7, 8, 1, 1, 0},  // beyond the end: the last frame
      {2, 2, 1, 0, 0},
      // The range's length over the speed, except the 40 ms working buffer that ends the run at
      // the old speed; within the longest period searched.
      {0, 6, 2, 48000 + 320, 320},
      {0, 1, 0.5, 32000 - 640, 320},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " ... " + std::to_string(c.end) + " at " +
                 std::to_string(c.speed));
    const auto blob = server.get("/blob/" + update(path, c.start, c.end, c.speed));
    ASSERT_EQ(blob.status, 200);
    // Byte 24 is the fmt sample rate, which stays 16000 whatever the speed.
    EXPECT_EQ(u32At(blob.body, 24), 16000u);
    EXPECT_NEAR(static_cast<double>(samplesOf(blob.body).size()), static_cast<double>(c.frames),
                static_cast<double>(c.tolerance));
  }
}

TEST_F(Blob, RefusesBadRequestsWithTheirMessages) {
  const std::string path = open("mono.wav", 1, 16000, 0.5);
  const struct {
    json args;
    std::string error;
  } cases[] = {
      {{"nothing.wav", 0, 1, 1}, "error: audio does not exist"},
      {{path, 2, 1.5, 1}, "error: invalid value: start 2s; end 1.5s;"},
      {{path, -0.25, 1, 1}, "error: invalid value: start -0.25s; end 1s;"},
      {{path, 0, 1, 0}, "speed factor must be larger than 0: 0.0"},
      {{path, 0, 1, -1}, "speed factor must be larger than 0: -1.0"},
      {{path, 0, 1, 101},
       "speed factor must be less than 100: 101.0, x100 audio probably means "
       "nothing"},
  };
  for (const auto& c : cases) {
    const auto reply = server.call("UpdateBlob", c.args);
    EXPECT_EQ(reply.status, 400) << c.args;
    // value() gives "" when the field is missing, so a reply without "error" fails this comparison
    // instead of throwing.
    EXPECT_EQ(reply.json.value("error", ""), c.error) << c.args;
  }
}

}  // namespace
}  // namespace kelmiro::testing
