// The settings files, the recent-files list and the application menus as the page meets them:
// bound calls over HTTP, the files they leave, and the menu model and its items' actions.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/page_client.h"
#include "support/server_fixture.h"

namespace kelmiro::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Drives the settings, recent-files and menu calls over HTTP and checks both the replies and the
// bytes they leave on disk. SettingCalls gives each test its own ServerFixture and a path into
// that fixture's settings folder, so a test can plant a file with put or read one back with
// readFileBytes around the server's own save and get calls. The menu test pairs a ServerFixture
// with a PageClient: a menu-changing call is made, the page waits for shell:menu, then each item
// id is posted to /shell/menu/<id> and the event that item raises is awaited on the page.
class SettingCalls : public ::testing::Test {
 protected:
  std::string file(const std::string& name) const {
    // The server saves settings under this folder: the round-trip test reads the saved bytes back
    // from this path.
    return server_.dir().file("config/Norvane/kelmiro-9/20231120/settings/" + name);
  }
  void put(const std::string& name, const std::string& bytes) const {
    // create_directories lets a test plant a file before any save has made the folder, and does
    // nothing if it already exists.
    std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
    writeFileBytes(file(name), bytes);
  }

  ServerFixture server_;
};

TEST_F(SettingCalls, SettingsRoundTripThroughTheirFiles) {
  // Expected back from the file byte for byte, so the key order and number formatting written here
  // are the ones the server writes.
  const std::string segment =
      R"({"spanMSec":25,"minDataSpan":4,"skipLimitSpan":5,"marginMSec":250,)"
      R"("dataThresholdDb":55,"skipThresholdDb":45})";
  // post sends the body exactly as written, wrapped in an array of one argument, instead of
  // letting the client serialize it.
  ASSERT_EQ(server_.post("/call/SaveSegmentSettingToFile", "[" + segment + "]").status, 200);
  EXPECT_EQ(readFileBytes(file("segment.json")), segment);
  EXPECT_EQ(server_.call("GetSegmentSettingFromFile").json, json::parse(segment));

  // The page's keys in any order; the file keeps the table's order and the shortest floats.
  const json wide = json::parse(R"({"colorType":2,"windowName":"BLACKMAN","fftPoints":512,
      "isNarrow":false,"windowWidthMSec":5.0,"preEmphasis":0.97,"maxHz":8000,"shiftMSec":2.5,
      "powerRange":50,"minHz":0})");
  // isNarrow false sends the save to wide-spectrogram.json only; the next line checks that no
  // narrow file appears.
  ASSERT_EQ(server_.call("SaveSpectrogramSettingToFile", json::array({wide})).status, 200);
  EXPECT_FALSE(std::filesystem::exists(file("narrow-spectrogram.json")));
  // windowWidthMSec 5.0 is written as 5, and isPeakEnhancementEnabled, absent from the value sent,
  // is written as false.
  EXPECT_EQ(readFileBytes(file("wide-spectrogram.json")),
            R"({"isNarrow":false,"windowWidthMSec":5,"fftPoints":512,"windowName":"BLACKMAN",)"
            R"("shiftMSec":2.5,"preEmphasis":0.97,"maxHz":8000,"minHz":0,"powerRange":50,)"
            R"("isPeakEnhancementEnabled":false,"colorType":2})");
  // The single argument picks which file is read: false reads the wide one saved above.
  const auto back = server_.call("GetSpectrogramSettingFromFile", json::array({false}));
  EXPECT_EQ(back.json["windowName"], "BLACKMAN");
  EXPECT_EQ(back.json["fftPoints"], 512);
}

