#pragma once

#include <cstdint>
#include <cstdio>
#include <expected>
#include <string>
#include <string_view>

namespace kelmiro::shell {

// Why a dropped file was not stored, with the HTTP status that says so.
struct DropFailure {
  int status;
  std::string text;
};

template <class T>
using DropResult = std::expected<T, DropFailure>;

// A file dropped onto the window, being written to disk. A browser hands the page a dropped
// file's bytes, not its path, so the page sends them here and opens the copy. Audio must be WAV;
// mark files (".xk3", ".xk2", ".xmk", ".mrk", ".lbl", ".txt" or no extension) are stored as they
// are. A file is kept only when all its bytes arrived and passed the checks.
// One object belongs to one request's thread.
class DroppedFile {
 public:
  // Starts storing `name` (a bare file name) of `size` bytes in `folder`: refuses a name with
  // folders or control characters, a kind other than the above, and a size the volume has no
  // room for, then creates the file under a name not yet taken there: "a.wav", else "a (1).wav",
  // "a (2).wav", ...
  static DropResult<DroppedFile> begin(const std::string& folder, const std::string& name,
                                       uint64_t size);

  DroppedFile(DroppedFile&& other) noexcept;
  DroppedFile& operator=(DroppedFile&&) = delete;
  DroppedFile(const DroppedFile&) = delete;
  DroppedFile& operator=(const DroppedFile&) = delete;
  // Removes the file unless it was finished.
  ~DroppedFile();

  // Appends the next bytes. Audio whose first 12 bytes are not a RIFF WAVE header fails.
  DropResult<void> write(std::string_view bytes);
  // Closes the file once every announced byte came; its path.
  DropResult<std::string> finish();

 private:
  DroppedFile(std::FILE* file, std::string path, uint64_t size, bool audio)
      : file_(file), path_(std::move(path)), size_(size), audio_(audio) {}
  DropResult<void> checkHeader(std::string_view bytes);

  std::FILE* file_;
  std::string path_;
  uint64_t size_;
  bool audio_;
  uint64_t written_ = 0;
  // The first bytes of audio, until the header is complete.
  std::string header_;
  bool finished_ = false;
};

}  // namespace kelmiro::shell
