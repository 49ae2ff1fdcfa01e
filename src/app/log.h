#pragma once

#include <memory>
#include <string>

#include <spdlog/common.h>
#include <spdlog/formatter.h>

#include "app/app.h"
#include "util/result.h"

namespace kelmiro::app {

// The log file in the save directory's "logs" folder (the folder is created).
std::string LogFilePath();

// One JSON object per line: "time" (RFC 3339, local time with milliseconds), "level" ("DEBUG",
// "INFO", "WARN" or "ERROR") and "msg".
class JsonLineFormatter final : public spdlog::formatter {
 public:
  void format(const spdlog::details::log_msg& message, spdlog::memory_buf_t& out) override;
  std::unique_ptr<spdlog::formatter> clone() const override;
};

// Installs the program-wide JSON-lines logger writing to `sink` at the named level ("debug",
// "info", "warn", "error"; anything else is "info").
void setLogger(const std::string& level, spdlog::sink_ptr sink);

// Bound operation: appends the view's text to the log file unchanged, beside the logger.
Status WriteLOG(App& app, const std::string& text);

}  // namespace kelmiro::app
