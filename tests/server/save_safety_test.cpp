// Saving never costs the file saved over: a save killed mid-write, a save onto a full disk and a
// failed Save As leave it byte for byte as it was, and Save As onto another open file is refused.
#include <sys/mount.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/model/setting_records.h"
#include "support/program.h"
#include "support/server_fixture.h"
#include "support/test_support.h"

namespace kelmiro::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

void sox(const std::string& arguments) {
  ASSERT_EQ(runCommand("sox " + arguments).exitCode, 0) << arguments;
}

// The temporary file a save of `target` writes, with its size; nothing while there is none.
std::optional<uintmax_t> temporarySize(const std::string& target) {
  const fs::path path(target);
  const std::string prefix = "." + path.filename().string() + ".";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(path.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && name.ends_with(".tmp")) {
      const auto size = fs::file_size(entry.path(), error);
      if (!error) return size;
    }
  }
  return std::nullopt;
}

// The real program is killed with SIGKILL while it writes a large WAV file, at points from the
// first bytes to nearly the whole file; the file saved over keeps every byte.
TEST(SaveSafety, ASaveKilledMidWriteLeavesTheOldFileAsItWas) {
  TempDir dir;
  const std::string source = dir.file("long.wav");
  const std::string other = dir.file("other.wav");
  // Four minutes of 48 kHz stereo: 46 MB, long enough to be caught while it is written.
  sox("-n -r 48000 -c 2 -b 16 " + source + " synth 240 sine 440 sine 660");
  sox("-n -r 48000 -c 2 -b 16 " + other + " synth 200 sine 220 sine 330");
  const std::string sourceBytes = readFileBytes(source);
  const std::string otherBytes = readFileBytes(other);
  const auto newSize = static_cast<double>(sourceBytes.size() - 48000 * 4);

  const struct {
    const char* name;
    std::string target;
    double killAt;  // share of the new file written when the kill is sent
    std::function<json()> call;
  } cases[] = {
      {"SaveWav, at its first bytes", source, 0,
       [&] {
         return json::array({"SaveWav", json::array({source})});
       }},
      {"SaveWav, halfway", source, 0.5,
       [&] {
         return json::array({"SaveWav", json::array({source})});
       }},
      {"CreateWavAsOtherFile over a file, three quarters in", other, 0.75,
       [&] {
         return json::array({"CreateWavAsOtherFile", json::array({source, other})});
       }},
      {"SaveWavRange over a file, halfway", other, 0.5,
       [&] {
         return json::array({"SaveWavRange", json::array({source, dir.path().string(), "other.wav",
                                                          0, 48000 * 200})});
       }},
  };
  int killed = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string token = "kill-test-token";
    Program program({"--no-browser", "--port", "0"}, dir.path().string(), token);
    const auto listening = program.line();
    ASSERT_TRUE(listening);
    const int port = portOf(*listening);
    ASSERT_EQ(callProgram(port, token, "AddAnalysis", json::array({source}))["SampleRate"], 48000);
    // An edit, so that a finished save would differ from the old file.
    ASSERT_TRUE(callProgram(port, token, "Cut", json::array({source, 0, 48000, 0})).is_null());

    const json request = c.call();
    std::thread saving([&] { callProgram(port, token, request[0], request[1]); });
    const auto threshold = static_cast<uintmax_t>(newSize * c.killAt);
    bool caught = false;
    for (int spin = 0; spin < 2'000'000 && !caught; ++spin) {
      const auto size = temporarySize(c.target);
      caught = size && *size >= threshold && *size > 0;
      if (!caught) std::this_thread::yield();
    }
    program.kill();
    saving.join();
    ASSERT_TRUE(caught) << "the save was never seen writing";
    ++killed;
    EXPECT_EQ(readFileBytes(source), sourceBytes);
    EXPECT_EQ(readFileBytes(other), otherBytes);
    // The half-written temporary file is all a kill leaves; it is not the user's file.
    EXPECT_TRUE(temporarySize(c.target));
    for (const auto& name : namesIn(dir.path().string())) {
      if (name.ends_with(".tmp")) fs::remove(dir.file(name));
    }
  }
  EXPECT_EQ(killed, 4);
}

