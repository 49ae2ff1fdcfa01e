/*
 * Sets up the program's logging. setLogger installs a spdlog logger whose JsonLineFormatter writes
 * each message as one JSON line, with a local RFC 3339 time, a level name and the text. Each call
 * to setLogger replaces spdlog's default logger. WriteLOG is a separate path for the view's own
 * text: it appends that text to the same file with POSIX open and write, bypassing the logger and
 * its formatter.
 */
#include "app/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <spdlog/sinks/sink.h>
#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "app/repo/save_dir.h"
#include "util/text_format.h"

namespace kelmiro::app {
namespace {

// Trace shares DEBUG with debug. Critical, off and any other level fall to ERROR.
const char* levelName(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace:
    case spdlog::level::debug:
      return "DEBUG";
    case spdlog::level::info:
      return "INFO";
    case spdlog::level::warn:
      return "WARN";
    default:
      return "ERROR";
  }
}

// "2006-01-02T15:04:05.000+09:00", or "Z" for UTC.
std::string rfc3339(spdlog::log_clock::time_point time) {
  const std::time_t seconds = spdlog::log_clock::to_time_t(time);
  // to_time_t drops the fraction of a second, so the milliseconds are taken separately from the
  // time point.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 1000;
  std::tm local{};
  // tm_gmtoff, read below, is the local zone's offset from UTC in seconds for this moment, and it
  // is set by localtime_r.
  localtime_r(&seconds, &local);
  char text[48];
  size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  n += std::snprintf(text + n, sizeof text - n, ".%03d", static_cast<int>(millis));
  // The offset in minutes: +09:00 is 540 minutes, printed as 540 / 60 = 9 and 540 % 60 = 0. A zero
  // offset prints "Z" instead.
  const long offset = local.tm_gmtoff / 60;
  if (offset == 0) {
    std::snprintf(text + n, sizeof text - n, "Z");
  } else {
    std::snprintf(text + n, sizeof text - n, "%c%02ld:%02ld", offset < 0 ? '-' : '+',
                  std::labs(offset) / 60, std::labs(offset) % 60);
  }
  return text;
}

}  // namespace

std::string LogFilePath() {
  return repo::GetSaveDir({"logs"}) + "/norvane.kelmiro-9.log";
}

void JsonLineFormatter::format(const spdlog::details::log_msg& message, spdlog::memory_buf_t& out) {
  const nlohmann::ordered_json line = {
      {"time", rfc3339(message.time)},
      {"level", levelName(message.level)},
      {"msg", std::string(message.payload.data(), message.payload.size())},
  };
  // Texts that are not UTF-8 (a path from an old file system) are logged, not thrown at.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  out.append(text.data(), text.data() + text.size());
  out.push_back('\n');
}

std::unique_ptr<spdlog::formatter> JsonLineFormatter::clone() const {
  return std::make_unique<JsonLineFormatter>();
}

void setLogger(const std::string& level, spdlog::sink_ptr sink) {
  spdlog::level::level_enum chosen = spdlog::level::info;
  // The comparisons are exact and separate. "info", or any unknown name such as "Debug", keeps the
  // info level.
  if (level == "debug") chosen = spdlog::level::debug;
  if (level == "warn") chosen = spdlog::level::warn;
  if (level == "error") chosen = spdlog::level::err;
  sink->set_formatter(std::make_unique<JsonLineFormatter>());
  auto logger = std::make_shared<spdlog::logger>("kelmiro", std::move(sink));
  logger->set_level(chosen);
  // Every message flushes, so each line reaches the sink as it is logged.
  logger->flush_on(spdlog::level::trace);
  spdlog::set_default_logger(std::move(logger));
}

Status WriteLOG(App& app, const std::string& text) {
  // The file is opened for each call, and O_CREAT makes it if it is missing.
  const int fd = open(app.logFilePath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0)
    return fail(util::formatMessage("open %s: %s", app.logFilePath, std::strerror(errno)));
  // One write call: with O_APPEND the text lands whole even beside the logger's lines.
  const ssize_t written = write(fd, text.data(), text.size());
  // errno is saved before close, which may overwrite it.
  const int writeError = errno;
  close(fd);
  if (written < 0) {
    return fail(util::formatMessage("write %s: %s", app.logFilePath, std::strerror(writeError)));
  }
  // A partial write is reported as an error even though some of the bytes are already in the file.
  if (static_cast<size_t>(written) != text.size()) {
    return fail(util::formatMessage("write %s: short write", app.logFilePath));
  }
  return {};
}

}  // namespace kelmiro::app
