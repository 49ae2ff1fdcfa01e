#include "app/repo/audio_usage.h"

#include <charconv>
#include <string_view>

#include "util/file_io.h"
#include "util/text_format.h"

namespace kelmiro::app::repo {
namespace {

// A line longer than this cannot hold a path; it is skipped like a line without a TAB.
constexpr size_t kMaxLineBytes = 64 * 1024;

// A base-10 integer with an optional sign and nothing else.
Result<int64_t> parseTime(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc::result_out_of_range) {
    return fail(util::formatMessage("parsing \"%s\": value out of range", text));
  }
  // from_chars would take "+-5" after the "+" is cut off: a sign may only come once.
  const bool doubleSign = digits.size() != text.size() && digits.starts_with('-');
  if (error != std::errc() || end != digits.data() + digits.size() || doubleSign) {
    return fail(util::formatMessage("parsing \"%s\": invalid syntax", text));
  }
  return value;
}

}  // namespace

Result<AudioUsageDates> readAudioUsageDates(const std::string& path) {
  const auto content = util::readWholeFile(path);
  if (!content) return std::unexpected(content.error());
  AudioUsageDates dates;
  std::string_view rest = *content;
  while (!rest.empty()) {
    const size_t lineEnd = rest.find('\n');
    std::string_view line = rest.substr(0, lineEnd);
    rest.remove_prefix(lineEnd == std::string_view::npos ? rest.size() : lineEnd + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);  // a file saved with CR LF line ends
    if (line.size() > kMaxLineBytes) continue;
    // The time never holds a TAB, so the last one ends the path even when the path holds one.
    const size_t tab = line.rfind('\t');
    if (tab == std::string_view::npos) continue;
    const auto time = parseTime(line.substr(tab + 1));
    if (!time) return std::unexpected(time.error());
    dates[std::string(line.substr(0, tab))] = *time;
  }
  return dates;
}

Status writeAudioUsageDates(const std::string& path, const AudioUsageDates& dates) {
  std::string text;
  for (const auto& [audioPath, time] : dates) {
    if (audioPath.find('\n') != std::string::npos) continue;
    text += audioPath;
    text += '\t';
    text += std::to_string(time);
    text += '\n';
  }
  return util::writeWholeFile(path, text);
}

}  // namespace kelmiro::app::repo
