#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "util/file.h"
#include "util/result.h"

namespace kelmiro::util {

// The error of a read that needed more bytes than the data held.
inline constexpr std::string_view kUnexpectedEof = "unexpected EOF";

// One chunk of a RIFF file: its identifier, its size as declared, where its data begin.
struct RiffChunk {
  std::array<char, 4> id{};
  uint32_t size = 0;
  uint64_t offset = 0;

  bool is(std::string_view fourCc) const { return std::string_view(id.data(), 4) == fourCc; }
};

// The RIFF header and the chunks in file order.
struct RiffChunkList {
  uint32_t riffSize = 0;
  std::array<char, 4> formType{};
  std::vector<RiffChunk> chunks;

  // The first chunk with this identifier.
  const RiffChunk* find(std::string_view fourCc) const;
};

// Walks the chunks of a RIFF file: "Given bytes is not a RIFF format" unless it begins with
// "RIFF"; a failure when a chunk header lies past the end of the file. A chunk's data may
// claim more bytes than the file holds: reading them stops at the end of the file.
Result<RiffChunkList> walkRiff(const ByteSource& source);

// Sequential reads of one chunk's data, limited to its declared size and to the source's end.
class ChunkReader {
 public:
  ChunkReader(const ByteSource& source, const RiffChunk& chunk)
      : source_(&source), offset_(chunk.offset), size_(chunk.size) {}
  // Reads up to out.size() bytes; 0 at the end of the data.
  Result<size_t> read(std::span<uint8_t> out);
  // Reads exactly out.size() bytes, or fails with kUnexpectedEof.
  Status readFull(std::span<uint8_t> out);
  // Bytes the chunk declares and the source can still deliver.
  uint64_t available() const;

 private:
  const ByteSource* source_;
  uint64_t offset_;
  uint64_t size_;
  uint64_t position_ = 0;
};

}  // namespace kelmiro::util