// A tmpfs of 1 MiB over the settings folder, removed at the end.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& folder) : folder_(folder) {
    fs::create_directories(folder);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") == 0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

  // Takes every free byte with one file.
  void fill() {
    std::ofstream filler(folder_ + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
  }
  void unfill() { fs::remove(folder_ + "/filler"); }

 private:
  std::string folder_;
  bool mounted_ = false;
  std::string error_;
};

TEST(SaveSafety, ASaveOntoAFullDiskLeavesTheOldFileAsItWas) {
  ServerFixture server;
  const std::string folder = server.dir().file("config") + "/Norvane/kelmiro-9/20231120/settings";
  SmallDisk disk(folder);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.error();
  const auto file = [&](const std::string& name) { return folder + "/" + name; };

  const std::string audio = file("audio.wav");
  sox("-n -r 16000 -c 1 -b 16 " + audio + " synth 0.5 sine 300");
  sox("-n -r 16000 -c 1 -b 16 " + file("other.wav") + " synth 0.3 sine 500");
  ASSERT_EQ(server.call("AddAnalysis", {audio}).status, 200);
  ASSERT_EQ(server.call("Cut", {audio, 0, 800, 0}).status, 200);
  const json groups = json::array({{{"isVisible", true}, {"label", "Color1"}, {"colorID", 0}}});
  const json marks = json::array({{{"frame", 10},
                                   {"lenFrm", 0},
                                   {"label", "a"},
                                   {"pan", -1},
                                   {"isLocked", false},
                                   {"groupID", 0}}});
  ASSERT_EQ(server.call("WriteMarkFile", {json::array(), groups, audio, file("marks.xk3")}).status,
            200);
  for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
           {"f0.txt", "0\t0.000\t-1\r\n"},
           {"formants.txt", "FrameShift = 5\r\n"},
           {"general.json", "{\"arrowKeyShiftMSec\":7}"},
           {"audio-usage-date.txt", "/old.wav\t1000\n"}}) {
    writeFileBytes(file(name), text);
  }

  const auto fzero = app::defaultSetting<app::FZeroSetting>();
  const auto formant = app::defaultSetting<app::FormantSetting>();
  const struct {
    const char* op;
    json args;
    const char* target;  // the file the save would replace (or create)
  } cases[] = {
      {"SaveWav", {audio}, "audio.wav"},
      {"SaveWavRange", {audio, folder, "other.wav", 0, 100}, "other.wav"},
      {"WriteMarkFile", {marks, groups, audio, file("marks.xk3")}, "marks.xk3"},
      {"ExportFZeroFile", {audio, file("f0.txt"), fzero, -1}, "f0.txt"},
      {"ExportFormantFile", {audio, file("formants.txt"), formant, -1}, "formants.txt"},
      {"SaveGeneralSettingToFile", {app::defaultSetting<app::GeneralSetting>()}, "general.json"},
      {"SaveAudioUsageDatesToFile", json::array({json::object({{"/new.wav", 2000}})}),
       "audio-usage-date.txt"},
      // A setting saved for the first time: no empty file is left to fail the next read.
      {"SaveSegmentSettingToFile",
       {app::defaultSetting<app::segment::SegmentSetting>()},
       "segment.json"},
      // Last: once it succeeds, the file answers to its new key only.
      {"CreateWavAsOtherFile", {audio, file("other.wav")}, "other.wav"},
  };
  std::map<std::string, std::string> before;
  for (const auto& name : namesIn(folder)) before[name] = readFileBytes(file(name));
  disk.fill();
  const auto names = namesIn(folder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    const auto reply = server.call(c.op, c.args);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.json.value("error", ""),
              "write " + file(c.target) + ": No space left on device");
    EXPECT_EQ(namesIn(folder), names);
    for (const auto& [name, bytes] : before) EXPECT_EQ(readFileBytes(file(name)), bytes) << name;
  }
  // The failed Save As left the file under its old key.
  EXPECT_EQ(server.call("GetNumOfFrames", {audio}).json, 8000 - 800);
  EXPECT_EQ(server.call("GetNumOfFrames", {file("other.wav")}).json["error"],
            "error: audio does not exist");

  // With room again, the same saves succeed.
  disk.unfill();
  for (const auto& c : cases) EXPECT_EQ(server.call(c.op, c.args).status, 200) << c.op;
  EXPECT_NE(readFileBytes(audio), before["audio.wav"]);
}

