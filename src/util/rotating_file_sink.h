#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include <spdlog/sinks/base_sink.h>

namespace kelmiro::util {

// The log file's writer: when a line would take the file past `maxBytes`, the file is renamed
// with the local time of the rotation ("name-2006-01-02T15-04-05.000.log"), compressed to
// ".gz" beside it, and a new file is started; rotated files older than `maxAge` are deleted.
// Compression and clean-up run on a thread of their own so that logging never waits for them.
class RotatingFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  static constexpr uint64_t kDefaultMaxBytes = 100ull * 1024 * 1024;
  static constexpr std::chrono::hours kDefaultMaxAge{24 * 30};

  explicit RotatingFileSink(std::string path, uint64_t maxBytes = kDefaultMaxBytes,
                            std::chrono::seconds maxAge = kDefaultMaxAge);
  ~RotatingFileSink() override;

  // Waits for the compression of the last rotated file (for tests and an orderly exit).
  void waitForHousekeeping();

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override;
  void flush_() override;

 private:
  void open();
  void rotate();

  std::string path_;
  uint64_t maxBytes_;
  std::chrono::seconds maxAge_;
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
  // Compresses the last rotated file and deletes the old ones; joined before the next rotation.
  std::thread housekeeper_;
};

}  // namespace kelmiro::util
