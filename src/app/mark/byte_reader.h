#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "util/bytes.h"
#include "util/file.h"
#include "util/result.h"

namespace kelmiro::app::mark {

// Reads a mark or text file from its start, in order, through a 4096-byte buffer, and stops
// with util::kFileTooLargeError past util::kMaxTextFileBytes. The caller opens and closes the
// file.
class ByteReader {
 public:
  explicit ByteReader(const util::ByteSource& source) : source_(source) {}

  // Exactly `n` bytes; a file that ends first fails with the end-of-file error.
  Status read(uint8_t* out, size_t n);
  Status read(std::string& out, size_t n);

  // The next line without its line feed; false when the file has no more bytes. A line whose
  // bytes with the line feed exceed `maxBytes` fails.
  Result<bool> readLine(std::string& line, size_t maxBytes);

 private:
  // Refills the buffer; false at the end of the file.
  Result<bool> fill();

  const util::ByteSource& source_;
  uint64_t offset_ = 0;  // of the buffer's end in the file
  std::array<uint8_t, 4096> buffer_{};
  size_t pos_ = 0;
  size_t end_ = 0;
  int64_t lineNumber_ = 0;  // of the last line read, for the too-long error
};

inline int16_t readI16(const uint8_t* p) {
  return static_cast<int16_t>(util::readU16(p));
}

}  // namespace kelmiro::app::mark
