// Storing a dropped file: what is checked before the first byte is written and while the bytes
// come, and that nothing stays behind when a check fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "shell/dropped_file.h"
#include "support/test_support.h"

namespace kelmiro::testing {
namespace {

namespace fs = std::filesystem;
using shell::DroppedFile;
using namespace std::string_literals;

bool folderEmpty(const TempDir& dir) {
  return fs::is_empty(dir.path());
}

TEST(DroppedFile, AFileTheVolumeHasNoRoomForIsRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  const auto file =
      DroppedFile::begin(dir.path().string(), "huge.wav", std::numeric_limits<uint64_t>::max() / 2);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().status, 507);
  EXPECT_TRUE(file.error().text.starts_with("error: not enough free space for huge.wav: "));
  EXPECT_TRUE(folderEmpty(dir));
}

TEST(DroppedFile, TheHeaderIsCheckedAcrossPiecesAndAnUnfinishedFileIsRemoved) {
  TempDir dir;
  const std::string bytes = "RIFF\x24\0\0\0WAVEfmt "s;
  {
    auto file = DroppedFile::begin(dir.path().string(), "a.wav", bytes.size());
    ASSERT_TRUE(file);
    // The header arrives in pieces smaller than itself.
    for (size_t at = 0; at < bytes.size(); at += 5) {
      ASSERT_TRUE(file->write(std::string_view(bytes).substr(at, 5)));
    }
    const auto path = file->finish();
    ASSERT_TRUE(path);
    EXPECT_EQ(readFileBytes(*path), bytes);
  }
  {
    auto file = DroppedFile::begin(dir.path().string(), "b.wav", bytes.size());
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write("RIFF\x24\0\0\0WA"s));
    const auto wrong = file->write("VX"s);
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().status, 415);
  }
  {
    // The page left before every byte came.
    auto file = DroppedFile::begin(dir.path().string(), "c.wav", bytes.size());
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write(std::string_view(bytes).substr(0, 12)));
    const auto cut = file->finish();
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().text, "error: the dropped file ended after 12 of 16 bytes");
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"a.wav"});
}

}  // namespace
}  // namespace kelmiro::testing
