/*
 * Reads a file whole into a string, and writes one whole through replaceFile, whose callback fills
 * the new File.
 */
#include "util/file_io.h"

#include <cstdint>
#include <span>

#include "util/file.h"
#include "util/replacement_file.h"

namespace kelmiro::util {

Result<std::string> readWholeFile(const std::string& path) {
  auto file = openTextForReading(path);
  if (!file) return std::unexpected(file.error());
  // Sized from the file, but read on to the end in case it grew meanwhile.
  std::string out(file->size(), '\0');
  size_t have = 0;
  for (;;) {
    // Checked again on each pass, since the file may grow past the limit after the open-time
    // check.
    if (have > kMaxTextFileBytes) return fail(std::string(kFileTooLargeError));
    if (have == out.size()) out.resize(out.size() + 4096);
    const auto n = file->readAt(
        have, std::span(reinterpret_cast<uint8_t*>(out.data()) + have, out.size() - have));
    if (!n) return std::unexpected(n.error());
    if (*n == 0) break;
    have += *n;
  }
  out.resize(have);
  return out;
}

Status writeWholeFile(const std::string& path, std::string_view bytes) {
  return replaceFile(path, [&](File& file) {
    return file.write(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  });
}

}  // namespace kelmiro::util
