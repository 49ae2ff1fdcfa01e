/*
 * Parses a tab-separated text label file into point marks. Each line comes from ByteReader with a
 * 65536-byte limit and loses a trailing carriage return, and empty lines are skipped. Each
 * remaining line is split into four fields. The first field is ignored, the second is parsed as a
 * frame, and the third and fourth are converted by ConvertShiftJSBytesToUTF8Str. The fourth is
 * then mapped to a group index. A failure on any line ends the read with that error, and no marks
 * are returned.
 */
#include "app/mark/lbl.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "app/mark/byte_reader.h"
#include "util/text_encoding.h"
#include "util/text_format.h"

namespace kelmiro::app::mark {
namespace {

constexpr size_t kMaxLineBytes = 65536;
constexpr size_t kColumns = 4;

// A base-10 signed 64-bit integer with an optional sign and nothing else around it.
Result<int64_t> parseFrame(std::string_view text) {
  std::string_view digits = text;
  // At most one leading sign is removed for the digit check. "+-1" and "-" fail as invalid syntax.
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  const bool wellFormed = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
  if (!wellFormed) {
    return fail(util::formatMessage("error: cannot parse [%s] as a frame: invalid syntax", text));
  }
  // from_chars takes a '-' but not a '+'.
  const std::string_view number = text[0] == '+' ? digits : text;
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // Only the out-of-range case can remain, because the check above leaves from_chars nothing but
  // digits with an optional '-'.
  if (ec == std::errc::result_out_of_range) {
    return fail(
        util::formatMessage("error: cannot parse [%s] as a frame: value out of range", text));
  }
  return value;
}

// Cuts at TABs into at most `kColumns` fields; the last one keeps any further TABs.
std::vector<std::string_view> splitColumns(std::string_view line) {
  std::vector<std::string_view> fields;
  // With kColumns = 4 there are at most three cuts: "a\tb\tc\td\te" gives a, b, c and "d\te".
  while (fields.size() + 1 < kColumns) {
    const auto tab = line.find('\t');
    if (tab == std::string_view::npos) break;
    fields.push_back(line.substr(0, tab));
    line.remove_prefix(tab + 1);
  }
  // A line with no TAB gives one field, which the caller refuses.
  fields.push_back(line);
  return fields;
}

int64_t resolveGroup(const std::vector<MarkGroup>& groups, const std::string& label) {
  const auto found = std::find_if(groups.begin(), groups.end(),
                                  [&](const MarkGroup& group) { return group.Label == label; });
  // The result is 0 for the first group, for a label that matches no group, and for an empty group
  // list.
  return found == groups.end() ? 0 : found - groups.begin();
}

}  // namespace

Result<std::vector<Mark>> ReadMarkFileForText(const util::ByteSource& file,
                                              const std::vector<MarkGroup>& groups) {
  ByteReader reader(file);
  std::vector<Mark> marks;
  std::string line;
  for (;;) {
    auto more = reader.readLine(line, kMaxLineBytes);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    // Removes the carriage return of a CRLF line, so a line holding only "\r" counts as empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;

    const auto fields = splitColumns(line);
    // A line with extra TABs still passes, and they stay in the group label, which then matches no
    // group and maps to 0.
    if (fields.size() < kColumns) {
      return fail("error: the number of columns in label data is incorrect");
    }
    auto frame = parseFrame(fields[1]);
    if (!frame) return std::unexpected(frame.error());
    auto label = util::ConvertShiftJSBytesToUTF8Str(fields[2]);
    if (!label) return std::unexpected(label.error());
    auto groupLabel = util::ConvertShiftJSBytesToUTF8Str(fields[3]);
    if (!groupLabel) return std::unexpected(groupLabel.error());
    // LenFrm, Pan and IsLocked keep their zero values, so every mark read here is a point mark on
    // both channels.
    marks.push_back({.Frame = *frame,
                     .Label = std::move(*label),
                     .GroupID = resolveGroup(groups, *groupLabel)});
  }
  return marks;
}

}  // namespace kelmiro::app::mark
