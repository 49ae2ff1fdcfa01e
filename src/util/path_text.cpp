/*
 * Converts a path between the raw bytes the system uses and a text form that can travel as UTF-8.
 * pathText copies each well-formed UTF-8 sequence and writes any other byte, NUL included, as NUL
 * plus two lower-case hex digits. systemPath undoes the escapes, runs pathText on the result and
 * demands the same text back, so each path has exactly one accepted text form.
 */
#include "util/path_text.h"

#include "util/text_encoding.h"
#include "util/text_format.h"

namespace kelmiro::util {
namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

// Only lower-case digits are found, so an upper-case escape gives -1 and is refused.
int hexValue(char digit) {
  const auto at = kHexDigits.find(digit);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The path as error texts print it: a NUL as the two characters "\0", so that it shows.
std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\0') {
      out += "\\0";
    } else {
      out += c;
    }
  }
  return out;
}

Error invalidPath(std::string_view text, std::string_view reason) {
  return {util::formatMessage("error: invalid value: path %s; %s;", printable(text), reason)};
}

}  // namespace

std::string pathText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    // A NUL is escaped although it is one-byte UTF-8, so every NUL in the output begins an escape.
    const size_t length = bytes[i] == '\0' ? 0 : utf8SequenceAt(bytes, i);
    if (length > 0) {
      out.append(bytes.substr(i, length));
      i += length;
      continue;
    }
    const auto byte = static_cast<unsigned char>(bytes[i++]);
    out += '\0';
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
  }
  return out;
}

Result<std::string> systemPath(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\0') {
      bytes += text[i];
      continue;
    }
    const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
    // A missing or non-hex digit is refused, and so is the escape 00, which stands for a real NUL
    // byte; NUL followed by 'f' and 'f' gives the byte 0xff.
    if (high < 0 || low < 0 || (high == 0 && low == 0)) {
      return std::unexpected(invalidPath(text, "a NUL character"));
    }
    bytes += static_cast<char>(high << 4 | low);
    i += 2;
  }
  if (pathText(bytes) != text) {
    return std::unexpected(invalidPath(text, "an escaped byte that needs no escape"));
  }
  if (!bytes.starts_with('/')) return std::unexpected(invalidPath(text, "not an absolute path"));
  return bytes;
}

}  // namespace kelmiro::util
