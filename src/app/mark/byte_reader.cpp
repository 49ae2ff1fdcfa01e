/*
 * A forward-only buffered reader over a ByteSource. fill reads the next block at offset_ into the
 * buffer. read and readLine consume the buffer from pos_ to end_ and call fill whenever it is
 * spent. The size limit is checked in fill against all the bytes read so far, so both ways of
 * reading stop at the same total.
 */
#include "app/mark/byte_reader.h"

#include <algorithm>
#include <cstring>

#include "util/text_format.h"

namespace kelmiro::app::mark {

Result<bool> ByteReader::fill() {
  auto n = source_.readAt(offset_, buffer_);
  if (!n) return std::unexpected(n.error());
  // The check counts the block just read before offset_ advances. A file of exactly
  // kMaxTextFileBytes passes, and one byte more fails.
  if (offset_ + *n > util::kMaxTextFileBytes) return fail(std::string(util::kFileTooLargeError));
  offset_ += *n;
  pos_ = 0;
  end_ = *n;
  return end_ > 0;
}

Status ByteReader::read(uint8_t* out, size_t n) {
  while (n > 0) {
    if (pos_ == end_) {
      auto more = fill();
      if (!more) return std::unexpected(more.error());
      // The end of the file before n bytes arrive is an error. Bytes already copied stay in out.
      if (!*more) return fail("error: unexpected end of file");
    }
    const size_t take = std::min(n, end_ - pos_);
    std::memcpy(out, buffer_.data() + pos_, take);
    pos_ += take;
    out += take;
    n -= take;
  }
  return {};
}

Status ByteReader::read(std::string& out, size_t n) {
  out.resize(n);
  return read(reinterpret_cast<uint8_t*>(out.data()), n);
}

Result<bool> ByteReader::readLine(std::string& line, size_t maxBytes) {
  line.clear();
  bool any = false;
  for (;;) {
    if (pos_ == end_) {
      auto more = fill();
      if (!more) return std::unexpected(more.error());
      if (!*more) break;
    }
    any = true;
    const auto* start = buffer_.data() + pos_;
    const auto* feed = static_cast<const uint8_t*>(std::memchr(start, '\n', end_ - pos_));
    const size_t take = feed ? static_cast<size_t>(feed - start) : end_ - pos_;
    line.append(reinterpret_cast<const char*>(start), take);
    // pos_ also steps past the line feed, so the next call begins on the following line.
    pos_ += take + (feed ? 1 : 0);
    // The line feed counts towards the limit; the last line of a file has none.
    if (line.size() + (feed ? 1 : 0) > maxBytes) {
      return fail(
          util::formatMessage("error: line %d is longer than %d bytes", lineNumber_ + 1, maxBytes));
    }
    if (feed) break;
  }
  // any stays false only when no bytes were left at the call. An empty line ended by a feed
  // returns true with an empty string.
  if (!any) return false;
  ++lineNumber_;
  return true;
}

}  // namespace kelmiro::app::mark
