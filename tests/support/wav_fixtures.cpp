/*
 * Builds WAV bytes by hand for the format tests. le16 and le32 give little-endian bytes, chunk
 * frames a body with its id and size, fmtBody fills a fmt chunk from an FmtSpec, and riff and
 * wavFile wrap chunks into a whole file. writePcm16 and samplesOf write and read 16-bit files
 * through these bytes, while the sox helpers run sox and soxi to make or check files
 * independently.
 */
#include "support/wav_fixtures.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "support/test_support.h"

namespace kelmiro::testing {

std::string le16(uint16_t v) {
  // Low byte first: 0x1234 gives bytes 0x34, 0x12.
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string le32(uint32_t v) {
  // Low half first, so 0x11223344 becomes bytes 44 33 22 11.
  return le16(static_cast<uint16_t>(v)) + le16(static_cast<uint16_t>(v >> 16));
}

std::string chunk(std::string_view id, std::string_view body, bool pad) {
  std::string out(id);
  out += le32(static_cast<uint32_t>(body.size()));
  out += body;
  // RIFF chunks are word-aligned, and the pad byte is not counted in the size field, so a 3-byte
  // body gives 8 + 3 + 1 bytes.
  if (pad && body.size() % 2) out += '\0';
  return out;
}

std::string fmtBody(const FmtSpec& spec) {
  // For 2 channels of 24 bits, blockAlign is 2 * 3 = 6 and byteRate at 48000 Hz is 288000; values
  // set in the spec replace these.
  const uint16_t blockAlign = spec.blockAlign.value_or(
      static_cast<uint16_t>(spec.channels * ((spec.bitsPerSample + 7) / 8)));
  std::string out = le16(spec.audioFormat) + le16(spec.channels) + le32(spec.sampleRate) +
                    le32(spec.byteRate.value_or(spec.sampleRate * blockAlign)) + le16(blockAlign) +
                    le16(spec.bitsPerSample);
  if (spec.extension) {
    // The sub-format GUID: the tag, then the fixed tail of the audio media subtypes.
    static const char kGuidTail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
    // 22 is the count of extension bytes after it: 2 + 4 + 2 + 14, which with the 16 base bytes
    // and this field makes 40.
    out += le16(22) + le16(spec.extension->validBits) + le32(spec.extension->channelMask) +
           le16(spec.extension->subFormatTag) + std::string(kGuidTail, 14);
  }
  return out;
}

std::string riff(std::string_view chunks, std::optional<uint32_t> riffSize) {
  // The default size counts "WAVE" plus the chunks, which is the file length minus 8.
  return "RIFF" + le32(riffSize.value_or(static_cast<uint32_t>(chunks.size() + 4))) + "WAVE" +
         std::string(chunks);
}

std::string wavFile(const FmtSpec& spec, std::string_view data) {
  return riff(chunk("fmt ", fmtBody(spec)) + chunk("data", data));
}

uint32_t u32At(const std::string& bytes, size_t at) {
  uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

std::vector<int16_t> samplesOf(const std::string& wav) {
  // Skips the canonical 44-byte header and drops an odd trailing byte; the input needs at least 44
  // bytes because the size arithmetic is unsigned.
  std::vector<int16_t> out((wav.size() - 44) / 2);
  if (!out.empty()) std::memcpy(out.data(), wav.data() + 44, out.size() * 2);
  return out;
}

std::string writePcm16(const std::string& path, std::span<const int16_t> samples, uint32_t rate,
                       uint16_t channels) {
  std::string data;
  for (const int16_t v : samples) data += le16(static_cast<uint16_t>(v));
  writeFileBytes(path, wavFile({.channels = channels, .sampleRate = rate}, data));
  return path;
}

std::string writePcm16(const std::string& path, const std::vector<double>& samples, uint32_t rate,
                       uint16_t channels) {
  std::vector<int16_t> cut(samples.size());
  std::transform(samples.begin(), samples.end(), cut.begin(),
                 [](double v) { return static_cast<int16_t>(v); });
  return writePcm16(path, cut, rate, channels);
}

void soxSynth(const std::string& path, const std::string& format, int channels, int rate) {
  const std::string generators = channels == 1 ? "whitenoise" : "whitenoise sine 300";
  const auto made =
      runCommand("sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " " +
                 format + " '" + path + "' synth 0.05 " + generators);
  if (made.exitCode != 0) throw std::runtime_error("sox could not make " + path);
}

std::vector<int32_t> soxDecode(const std::string& path) {
  // Decodes to raw signed 32-bit on standard output, so a 16-bit sample v comes back as v << 16.
  const auto decoded = runCommand("sox '" + path + "' -t raw -e signed -b 32 -");
  if (decoded.exitCode != 0) throw std::runtime_error("sox could not decode " + path);
  return valuesOf<int32_t>(decoded.out);
}

SoxInfo soxInfo(const std::string& path) {
  auto field = [&](const char* option) {
    const auto answer = runCommand(std::string("soxi ") + option + " '" + path + "'");
    if (answer.exitCode != 0) throw std::runtime_error("soxi could not read " + path);
    // soxi prints one number per option; stoll reads the leading number and stops at the newline.
    return std::stoll(answer.out);
  };
  return {.channels = static_cast<int>(field("-c")),
          .rate = field("-r"),
          .frames = field("-s"),
          .bits = static_cast<int>(field("-b"))};
}

}  // namespace kelmiro::testing
