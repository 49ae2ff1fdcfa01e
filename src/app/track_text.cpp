/*
 * Reads and writes the text of the F0 and formant track files. readTextLines supplies trimmed
 * lines. The writers render caches keyed by frame index, with each line's time from timeOfKey. The
 * readers split lines into fields and turn each field into a number with parseNumber, which needs
 * the whole field to parse and accepts one leading '+'. Errors carry the field's text.
 */
#include "app/track_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "app/mark/byte_reader.h"
#include "util/file.h"
#include "util/path_text.h"
#include "util/rounding.h"
#include "util/text_format.h"

namespace kelmiro::app {
namespace {

// A line longer than this stops reading, with the error kept in TextLines.
constexpr size_t kMaxLineBytes = 65536;

std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const auto first = text.find_first_not_of(kSpace);
  // A line of only white space becomes empty.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// Cuts at `separator` into at most `most` fields; the last one keeps the rest of the line.
std::vector<std::string_view> splitFields(std::string_view line, char separator, size_t most) {
  std::vector<std::string_view> fields;
  // With most = 3, "a\tb\tc\td" gives "a", "b" and "c\td".
  while (fields.size() + 1 < most) {
    const auto at = line.find(separator);
    if (at == std::string_view::npos) break;
    fields.push_back(line.substr(0, at));
    line.remove_prefix(at + 1);
  }
  fields.push_back(line);
  return fields;
}

std::unexpected<Error> parseError(std::string_view text, std::errc ec) {
  return fail(util::formatMessage(ec == std::errc::result_out_of_range
                                      ? "error: cannot parse [%s] as a number: value out of "
                                        "range"
                                      : "error: cannot parse [%s] as a number: invalid syntax",
                                  text));
}

// from_chars takes a '-' but not a '+'; a number may carry one sign.
std::string_view withoutPlus(std::string_view text) {
  // "+5" becomes "5", while "+-5", "++5" and a lone "+" are kept as they are so that they fail to
  // parse.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return text;
}

// A whole field as a T: a double, or an integer that must fit.
template <class T = double>
Result<T> parseNumber(std::string_view text) {
  const std::string_view number = withoutPlus(text);
  T value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // Trailing text such as "12abc" parses without an error code but is still rejected, reported as
  // invalid syntax; an empty field fails in from_chars itself.
  if (ec != std::errc() || end != number.data() + number.size()) {
    return parseError(text, ec == std::errc() ? std::errc::invalid_argument : ec);
  }
  return value;
}

std::unexpected<Error> invalidShift(double shift) {
  return fail(util::formatMessage("error: invalid value: frame shift is %f", shift));
}

int64_t timeOfKey(int64_t key, double shiftMSec) {
  // Halves round away from zero: key 3 with a 2.5 ms shift gives 7.5, written as 8.
  return static_cast<int64_t>(util::roundHalfAway(static_cast<double>(key) * shiftMSec));
}

}  // namespace

Result<TextLines> readTextLines(const std::string& textPath) {
  const auto filePath = util::systemPath(textPath);
  if (!filePath) return std::unexpected(filePath.error());
  auto file = util::openTextForReading(*filePath);
  if (!file) return std::unexpected(file.error());
  mark::ByteReader reader(*file);
  TextLines out;
  std::string line;
  for (;;) {
    auto more = reader.readLine(line, kMaxLineBytes);
    // A read error ends the loop but keeps the lines already read.
    if (!more) {
      out.readError = more.error();
      break;
    }
    if (!*more) break;
    out.lines.emplace_back(trim(line));
  }
  return out;
}

int64_t framesOf(int64_t n, double fs, double shiftMSec) {
  // 44100 samples at 44100 Hz with a 10 ms shift give ceil(44100 / 441) = 100 frames; n = 0 gives
  // none.
  return static_cast<int64_t>(std::ceil(static_cast<double>(n) / (shiftMSec / 1000 * fs)));
}

std::string writeFZeros(int64_t count, const std::map<int64_t, dsp::FZero>& cache,
                        double shiftMSec) {
  std::string text;
  char line[96];
  for (int64_t i = 0; i < count; ++i) {
    const auto found = cache.find(i);
    const dsp::FZero frame =
        found == cache.end() ? dsp::FZero{.Frequency = 0, .UVType = -1} : found->second;
    // Key 2 at 10 ms with 220 Hz and type 1 gives "20\t220.000\t1\r\n".
    const int length = std::snprintf(line, sizeof line, "%lld\t%.3f\t%d\r\n",
                                     static_cast<long long>(timeOfKey(i, shiftMSec)),
                                     frame.Frequency, frame.UVType);
    // snprintf returns the untruncated length, so the append is capped at the buffer's contents.
    text.append(line, static_cast<size_t>(std::min<int>(length, sizeof line - 1)));
  }
  return text;
}

std::string writeFormants(int64_t count, const dsp::FormantCache& cache, double shiftMSec) {
  using util::formatShortest;
  std::string text = "FrameShift = " + formatShortest(shiftMSec) + "\r\n" +
                     "Count = " + std::to_string(count) + "\r\n----\r\nmsec\tF1\tF2\tF3\tF4\r\n";
  for (int64_t i = 0; i < count; ++i) {
    const auto found = cache.find(i);
    text += std::to_string(timeOfKey(i, shiftMSec));
    for (size_t k = 0; k < 4; ++k) {
      // Formants past the ones a frame holds are written as zero.
      const bool has = found != cache.end() && k < found->second.Frequency.size();
      text += '\t';
      text += formatShortest(has ? found->second.Frequency[k] : 0);
    }
    text += "\r\n";
  }
  return text;
}

Result<FZeroText> readFZeros(const TextLines& text) {
  std::vector<std::vector<std::string_view>> data;
  for (const std::string& line : text.lines) {
    // Lines of fewer than three tab fields, such as blank ones, are skipped; a third field that
    // holds further tabs later fails to parse as an integer.
    auto fields = splitFields(line, '\t', 3);
    if (fields.size() == 3) data.push_back(std::move(fields));
  }
  // The frame shift comes from the third line's time, so fewer lines give no frames at all.
  if (data.size() < 3) {
    // A read error that cut the file short is returned in place of the line count.
    if (text.readError) return std::unexpected(*text.readError);
    return fail(util::formatMessage("error: invalid value: data lines %d;", data.size()));
  }
  double t[3];
  for (size_t i = 0; i < 3; ++i) {
    auto time = parseNumber(data[i][0]);
    if (!time) return std::unexpected(time.error());
    t[i] = *time;
  }
  FZeroText out;
  out.shift = t[2] - t[1];
  // A shift that is not positive cannot place the frames.
  if (!(out.shift > 0) || !std::isfinite(out.shift)) return invalidShift(out.shift);
  out.twoChannels = t[0] == t[1];
  // Only the first three times are parsed; each frame's place comes from the order of its line.
  for (const auto& fields : data) {
    auto frequency = parseNumber(fields[1]);
    if (!frequency) {
      out.stop = frequency.error();
      break;
    }
    auto type = parseNumber<int32_t>(fields[2]);
    if (!type) {
      out.stop = type.error();
      break;
    }
    out.frames.push_back({.Frequency = *frequency, .UVType = *type});
  }
  return out;
}

// The header's frame shift, then the frequency section and the optional bandwidth section into
// the cache, which is emptied once the header is good.
Result<double> readFormants(const std::vector<std::string>& lines, dsp::FormantCache& cache) {
  const auto beginsSection = [](std::string_view line) { return line.starts_with("----"); };
  size_t at = 0;
  double shift = 0;
  // Only the lines before the first "----" are searched, and a later FrameShift line overrides an
  // earlier one.
  for (; at < lines.size(); ++at) {
    const std::string_view line = lines[at];
    if (line.empty()) continue;
    if (beginsSection(line)) break;
    const auto fields = splitFields(line, ' ', 3);
    if (fields.size() == 3 && fields[0] == "FrameShift" && fields[1] == "=") {
      auto value = parseNumber(fields[2]);
      if (!value) return std::unexpected(value.error());
      shift = *value;
    }
  }
  // An explicit "FrameShift = 0" also gives this message.
  if (shift == 0) return fail("error: frame shift data was not found");
  if (!(shift > 0) || !std::isfinite(shift)) return invalidShift(shift);

  cache.clear();
  const auto keyOf = [&](std::string_view field) -> Result<int64_t> {
    auto time = parseNumber(field);
    if (!time) return std::unexpected(time.error());
    // A time of 25 with a 10 ms shift gives 2.5, rounded to key 3.
    const double key = util::roundHalfAway(*time / shift);
    // The negated test also rejects NaN and keeps the cast within int64_t.
    if (!(std::fabs(key) < 9e18)) return parseError(field, std::errc::result_out_of_range);
    return static_cast<int64_t>(key);
  };
  const auto parseFour = [](const std::vector<std::string_view>& fields,
                            std::vector<double>& out) -> Status {
    // The vector is reset to four zeros, then fields 1 to 4 fill it.
    out.assign(4, 0);
    for (size_t k = 0; k < 4; ++k) {
      auto value = parseNumber(fields[k + 1]);
      if (!value) return std::unexpected(value.error());
      out[k] = *value;
    }
    return {};
  };
  // Runs `use` on the section's lines of at least `columns` fields; a "----" line ends it.
  const auto section = [&](size_t columns, auto&& use) -> Status {
    // The section starts after the current "----" line and leaves `at` on the next one, where the
    // bandwidth section then begins.
    for (++at; at < lines.size(); ++at) {
      const std::string_view line = lines[at];
      if (line.empty() || line.find("msec\t") != std::string_view::npos) continue;
      if (beginsSection(line)) return {};
      const auto fields = splitFields(line, '\t', columns);
      // Short lines are skipped, while surplus tabs end up in the last field and fail to parse.
      if (fields.size() < columns) continue;
      if (auto used = use(fields); !used) return used;
    }
    return {};
  };

  // A repeated time replaces the earlier frame under its key.
  auto frequencies = section(5, [&](const std::vector<std::string_view>& fields) -> Status {
    auto key = keyOf(fields[0]);
    if (!key) return std::unexpected(key.error());
    dsp::FormantSet set{
        .BND = std::vector<double>(4, 0), .ALP = std::vector<double>(4, 0), .Value = 1};
    if (auto parsed = parseFour(fields, set.Frequency); !parsed) return parsed;
    cache[*key] = std::move(set);
    return {};
  });
  if (!frequencies) return std::unexpected(frequencies.error());
  // Bandwidth lines whose key has no frequency line are ignored.
  auto bandwidths = section(6, [&](const std::vector<std::string_view>& fields) -> Status {
    auto key = keyOf(fields[0]);
    if (!key) return std::unexpected(key.error());
    const auto found = cache.find(*key);
    if (found == cache.end()) return {};
    dsp::FormantSet& set = found->second;
    if (auto parsed = parseFour(fields, set.BND); !parsed) return parsed;
    auto value = parseNumber(fields[5]);
    if (!value) return std::unexpected(value.error());
    set.Value = *value;
    set.ALP.assign(4, 0);
    return {};
  });
  // A parse error returns with the frames stored so far left in the cache.
  if (!bandwidths) return std::unexpected(bandwidths.error());
  return shift;
}

}  // namespace kelmiro::app
