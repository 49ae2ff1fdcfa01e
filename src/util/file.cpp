/*
 * Wraps POSIX descriptors as byte sources. File owns one descriptor: readAt reads at explicit
 * offsets with pread, while write appends at the descriptor's position and adds to size_.
 * MemorySource serves the same readAt over a string_view, so its bytes must outlive it. A move
 * leaves -1 behind, which close and the destructor treat as nothing to close.
 */
#include "util/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace kelmiro::util {

Result<size_t> MemorySource::readAt(uint64_t offset, std::span<uint8_t> out) const {
  // An offset at or past the end yields 0 bytes, the end-of-source signal readWholeFile stops on.
  if (offset >= bytes_.size()) return size_t{0};
  const size_t n = std::min<uint64_t>(out.size(), bytes_.size() - offset);
  std::memcpy(out.data(), bytes_.data() + offset, n);
  return n;
}

std::string systemError(std::string_view operation, std::string_view path, int errorNumber) {
  std::string text(operation);
  text += ' ';
  text += path;
  text += ": ";
  text += std::strerror(errorNumber);
  return text;
}

Result<std::filesystem::path> homeFolder() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return fail("$HOME is not defined");
  return std::filesystem::path(home);
}

std::string notRegularFileError(std::string_view path) {
  return "error: not a regular file: " + std::string(path);
}

Result<File> File::openForReading(const std::string& path) {
  // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return fail(systemError("open", path, errno));
  // Built before the checks so that every failure below closes the descriptor through the
  // destructor.
  File file(fd, path, 0);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(systemError("stat", path, errno));
  if (!S_ISREG(info.st_mode)) return fail(notRegularFileError(path));
  // Once the file is known to be regular, the status flags are reset so that O_NONBLOCK no longer
  // applies to reads.
  if (::fcntl(fd, F_SETFL, O_RDONLY) != 0) return fail(systemError("open", path, errno));
  file.size_ = static_cast<uint64_t>(info.st_size);
  return file;
}

Result<File> File::create(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return fail(systemError("open", path, errno));
  return File(fd, path, 0);
}

Result<File> openTextForReading(const std::string& path) {
  auto file = File::openForReading(path);
  // A failed open passes through unchanged; only an oversized file becomes the size error, and it
  // is closed as it leaves.
  if (file && file->size() > kMaxTextFileBytes) return fail(std::string(kFileTooLargeError));
  return file;
}

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), size_(other.size_) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // Releases this object's own descriptor first, dropping any close error; the self-check keeps
    // it from closing the descriptor it is about to take.
    close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    size_ = other.size_;
  }
  return *this;
}

File::~File() {
  close();
}

Status File::sync() {
  if (::fsync(fd_) != 0) return fail(systemError("sync", path_, errno));
  return {};
}

Status File::close() {
  if (fd_ < 0) return {};
  // fd_ is -1 before close runs, so a failed close is never retried and later calls return at
  // once.
  const int result = ::close(std::exchange(fd_, -1));
  if (result != 0) return fail(systemError("close", path_, errno));
  return {};
}

Result<size_t> File::readAt(uint64_t offset, std::span<uint8_t> out) const {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n =
        ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      // A signal interruption is retried; n == 0 is end of file, so fewer bytes come back only at
      // the end.
      if (errno == EINTR) continue;
      return fail(systemError("read", path_, errno));
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

Status File::write(std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(systemError("write", path_, errno));
    }
    done += static_cast<size_t>(n);
  }
  // size_ grows only once every byte has been written.
  size_ += done;
  return {};
}

}  // namespace kelmiro::util
