// The mark-file operations as the page calls them: the records' JSON forms over HTTP, the XK3
// bytes written, and rejected calls.
#include <gtest/gtest.h>

#include "support/server_fixture.h"
#include "support/wav_fixtures.h"

namespace kelmiro::testing {
namespace {

using nlohmann::json;

// Fixture that opens two sox-made files at 16000 Hz with 16-bit signed samples, one mono and one
// stereo, before each test; a stereo file opened beside the mono one makes a format mismatch
// possible on read.
class MarkFileCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    mono_ = open("mono.wav", 1);
    stereo_ = open("stereo.wav", 2);
  }
  // Writes the tone into the server's own folder and returns the id that `server_.open` gives
  // back, which every call below passes as its audio argument.
  std::string open(const std::string& name, int channels) {
    const auto path = server_.dir().file(name);
    soxSynth(path, "-b 16 -e signed", channels, 16000);
    return server_.open(path);
  }

  ServerFixture server_;
  std::string mono_, stereo_;
};

TEST_F(MarkFileCalls, MarksTravelAsTheirJsonFormsAndAreWrittenAsXK3) {
  const json groups = json::parse(R"([{"isVisible":true,"label":"Color1","colorID":0}])");
  const json marks = json::parse(
      R"([{"frame":1000,"lenFrm":0,"label":"A","pan":0,"isLocked":false,"groupID":0}])");
  const auto path = server_.dir().file("a.xk3");
  // The arguments run marks, groups, audio, target path, and a successful write replies with the
  // path it wrote.
  const auto written = server_.call("WriteMarkFile", json::array({marks, groups, mono_, path}));
  ASSERT_EQ(written.status, 200) << written.body;
  EXPECT_EQ(written.json, path);
  // The byte count pins the size of the XK3 output for exactly one group and one mark.
  EXPECT_EQ(readFileBytes(path).size(), 70u);

  // With an empty page-groups list, the groups in the reply must come from the file itself, so the
  // round trip returns both lists unchanged.
  const auto read = server_.call("ReadMarkFile", json::array({mono_, path, json::array()}));
  ASSERT_EQ(read.status, 200) << read.body;
  EXPECT_EQ(read.json, (json{{"MarkGroups", groups}, {"Marks", marks}}));

  // A text file answers with the page's own groups, and keys the page leaves out read as zero.
  const auto text = server_.dir().file("labels.txt");
  // One tab-separated line whose last field "G" names a group; it is matched against the page's
  // groups, so the mark gets groupID 1, G's index in `pageGroups`.
  writeFileBytes(text, "x\t5\tB\tG\n");
  const json pageGroups = json::parse(R"([{"label":"F"},{"isVisible":true,"label":"G"}])");
  const auto fromText = server_.call("ReadMarkFile", json::array({mono_, text, pageGroups}));
  ASSERT_EQ(fromText.status, 200) << fromText.body;
  EXPECT_EQ(fromText.json["MarkGroups"],
            json::parse(R"([{"isVisible":false,"label":"F","colorID":0},
                            {"isVisible":true,"label":"G","colorID":0}])"));
  // Frame 5 comes from the second field and label B from the third, while lenFrm, pan and isLocked
  // take their zero values.
  EXPECT_EQ(fromText.json["Marks"], json::parse(R"([{"frame":5,"lenFrm":0,"label":"B","pan":0,
                                                    "isLocked":false,"groupID":1}])"));
}

TEST_F(MarkFileCalls, FailuresAreRejectedCallsWithTheirTexts) {
  const auto path = server_.dir().file("a.xk3");
  // Only frame and label are given; this write must still succeed so that the rejected calls below
  // have a file to leave untouched.
  const json marks = json::parse(R"([{"frame":1000,"label":"A"}])");
  ASSERT_EQ(server_.call("WriteMarkFile", json::array({marks, json::array(), mono_, path})).status,
            200);
  const struct {
    const char* op;
    json args;
    std::string error;
  } cases[] = {
      {"ReadMarkFile", {stereo_, path, json::array()}, "error: different audio formats"},
      {"ReadMarkFile", {"closed.wav", path, json::array()}, "error: audio does not exist"},
      {"WriteMarkFile", {marks, json::array(), "closed.wav", path}, "error: audio does not exist"},
      {"WriteMarkFile",
       {json::parse(R"([{"label":"😀"}])"), json::array(), mono_, path},
       "error: [😀] cannot be encoded in Shift JIS"},
  };
  // Every case must come back as HTTP 400 with its exact text in the reply's "error" field.
  for (const auto& c : cases) {
    const auto reply = server_.call(c.op, c.args);
    EXPECT_EQ(reply.status, 400) << c.error;
    EXPECT_EQ(reply.json["error"], c.error);
  }
  // A field of the wrong type is the page's mistake: rejected, and the file keeps its marks.
  for (const char* bad : {R"({"frame":"1000"})", R"({"frame":1000.5})", R"({"lenFrm":1e300})",
                          R"({"groupID":9223372036854775808})", R"({"isLocked":1})", "[]"}) {
    // Each bad mark is a string frame, a fractional frame, a lenFrm too large for an integer, a
    // groupID one past the int64 maximum, a numeric isLocked, or an array in place of an object.
    const auto reply =
        server_.call("WriteMarkFile",
                     json::array({json::array({json::parse(bad)}), json::array(), mono_, path}));
    EXPECT_EQ(reply.status, 400) << bad;
  }
  // Reading back frame 1000 shows that none of the rejected writes touched the file written above.
  EXPECT_EQ(server_.call("ReadMarkFile", json::array({mono_, path, json::array()}))
                .json["Marks"][0]["frame"],
            1000);
}

}  // namespace
}  // namespace kelmiro::testing
