// Feeds arbitrary bytes to the WAV reader: the chunk walk, the format record and the decode of
// whatever format the header claims, including those that opening refuses before decoding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/decoder.h"
#include "util/file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kelmiro;
  using namespace kelmiro::app;
  const util::MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
  Decoder decoder(source);
  const auto format = decoder.GetFormat();
  if (!format) return 0;
  // A small block as well as the usual one, so that short and partial reads are exercised.
  for (const int64_t blockBytes : {int64_t{4096}, int64_t{3}}) {
    const auto channels = decoder.Decode(blockBytes, *format);
    if (channels && channels->right && channels->right->GetLen() != channels->left->GetLen()) {
      __builtin_trap();  // both channels come from the same frames
    }
  }
  return 0;
}
