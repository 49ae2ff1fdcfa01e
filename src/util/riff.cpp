/*
 * Lists the chunks of a RIFF file from a byte source and reads one chunk's data in order. walkRiff
 * reads only the headers, keeping each chunk's identifier, declared size and data offset.
 * ChunkReader then reads that data from the same source, bounded by the declared size.
 */
#include "util/riff.h"

#include <algorithm>
#include <cstring>

#include "util/bytes.h"

namespace kelmiro::util {

const RiffChunk* RiffChunkList::find(std::string_view fourCc) const {
  const auto found =
      std::find_if(chunks.begin(), chunks.end(), [&](const RiffChunk& c) { return c.is(fourCc); });
  return found == chunks.end() ? nullptr : &*found;
}

Result<RiffChunkList> walkRiff(const ByteSource& source) {
  std::array<uint8_t, 12> header{};
  auto got = source.readAt(0, header);
  if (!got) return std::unexpected(got.error());
  // Fewer than four bytes, or other leading bytes, is not RIFF at all; four to eleven bytes is a
  // RIFF file that is cut short.
  if (*got < 4 || std::memcmp(header.data(), "RIFF", 4) != 0) {
    return fail("Given bytes is not a RIFF format");
  }
  if (*got < header.size()) return fail("error: the RIFF header is cut short;");

  RiffChunkList list;
  list.riffSize = readU32(&header[4]);
  std::memcpy(list.formType.data(), &header[8], 4);
  // The RIFF size counts from byte 8, and the 64-bit sum cannot overflow even when that size is
  // near 2^32.
  const uint64_t end = 8 + uint64_t{list.riffSize};
  uint64_t offset = 12;
  while (offset < end) {
    std::array<uint8_t, 8> chunkHeader{};
    got = source.readAt(offset, chunkHeader);
    if (!got) return std::unexpected(got.error());
    if (*got < chunkHeader.size()) {
      return fail("error: a chunk header lies past the end of the file;");
    }
    RiffChunk chunk;
    std::memcpy(chunk.id.data(), chunkHeader.data(), 4);
    chunk.size = readU32(&chunkHeader[4]);
    chunk.offset = offset + 8;
    list.chunks.push_back(chunk);
    // Odd-sized data is followed by one pad byte: a chunk of size 5 whose header is at 12 has data
    // at 20, and the next header is at 26.
    offset = chunk.offset + chunk.size + (chunk.size & 1);
  }
  return list;
}

uint64_t ChunkReader::available() const {
  const uint64_t inSource = source_->size() > offset_ ? source_->size() - offset_ : 0;
  const uint64_t limit = std::min(size_, inSource);
  return limit > position_ ? limit - position_ : 0;
}

Result<size_t> ChunkReader::read(std::span<uint8_t> out) {
  if (position_ >= size_) return size_t{0};
  const auto wanted = static_cast<size_t>(std::min<uint64_t>(out.size(), size_ - position_));
  auto got = source_->readAt(offset_ + position_, out.first(wanted));
  // Advance by the bytes actually delivered, so the next read resumes right after them.
  if (got) position_ += *got;
  return got;
}

Status ChunkReader::readFull(std::span<uint8_t> out) {
  auto got = read(out);
  if (!got) return std::unexpected(got.error());
  if (*got < out.size()) return fail(std::string(kUnexpectedEof));
  return {};
}

}  // namespace kelmiro::util
