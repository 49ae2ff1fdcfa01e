#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelmiro::testing {

// A fmt chunk's fields; BlockAlign and ByteRate default to what the others imply.
struct FmtSpec {
  uint16_t audioFormat = 1;
  uint16_t channels = 1;
  uint32_t sampleRate = 8000;
  uint16_t bitsPerSample = 16;
  std::optional<uint16_t> blockAlign;
  std::optional<uint32_t> byteRate;
  // The extensible format's extension: valid bits, channel mask, sub-format tag.
  struct Extension {
    uint16_t validBits;
    uint32_t channelMask;
    uint16_t subFormatTag;
  };
  std::optional<Extension> extension;
};

// Bytes of hand-made files.
std::string le16(uint16_t v);
std::string le32(uint32_t v);
// A chunk with its header, and a pad byte after data of odd size unless told otherwise.
std::string chunk(std::string_view id, std::string_view body, bool pad = true);
// The body of a fmt chunk for the spec (16 bytes, or 40 with the extension).
std::string fmtBody(const FmtSpec& spec);
// "RIFF", the size (the body's unless given), "WAVE" and the chunks.
std::string riff(std::string_view chunks, std::optional<uint32_t> riffSize = std::nullopt);
// A whole file: fmt chunk then data chunk.
std::string wavFile(const FmtSpec& spec, std::string_view data);
// The little-endian 32-bit value at a byte offset.
uint32_t u32At(const std::string& bytes, size_t at);
// The 16-bit samples of a file with the canonical 44-byte header.
std::vector<int16_t> samplesOf(const std::string& wav);
// Writes a 16-bit PCM file of the samples (interleaved when stereo) and gives its path back;
// the doubles are cut to 16 bits as a cast does.
std::string writePcm16(const std::string& path, std::span<const int16_t> samples, uint32_t rate,
                       uint16_t channels = 1);
std::string writePcm16(const std::string& path, const std::vector<double>& samples, uint32_t rate,
                       uint16_t channels = 1);

// Makes a WAV file with sox: noise on the first channel and a sine on the second, for 0.05 s.
// `format` is sox's output options, e.g. "-b 16 -e signed".
void soxSynth(const std::string& path, const std::string& format, int channels, int rate = 8000);
// The file's samples as sox decodes them, interleaved, at 32-bit full scale.
std::vector<int32_t> soxDecode(const std::string& path);
// What soxi reports about a file.
struct SoxInfo {
  int channels = 0;
  int64_t rate = 0;
  int64_t frames = 0;
  int bits = 0;
};
SoxInfo soxInfo(const std::string& path);

}  // namespace kelmiro::testing
