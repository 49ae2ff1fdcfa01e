// The log file: JSON lines, levels, the view's own lines, rotation with compression and ageing.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <regex>
#include <set>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/log.h"
#include "support/test_support.h"
#include "util/rotating_file_sink.h"

namespace kelmiro::testing {
namespace {

namespace fs = std::filesystem;

// Parses each line as its own JSON document; a line that is not valid JSON makes parse throw and
// fails the test, and a final line feed adds no empty line.
std::vector<nlohmann::json> jsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// Reads a whole gzip file through zlib in 4096-byte chunks until gzread returns 0 at end of data
// or a negative value on error.
std::string gunzip(const fs::path& path) {
  gzFile in = gzopen(path.c_str(), "rb");
  std::string out;
  char buffer[4096];
  int n;
  while ((n = gzread(in, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  gzclose(in);
  return out;
}

// The expected lists show that "verbose" filters like "info" and that warnings are written as
// WARN.
TEST(Logger, WritesJsonLinesAtTheChosenLevel) {
  TempDir dir;
  const std::string path = dir.file("app.log");
  struct Case {
    std::string level;
    std::vector<std::string> expected;
  };
  for (const auto& [level, expected] : std::vector<Case>{
           {"debug", {"DEBUG", "INFO", "WARN", "ERROR"}},
           {"info", {"INFO", "WARN", "ERROR"}},
           {"verbose", {"INFO", "WARN", "ERROR"}},
           {"error", {"ERROR"}},
       }) {
    SCOPED_TRACE(level);
    // Starts every case from no file, so lines from the previous level are not counted.
    fs::remove(path);
    app::setLogger(level, std::make_shared<util::RotatingFileSink>(path));
    spdlog::debug("d");
    spdlog::info("i \"quoted\"\n");
    spdlog::warn("w");
    spdlog::error("e");
    // Flushing and dropping the logger here makes the file complete before it is read; the next
    // case installs its own.
    spdlog::shutdown();
    const auto lines = jsonLines(readFileBytes(path));
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i]["level"], expected[i]);
      EXPECT_EQ(lines[i].begin().key(), "level");  // an object: keys sorted, all three present
      EXPECT_TRUE(std::regex_match(
          lines[i]["time"].get<std::string>(),
          std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d))")));
    }
    if (level == "info") {
      // At "info" the debug line is filtered out, so lines[0] is the info message; its quotes and
      // line feed are escaped in the JSON and come back byte for byte.
      EXPECT_EQ(lines[0]["msg"], "i \"quoted\"\n");
    }
  }
}

TEST(Logger, WriteLogAppendsTheViewsTextUnchanged) {
  TempDir dir;
  app::App application("{}", {});
  application.logFilePath = dir.file("view.log");
  ASSERT_TRUE(app::WriteLOG(application, "{\"time\":\"t\",\"error\":\"x\"}\n"));
  ASSERT_TRUE(app::WriteLOG(application, "second"));
  EXPECT_EQ(readFileBytes(application.logFilePath), "{\"time\":\"t\",\"error\":\"x\"}\nsecond");
  // Masking with perms::all keeps only permission bits, so the check is that a new log file is
  // created as rw-r--r--.
  EXPECT_EQ(fs::status(application.logFilePath).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);

  // Missing parent folders are not created; the error text carries the system's message.
  application.logFilePath = dir.file("missing/folder/view.log");
  const auto failed = app::WriteLOG(application, "x");
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().text.find("No such file or directory"), std::string::npos);
}

// A 250-byte limit makes six padded lines overflow the file more than once; ageing must delete the
// old rotated file of this log but leave notes.txt, though both are 31 days old.
TEST(RotatingFileSink, RotatesCompressedAndDropsOldFiles) {
  TempDir dir;
  const fs::path log = dir.path() / "norvane.kelmiro-9.log";
  // A rotated file from long ago, and an unrelated file that stays.
  const fs::path old = dir.path() / "norvane.kelmiro-9-2001-01-01T00-00-00.000.log.gz";
  writeFileBytes(old.string(), "old");
  fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(24 * 31));
  writeFileBytes(dir.file("notes.txt"), "keep");
  fs::last_write_time(dir.file("notes.txt"),
                      fs::file_time_type::clock::now() - std::chrono::hours(24 * 31));

  auto sink = std::make_shared<util::RotatingFileSink>(log.string(), 250);
  app::setLogger("info", sink);
  for (int i = 0; i < 6; ++i) spdlog::info("line number {} with some padding text", i);
  // The checks below need housekeeping to have finished, so the test blocks on it before listing
  // the directory.
  sink->waitForHousekeeping();

  std::vector<fs::path> rotated;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    if (entry.path().extension() == ".gz") rotated.push_back(entry.path());
  }
  ASSERT_GE(rotated.size(), 2u);
  EXPECT_FALSE(fs::exists(old));
  EXPECT_TRUE(fs::exists(dir.file("notes.txt")));

  // Nothing is lost: the compressed parts and the current file hold every line once.
  std::string all = readFileBytes(log.string());
  for (const auto& path : rotated) {
    EXPECT_TRUE(std::regex_match(
        path.filename().string(),
        std::regex(R"(norvane\.kelmiro-9-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.\d{3}(\.\d+)?\.log\.gz)")))
        << path;
    all += gunzip(path);
  }
  // Multisets compare counts, so line order across parts does not matter, but a lost or doubled
  // line fails.
  std::multiset<std::string> messages;
  for (const auto& line : jsonLines(all)) messages.insert(line["msg"]);
  std::multiset<std::string> expected;
  for (int i = 0; i < 6; ++i)
    expected.insert("line number " + std::to_string(i) + " with some padding text");
  EXPECT_EQ(messages, expected);
  EXPECT_LE(fs::file_size(log), 250u);
  // Drops the logger that holds the sink before the temporary directory is removed at scope end.
  spdlog::shutdown();
}

}  // namespace
}  // namespace kelmiro::testing
