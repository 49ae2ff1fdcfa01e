/*
 * Writes formatted log lines to one file and rotates it by size. The full file is renamed with a
 * timestamp and a fresh file is opened at the same path. A background thread then gzips the
 * renamed file and deletes old rotations. spdlog's base_sink holds its mutex around sink_it_ and
 * flush_, so file_, size_ and the start of the thread are serialized; the thread touches only
 * copied paths.
 */
#include "util/rotating_file_sink.h"

#include <zlib.h>

#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

namespace kelmiro::util {
namespace {

namespace fs = std::filesystem;

// "2006-01-02T15-04-05.000" in local time: sortable, and valid in file names everywhere.
std::string rotationStamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The milliseconds of the same instant, appended after the seconds as .000 to .999.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[40];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H-%M-%S", &local);
  std::snprintf(text + n, sizeof text - n, ".%03d", static_cast<int>(millis));
  return text;
}

bool gzipFile(const fs::path& source, const fs::path& target) {
  std::FILE* in = std::fopen(source.c_str(), "rb");
  if (!in) return false;
  gzFile out = gzopen(target.c_str(), "wb");
  if (!out) {
    std::fclose(in);
    return false;
  }
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
    if (gzwrite(out, buffer.data(), static_cast<unsigned>(n)) != static_cast<int>(n)) {
      ok = false;
      break;
    }
  }
  // fread returning 0 ends the loop both at end of file and on a read error; ferror tells them
  // apart.
  ok = ok && !std::ferror(in);
  std::fclose(in);
  // gzclose is evaluated first, so it runs even after a failed write and always closes the output.
  ok = gzclose(out) == Z_OK && ok;
  return ok;
}

// Rotated files are "<stem>-<stamp><ext>" and "<stem>-<stamp><ext>.gz" beside the log file.
bool isRotatedFile(const fs::path& candidate, const fs::path& log) {
  const std::string name = candidate.filename().string();
  const std::string prefix = log.stem().string() + "-";
  const std::string ext = log.extension().string();
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  return name.ends_with(ext) || name.ends_with(ext + ".gz");
}

void deleteOldRotations(const fs::path& log, std::chrono::seconds maxAge) {
  std::error_code error;
  const auto limit = fs::file_time_type::clock::now() - maxAge;
  for (const auto& entry : fs::directory_iterator(log.parent_path(), error)) {
    if (!entry.is_regular_file(error) || !isRotatedFile(entry.path(), log)) continue;
    if (entry.last_write_time(error) < limit) fs::remove(entry.path(), error);
  }
}

}  // namespace

RotatingFileSink::RotatingFileSink(std::string path, uint64_t maxBytes, std::chrono::seconds maxAge)
    : path_(std::move(path)), maxBytes_(maxBytes), maxAge_(maxAge) {
  open();
}

RotatingFileSink::~RotatingFileSink() {
  waitForHousekeeping();
  if (file_) std::fclose(file_);
}

void RotatingFileSink::waitForHousekeeping() {
  if (housekeeper_.joinable()) housekeeper_.join();
}

void RotatingFileSink::open() {
  // A log file that cannot be opened makes the writes fail silently; the program goes on.
  file_ = std::fopen(path_.c_str(), "ab");
  std::error_code error;
  // Counting starts from the existing file's length, so reopening keeps the same limit; a failed
  // size query counts as empty.
  const auto existing = fs::file_size(path_, error);
  size_ = error ? 0 : existing;
}

void RotatingFileSink::rotate() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  // The last rotated file is compressed before its name could be chosen again.
  waitForHousekeeping();
  const fs::path log(path_);
  const std::string stem = log.stem().string() + "-" + rotationStamp();
  const std::string ext = log.extension().string();
  fs::path rotated = log.parent_path() / (stem + ext);
  std::error_code error;
  // Another rotation in the same millisecond, or a leftover file, gets .1, .2 and so on before the
  // extension, checked against both the plain name and the .gz name.
  for (int n = 1; fs::exists(rotated, error) || fs::exists(fs::path(rotated) += ".gz", error);
       ++n) {
    rotated = log.parent_path() / (stem + "." + std::to_string(n) + ext);
  }
  fs::rename(log, rotated, error);
  open();
  // After a failed rename the same file is reopened and no compression starts, so the next
  // overflowing line tries again.
  if (error) return;

  const auto maxAge = maxAge_;
  housekeeper_ = std::thread([log, rotated, maxAge] {
    fs::path compressed = rotated;
    compressed += ".gz";
    std::error_code ignored;
    if (gzipFile(rotated, compressed)) {
      fs::remove(rotated, ignored);
    } else {
      // A failed compression deletes the partial .gz and keeps the uncompressed rotated file.
      fs::remove(compressed, ignored);
    }
    deleteOldRotations(log, maxAge);
  });
}

void RotatingFileSink::sink_it_(const spdlog::details::log_msg& message) {
  spdlog::memory_buf_t line;
  formatter_->format(message, line);
  // An empty file never rotates, so a line longer than maxBytes is still written. With maxBytes
  // 100, size 90 and a 20-byte line, 110 > 100 rotates first.
  if (size_ > 0 && size_ + line.size() > maxBytes_) rotate();
  if (!file_) return;
  if (std::fwrite(line.data(), 1, line.size(), file_) == line.size()) size_ += line.size();
  // Every line reaches the file at once: WriteLOG appends beside this writer, and a crash
  // must not lose the lines before it.
  std::fflush(file_);
}

void RotatingFileSink::flush_() {
  if (file_) std::fflush(file_);
}

}  // namespace kelmiro::util