TEST_F(SettingCalls, AFileFromALaterVersionReadsAndABrokenOneIsARejectedRead) {
  // The file lacks most keys and has one the setting does not know; the read keeps fftPoints,
  // reports isNarrow true and drops addedLater.
  put("narrow-spectrogram.json", R"({"fftPoints":2048,"addedLater":{"a":[1]}})");
  const auto narrow = server_.call("GetSpectrogramSettingFromFile", json::array({true}));
  ASSERT_EQ(narrow.status, 200) << narrow.body;
  EXPECT_EQ(narrow.json["isNarrow"], true);
  EXPECT_EQ(narrow.json["fftPoints"], 2048);
  EXPECT_FALSE(narrow.json.contains("addedLater"));

  const struct {
    const char* file;
    const char* content;
    const char* op;
    std::string error;
  } cases[] = {
      {"power.json", R"({"windowWidthMSec":)", "GetPowerSettingFromFile",
       "json: parse error at line 1, column 20"},
      {"formant.json", R"({"order":16.5})", "GetFormantSettingFromFile",
       "json: cannot unmarshal number 16.5 into FormantSetting.order of type int"},
      {"sts-view.json", R"({"isLogScale":"no"})", "GetSTSViewSettingFromFile",
       "json: cannot unmarshal string into STSViewSetting.isLogScale of type bool"},
  };
  for (const auto& c : cases) {
    put(c.file, c.content);
    const auto reply = server_.call(c.op);
    EXPECT_EQ(reply.status, 400) << c.file;
    // Only the prefix of the error is compared, so the server may append more text after it.
    EXPECT_EQ(reply.json["error"].get<std::string>().substr(0, c.error.size()), c.error);
  }
  // general.json was never written, so the read fails on opening the file.
  EXPECT_EQ(server_.call("GetGeneralSettingFromFile").json["error"],
            "open " + file("general.json") + ": No such file or directory");

  // The page's value is checked as strictly as a file's.
  const auto fraction =
      server_.call("SaveFZeroSettingToFile", json::array({json::parse(R"({"anaMinHz":85.5})")}));
  EXPECT_EQ(fraction.status, 400);
  // A rejected save leaves no file behind.
  EXPECT_FALSE(std::filesystem::exists(file("fzero.json")));
}

TEST_F(SettingCalls, TheRecentFilesMapRoundTripsAsLines) {
  const json dates = {{"C:\\my files\\a.wav", 1700000000000}, {"/b.wav", 5}};
  ASSERT_EQ(server_.call("SaveAudioUsageDatesToFile", json::array({dates})).status, 200);
  // Lines are tab-separated and LF-ended, in key order: "/b.wav" comes first because '/' sorts
  // before 'C'.
  EXPECT_EQ(readFileBytes(file("audio-usage-date.txt")),
            "/b.wav\t5\nC:\\my files\\a.wav\t1700000000000\n");
  EXPECT_EQ(server_.call("GetAudioUsageDatesFromFile").json, dates);

  // A date that is not a number fails the whole read with 400.
  put("audio-usage-date.txt", "/a.wav\tyesterday\n");
  const auto broken = server_.call("GetAudioUsageDatesFromFile");
  EXPECT_EQ(broken.status, 400);
  EXPECT_EQ(broken.json["error"], "parsing \"yesterday\": invalid syntax");
}

// The shell's menu items run their actions: events with their arguments, and full screen.
TEST(MenuCalls, TheShownMenuIsThePagesAndItsItemsAct) {
  ServerFixture server;
  PageClient page(server.port(), server.token());
  // The argument is the recent-files list that the openRecentAudioFile items are built from.
  ASSERT_EQ(
      server.call("ChangeToAnalyzeMenu", json::array({json::array({"C:\\a.wav", "D:\\b.wav"})}))
          .status,
      200);
  const auto menu = page.waitFor("shell:menu", 5s);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->data["menus"].size(), 9u);

  const struct {
    const char* id;
    const char* event;
    json data;
  } cases[] = {
      {"openRecentAudioFile.2", "openRecentAudioFile", "D:\\b.wav"},
      {"showDSPDialog.saw", "showDSPDialog", "saw"},
      {"analyzeFzero", "analyzeFzero", nullptr},
      {"fullScreen", "shell:fullscreen", {{"on", true}}},
      {"unFullScreen", "shell:fullscreen", {{"on", false}}},
  };
  std::map<std::string, size_t> seen;
  for (const auto& c : cases) {
    EXPECT_EQ(server.post(std::string("/shell/menu/") + c.id, "").status, 200) << c.id;
    // seen counts how many of each event name were already matched, so the two shell:fullscreen
    // cases wait for the first and then the second such event.
    const auto event = page.waitFor(c.event, 5s, seen[c.event]++);
    ASSERT_TRUE(event) << c.id;
    EXPECT_EQ(event->data, c.data) << c.id;
  }

  // The file-open menu has no analysis items: their ids are gone with it.
  ASSERT_EQ(server.call("ChangeToAudioReadMenu").status, 200);
  // Index 1: the first shell:menu was already consumed by the wait above.
  ASSERT_TRUE(page.waitFor("shell:menu", 5s, 1));
  EXPECT_EQ(server.post("/shell/menu/analyzeFzero", "").status, 404);
  EXPECT_EQ(server.post("/shell/menu/openAudioFile", "").status, 200);
  EXPECT_TRUE(page.waitFor("openAudioFile", 5s));
}

}  // namespace
}  // namespace kelmiro::testing
