/*
 * Holds the steps that every binary mark reader shares. These are reading the four-byte magic and
 * the version word, checking that the file's channels, sample rate and bits equal those of the
 * open audio, and reading a label of a given length and converting it from Shift JIS.
 */
#include "app/mark/xmrk.h"

#include <cstring>

#include "util/text_encoding.h"

namespace kelmiro::app::mark {

Result<uint32_t> readMagicAndVersion(ByteReader& reader) {
  uint8_t magic[4];
  if (auto read = reader.read(magic, sizeof magic); !read) return std::unexpected(read.error());
  if (std::memcmp(magic, kMarkFileMagic, sizeof magic) != 0) {
    return fail("error: this file is not markfile");
  }
  uint8_t version[4];
  if (auto read = reader.read(version, sizeof version); !read) {
    return std::unexpected(read.error());
  }
  return util::readU32(version);
}

Status checkSameAudio(const AudioKey& file, const AudioKey& open) {
  if (file != open) return fail("error: different audio formats");
  return {};
}

Result<std::string> readLabel(ByteReader& reader, size_t length) {
  std::string bytes;
  if (auto read = reader.read(bytes, length); !read) return std::unexpected(read.error());
  return util::ConvertShiftJSBytesToUTF8Str(bytes);
}

}  // namespace kelmiro::app::mark