TEST(SaveSafety, AFailedSaveAsChangesNeitherKeyNorFile) {
  ServerFixture server;
  const auto file = [&](const std::string& name) { return server.dir().file(name); };
  const std::string audio = file("audio.wav");
  const std::string other = file("other.wav");
  sox("-n -r 16000 -c 1 -b 16 " + audio + " synth 0.5 sine 300");
  sox("-n -r 16000 -c 1 -b 16 " + other + " synth 0.3 sine 500");
  fs::create_directory(file("folder.wav"));
  ASSERT_EQ(server.call("AddAnalysis", {audio}).status, 200);
  ASSERT_EQ(server.call("AddAnalysis", {other}).status, 200);
  ASSERT_EQ(server.call("Cut", {other, 0, 100, 0}).status, 200);
  const std::string audioBytes = readFileBytes(audio);
  const std::string otherBytes = readFileBytes(other);
  const std::string untitled = server.call("AddEmptyAudio", {16, 16000, 1}).json;

  const struct {
    std::string key;
    std::string target;
    std::string error;
  } cases[] = {
      {audio, other, "error: cannot overwrite an open file: " + other},
      {audio, file("missing/a.wav"),
       "open " + file("missing/a.wav") + ": No such file or directory"},
      {audio, file("folder.wav"), "error: not a regular file: " + file("folder.wav")},
      {untitled, file("new.wav"), "error: invalid value;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(server.call("CreateWavAsOtherFile", {c.key, c.target}).json["error"], c.error);
    // Both files answer to their old keys with their data; nothing answers to the target.
    EXPECT_EQ(server.call("GetNumOfFrames", {audio}).json, 8000);
    EXPECT_EQ(server.call("GetNumOfFrames", {other}).json, 4800 - 100);
    EXPECT_EQ(server.call("GetNumOfFrames", {untitled}).json, 0);
    if (c.target != other) {
      EXPECT_EQ(server.call("GetNumOfFrames", {c.target}).json["error"],
                "error: audio does not exist");
    }
    EXPECT_EQ(readFileBytes(audio), audioBytes);
    EXPECT_EQ(readFileBytes(other), otherBytes);
    EXPECT_FALSE(fs::exists(file("new.wav")));
  }
  // A Save As that succeeds moves the key only then.
  EXPECT_EQ(server.call("CreateWavAsOtherFile", {audio, file("moved.wav")}).status, 200);
  EXPECT_EQ(server.call("GetNumOfFrames", {file("moved.wav")}).json, 8000);
  EXPECT_EQ(server.call("GetNumOfFrames", {audio}).json["error"], "error: audio does not exist");
}

TEST(SaveSafety, ASavedFileKeepsItsPermissionsAndItsLink) {
  ServerFixture server;
  const auto file = [&](const std::string& name) { return server.dir().file(name); };
  sox("-n -r 16000 -c 1 -b 16 " + file("real.wav") + " synth 0.5 sine 300");
  fs::create_symlink(file("real.wav"), file("link.wav"));
  ::chmod(file("real.wav").c_str(), 0640);
  ASSERT_EQ(server.call("AddAnalysis", {file("link.wav")}).status, 200);
  ASSERT_EQ(server.call("Cut", {file("link.wav"), 0, 800, 0}).status, 200);
  ASSERT_EQ(server.call("SaveWav", {file("link.wav")}).status, 200);

  EXPECT_TRUE(fs::is_symlink(file("link.wav")));
  EXPECT_EQ(fs::file_size(file("real.wav")), 44u + (8000 - 800) * 2);
  struct stat info {};
  ASSERT_EQ(::stat(file("real.wav").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // A new file gets what any new file gets.
  ASSERT_EQ(server
                .call("SaveWavRange",
                      {file("link.wav"), server.dir().path().string(), "range.wav", 0, 100})
                .status,
            200);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ASSERT_EQ(::stat(file("range.wav").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
  EXPECT_EQ(namesIn(server.dir().path().string()),
            (std::set<std::string>{"config", "link.wav", "range.wav", "real.wav"}));
}

}  // namespace
}  // namespace kelmiro::testing
