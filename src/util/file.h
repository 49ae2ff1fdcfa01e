#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "util/result.h"

namespace kelmiro::util {

// Bytes that can be read at any offset: a file, or memory (tests, fuzzing).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills `out` from `offset`; fewer bytes only at the end of the source.
  virtual Result<size_t> readAt(uint64_t offset, std::span<uint8_t> out) const = 0;
  // The size when the source was opened.
  virtual uint64_t size() const = 0;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  Result<size_t> readAt(uint64_t offset, std::span<uint8_t> out) const override;
  uint64_t size() const override { return bytes_.size(); }

 private:
  std::string_view bytes_;
};

// An open file, closed when the object goes. Reads are positional, so one File may be read
// from several places without a shared cursor.
class File final : public ByteSource {
 public:
  // Opens a regular file; anything else (a folder, a named pipe, a device) is refused without
  // waiting on it.
  static Result<File> openForReading(const std::string& path);
  // Creates the file or truncates an existing one, for reading and writing (permission 0666
  // before the umask). For a file that is appended to while it is in use; a file written whole
  // goes through a ReplacementFile.
  static Result<File> create(const std::string& path);

  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() override;

  Result<size_t> readAt(uint64_t offset, std::span<uint8_t> out) const override;
  uint64_t size() const override { return size_; }
  // Appends all the bytes at the current end of what was written.
  Status write(std::span<const uint8_t> bytes);
  // Puts what was written on the disk (fsync).
  Status sync();
  // Closes now, reporting a failure to flush; later calls do nothing.
  Status close();

 private:
  friend class ReplacementFile;
  File(int fd, std::string path, uint64_t size) : fd_(fd), path_(std::move(path)), size_(size) {}
  int fd_ = -1;
  std::string path_;
  uint64_t size_ = 0;
};

// The text of a failed system call on a path, as errors show it: "open a.wav: No such file or
// directory".
std::string systemError(std::string_view operation, std::string_view path, int errorNumber);

// The refusal of a path that names something other than a regular file.
std::string notRegularFileError(std::string_view path);

// Text, settings and mark files are read into memory whole: beyond this size a file cannot be
// one of them. Such a file is refused when opened, and reading one that grows stops there.
inline constexpr uint64_t kMaxTextFileBytes = uint64_t{64} << 20;
inline constexpr std::string_view kFileTooLargeError = "error: the file is larger than 64 MiB";

// File::openForReading, refusing a file larger than kMaxTextFileBytes.
Result<File> openTextForReading(const std::string& path);

// The user's home folder from $HOME.
Result<std::filesystem::path> homeFolder();

}  // namespace kelmiro::util
