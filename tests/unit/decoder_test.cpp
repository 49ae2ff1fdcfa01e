/*
 * Tests the WAV decoder by decoding files that sox writes and RIFF bytes built by hand, then
 * comparing the format fields and raw sample buffers with what sox reports, with the G.711 tables
 * and with exact error texts. Every decode goes through decodeSource, which must call GetFormat
 * first and then pass that format to Decode. Raw values are compared in each buffer's own
 * representation. soxScale lifts them to sox's 32-bit scale. The file ends with checks of the
 * byte-order writers Int2byte and Any2bytes.
 */
#include "app/decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "support/test_support.h"
#include "support/wav_fixtures.h"
#include "util/bytes.h"
#include "util/g711.h"

namespace kelmiro::app {
namespace {

using testing::FmtSpec;
using util::CustomWavFormat;

// Keeps the parsed format beside the decoded channels, so each test can check both from one call.
struct Decoded {
  CustomWavFormat format;
  DecodedChannels channels;
};

// Decode runs only after GetFormat succeeds. The first error from either step is returned
// unchanged, which is what the error-text tests compare. The 4096 passed to Decode is the read
// size that the large-file test relies on to split 24-bit stereo frames.
Result<Decoded> decodeSource(const util::ByteSource& source) {
  Decoder decoder(source);
  auto format = decoder.GetFormat();
  if (!format) return std::unexpected(format.error());
  auto channels = decoder.Decode(4096, *format);
  if (!channels) return std::unexpected(channels.error());
  return Decoded{*format, std::move(*channels)};
}

// Lets tests decode hand-built byte strings without writing them to a file.
Result<Decoded> decodeBytes(const std::string& bytes) {
  return decodeSource(util::MemorySource(bytes));
}

// Reads the stored values without converting them to the 16-bit scale. For example, unsigned 8-bit
// samples come back centred on 128, and 24-bit samples keep their 24-bit magnitude.
std::vector<double> raw(const samples::SamplesInterface& buffer) {
  std::vector<double> out(static_cast<size_t>(buffer.GetLen()));
  buffer.ReadRaw(0, buffer.GetLen(), out.data());
  return out;
}

// What sox's 32-bit decoding of a raw value of our buffer is.
double soxScale(const Decoded& d, double v) {
  // Floats are scaled by 2^31, rounded and then clamped, so +1.0 maps to 2147483647 instead of
  // overflowing to 2^31.
  if (d.format.IsFloatAudio())
    return std::clamp(std::round(v * 2147483648.0), -2147483648.0, 2147483647.0);
  // Integer kinds are shifted up to 32 bits. For 8-bit, 128 is subtracted first, so a stored 129
  // becomes 16777216. A-law and μ-law buffers have InternalBits 16, so they take the 16-bit case.
  switch (d.format.InternalBits) {
    case 8:
      return (v - 128) * (1 << 24);
    case 16:
      return v * (1 << 16);
    case 24:
      return v * (1 << 8);
    default:
      return v;
  }
}

TEST(Decoder, ReadsWhatSoxWritesWithTheFormatSoxiReportsAndTheSamplesSoxDecodes) {
  // The 8-bit companded encodings are expected to decode into 16-bit buffers. Wider integer PCM is
  // expected to come back as the extensible format, with tag 0xFFFE.
  const struct {
    const char* soxFormat;
    uint16_t audioFormat;
    int internalBits;
    bool isFloat;
  } cases[] = {
      {"-b 8 -e unsigned", 1, 8, false},        {"-b 16 -e signed", 1, 16, false},
      {"-b 24 -e signed", 0xFFFE, 24, false},   {"-b 32 -e signed", 0xFFFE, 32, false},
      {"-b 32 -e floating-point", 3, 32, true}, {"-b 8 -e a-law", 6, 16, false},
      {"-b 8 -e u-law", 7, 16, false},
  };
  // Every case writes to the same file path in this directory, overwriting the previous case's
  // file.
  testing::TempDir dir;
  for (const auto& c : cases) {
    for (int channels : {1, 2}) {
      SCOPED_TRACE(std::string(c.soxFormat) + ", channels " + std::to_string(channels));
      const std::string path = dir.file("sox.wav");
      testing::soxSynth(path, c.soxFormat, channels, 11025);
      auto file = util::File::openForReading(path);
      ASSERT_TRUE(file.has_value());
      auto decoded = decodeSource(*file);
      ASSERT_TRUE(decoded.has_value()) << decoded.error().text;

      const auto info = testing::soxInfo(path);
      const CustomWavFormat& format = decoded->format;
      EXPECT_EQ(format.AudioFormat, c.audioFormat);
      EXPECT_EQ(format.NumChannels, info.channels);
      EXPECT_EQ(format.SampleRate, info.rate);
      EXPECT_EQ(format.BitsPerSample, info.bits);
      EXPECT_EQ(format.InternalBits, c.internalBits);
      // One frame holds one sample per channel. For example, 24-bit stereo gives 2 × 24 / 8 = 6
      // bytes.
      EXPECT_EQ(format.BlockAlign, channels * info.bits / 8);
      EXPECT_EQ(format.CbSize, c.audioFormat == 0xFFFE ? 22 : 0);
      if (c.audioFormat == 0xFFFE) {
        EXPECT_EQ(format.Ext.Samples, info.bits);
        // These are the WAVE speaker masks: front centre (4) for mono, and front left plus front
        // right (3) for stereo.
        EXPECT_EQ(format.Ext.ChannelMask, channels == 1 ? 4u : 3u);
        EXPECT_EQ(format.SubFormatTag(), 1);
      }

      const auto& left = *decoded->channels.left;
      EXPECT_EQ(left.GetBits(), c.internalBits);
      EXPECT_EQ(left.IsFloat(), c.isFloat);
      ASSERT_EQ(left.GetLen(), info.frames);
      ASSERT_EQ(decoded->channels.right != nullptr, channels == 2);
      const auto expected = testing::soxDecode(path);
      // sox returns interleaved frames, so sample i of channel j sits at index i × channels + j.
      ASSERT_EQ(expected.size(), static_cast<size_t>(info.frames * channels));
      for (int j = 0; j < channels; ++j) {
        const auto values = raw(j == 0 ? left : *decoded->channels.right);
        for (size_t i = 0; i < values.size(); ++i) {
          ASSERT_EQ(soxScale(*decoded, values[i]), expected[i * channels + j])
              << "channel " << j << ", frame " << i;
        }
      }
    }
  }
}

TEST(Decoder, ReadsHandMadeExtensibleFiles) {
  const std::vector<int16_t> values = {0, 1, -1, 32767, -32768, 1234};
  const struct {
    const char* name;
    uint16_t bits;
    uint16_t validBits;
    uint16_t subFormat;
    std::function<std::string(int16_t)> encode;
    std::function<double(int16_t)> stored;
    bool isFloat;
  } cases[] = {
      {"16-bit", 16, 16, 1, [](int16_t v) { return testing::le16(static_cast<uint16_t>(v)); },
       [](int16_t v) { return static_cast<double>(v); }, false},
      {"float", 32, 32, 3,
       [](int16_t v) {
         // Dividing by 32768 maps -32768 to exactly -1.0, and 32767 to just under +1.0.
         const float f = static_cast<float>(v) / 32768;
         uint32_t u;
         std::memcpy(&u, &f, 4);
         return testing::le32(u);
       },
       [](int16_t v) { return static_cast<double>(static_cast<float>(v) / 32768); }, true},
      // 24 valid bits at the top of 32-bit containers: the low byte is padding.
      {"24 in 32", 32, 24, 1,
       [](int16_t v) { return testing::le32(static_cast<uint32_t>(v * 65536)); },
       [](int16_t v) { return static_cast<double>(v) * 256; }, false},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data;
    // Only one channel is written, so the expected channel mask below is 4.
    for (int16_t v : values) data += c.encode(v);
    const std::string bytes = testing::wavFile({.audioFormat = 0xFFFE,
                                                .bitsPerSample = c.bits,
                                                .extension = {{c.validBits, 4, c.subFormat}}},
                                               data);
    auto decoded = decodeBytes(bytes);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text;
    // The buffer depth follows the valid bits, not the container size. In the "24 in 32" case it
    // is 24.
    EXPECT_EQ(decoded->format.InternalBits, c.validBits);
    EXPECT_EQ(decoded->format.CbSize, 22);
    EXPECT_EQ(decoded->format.Ext.Samples, c.validBits);
    EXPECT_EQ(decoded->format.Ext.ChannelMask, 4u);
    EXPECT_EQ(decoded->format.SubFormatTag(), c.subFormat);
    EXPECT_EQ(decoded->format.IsFloatAudio(), c.isFloat);
    EXPECT_EQ(decoded->channels.left->IsFloat(), c.isFloat);
    std::vector<double> expected;
    for (int16_t v : values) expected.push_back(c.stored(v));
    // For "24 in 32", each stored value is v × 65536 with the padding byte dropped, giving v ×
    // 256. For example, 1234 is stored as 315904.
    EXPECT_EQ(raw(*decoded->channels.left), expected);
    // On the 16-bit scale every kind reads the same values back, except that positive values
    // of the deeper kinds scale by full scale to 32767: 32767 / 32768 of it reads as 32766.
    std::vector<double> scaled(values.begin(), values.end());
    if (c.bits == 32) scaled[3] = 32766;
    EXPECT_EQ(decoded->channels.left->ReadAs16Bit(0, 6), scaled);

    // sox agrees that the hand-made file is what we think it is (it reads no padded containers).
    if (c.validBits != c.bits) continue;
    const std::string path = dir.file("ext.wav");
    testing::writeFileBytes(path, bytes);
    const auto soxValues = testing::soxDecode(path);
    ASSERT_EQ(soxValues.size(), values.size());
    // sox reports on a 32-bit scale, so each 16-bit value appears multiplied by 65536.
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(soxValues[i], values[i] * 65536);
  }
}

TEST(Decoder, ExpandsEveryCompandedCodeByTheG711Tables) {
  std::string codes;
  // One byte per code covers every 8-bit code exactly once, in order. Each file is mono.
  for (int code = 0; code < 256; ++code) codes += static_cast<char>(code);
  testing::TempDir dir;
  for (uint16_t tag : {6, 7}) {
    const std::string bytes = testing::wavFile({.audioFormat = tag, .bitsPerSample = 8}, codes);
    const std::string path = dir.file("law.wav");
    testing::writeFileBytes(path, bytes);
    auto decoded = decodeBytes(bytes);
    ASSERT_TRUE(decoded.has_value());
    const auto values = raw(*decoded->channels.left);
    const auto soxValues = testing::soxDecode(path);
    ASSERT_EQ(values.size(), 256u);
    for (int code = 0; code < 256; ++code) {
      // The decoder expands to 16 bits, so multiplying by 65536 puts its values on sox's 32-bit
      // scale.
      EXPECT_EQ(values[code] * 65536, soxValues[code]) << "tag " << tag << ", code " << code;
    }
    // Known points of the tables.
    EXPECT_EQ(values[tag == 6 ? 0xD5 : 0xFF], tag == 6 ? 8 : 0);
    EXPECT_EQ(values[tag == 6 ? 0xAA : 0x80], tag == 6 ? 32256 : 32124);
  }
}

// Encoding quantises into the interval of each code: decoding then encoding gives every code
// back, encoding is monotonic, and sox (which rounds rather than truncates before encoding)
// picks the same code or its neighbour.
TEST(Decoder, CompandingEncodesIntoTheNeighbourhoodSoxChooses) {
  testing::TempDir dir;
  std::string ramp;
  // A ramp through every 16-bit value, 65536 samples in a mono file with the default format.
  for (int v = -32768; v <= 32767; ++v) ramp += testing::le16(static_cast<uint16_t>(v));
  const std::string rampPath = dir.file("ramp.wav");
  testing::writeFileBytes(rampPath, testing::wavFile({}, ramp));
  const struct {
    const char* law;
    int16_t (*expand)(uint8_t);
    uint8_t (*compress)(int16_t);
  } laws[] = {{"a-law", util::alawToLinear, util::linearToAlaw},
              {"u-law", util::mulawToLinear, util::linearToMulaw}};
  for (const auto& law : laws) {
    SCOPED_TRACE(law.law);
    for (int code = 0; code < 256; ++code) {
      const auto c = static_cast<uint8_t>(code);
      // μ-law has two codes for zero; 0 encodes as the positive one.
      if (law.expand(c) != 0 || law.compress(0) == c) {
        EXPECT_EQ(law.compress(law.expand(c)), c);
      }
    }
    const std::string lawPath = dir.file("law.wav");
    // `-D` turns off sox's dither, so each code depends only on its input sample.
    ASSERT_EQ(testing::runCommand("sox -D '" + rampPath + "' -e " + law.law + " '" + lawPath + "'")
                  .exitCode,
              0);
    const std::string soxFile = testing::readFileBytes(lawPath);
    // This assumes the data chunk ends sox's file, with one code byte per ramp sample.
    const std::string_view soxCodes = std::string_view(soxFile).substr(soxFile.size() - 65536);
    std::vector<int> levels;
    for (int code = 0; code < 256; ++code) levels.push_back(law.expand(static_cast<uint8_t>(code)));
    std::sort(levels.begin(), levels.end());
    // Removing duplicates leaves one entry per distinct level. Both μ-law zero codes then share a
    // rank, and neighbouring levels differ by exactly one rank.
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    auto rank = [&](uint8_t code) {
      return std::lower_bound(levels.begin(), levels.end(), law.expand(code)) - levels.begin();
    };
    int previous = -32768;
    // Each ramp value's expanded code must not fall below the previous one. The count starts at
    // -32768, the lowest possible level.
    for (int v = -32768; v <= 32767; ++v) {
      const uint8_t ours = law.compress(static_cast<int16_t>(v));
      ASSERT_GE(law.expand(ours), previous) << v;
      previous = law.expand(ours);
      const auto theirs = static_cast<uint8_t>(soxCodes[static_cast<size_t>(v + 32768)]);
      // Codes are compared by level rank rather than by code value, because code numbering does
      // not follow level order.
      ASSERT_LE(std::abs(rank(ours) - rank(theirs)), 1) << v;
    }
  }
}

std::string le16s(std::initializer_list<int> values) {
  std::string out;
  // Negative values are cast through uint16_t, so -1 becomes FF FF.
  for (int v : values) out += testing::le16(static_cast<uint16_t>(v));
  return out;
}

std::string floats(std::initializer_list<float> values) {
  std::string out;
  for (float v : values) {
    uint32_t u;
    // Copies the float's bit pattern so that it can be written as a little-endian 32-bit integer.
    std::memcpy(&u, &v, 4);
    out += testing::le32(u);
  }
  return out;
}

TEST(Decoder, OpensUnusualButValidLayouts) {
  const FmtSpec stereo{.channels = 2};
  const std::string fmt = testing::chunk("fmt ", testing::fmtBody(stereo));
  // Frames are interleaved left then right, which gives left {1, 2, 3} and right {-1, -2, -3}.
  const std::string frames = le16s({1, -1, 2, -2, 3, -3});
  const auto inf = std::numeric_limits<float>::infinity();
  // In "cut short mid-frame", the data size claims 1000 bytes, but only three frames and one stray
  // byte exist, and the partial frame is dropped. In the 8-bit case, the odd-length data is
  // followed by a pad byte that must be skipped to reach the LIST chunk.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<double> left;
    std::vector<double> right;
  } cases[] = {
      {"usual order", testing::riff(fmt + testing::chunk("data", frames)), {1, 2, 3}, {-1, -2, -3}},
      {"fmt after data and an unknown chunk",
       testing::riff(testing::chunk("data", frames) + testing::chunk("LIST", "abc") + fmt),
       {1, 2, 3},
       {-1, -2, -3}},
      {"second fmt ignored",
       testing::riff(fmt + testing::chunk("fmt ", testing::fmtBody({.channels = 1})) +
                     testing::chunk("data", frames)),
       {1, 2, 3},
       {-1, -2, -3}},
      {"data cut short mid-frame",
       testing::riff(fmt + "data" + testing::le32(1000) + frames + "\x07", 1000),
       {1, 2, 3},
       {-1, -2, -3}},
      {"odd 8-bit data with its pad byte, then a chunk",
       testing::riff(testing::chunk("fmt ", testing::fmtBody({.bitsPerSample = 8})) +
                     testing::chunk("data", "\x80\x81\x82") + testing::chunk("LIST", "xy")),
       {128, 129, 130},
       {}},
      {"NaN and infinities read as 0",
       testing::wavFile({.audioFormat = 3, .bitsPerSample = 32},
                        floats({0.5f, std::nanf(""), inf, -inf, -0.25f})),
       {0.5, 0, 0, 0, -0.25},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = decodeBytes(c.bytes);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text;
    EXPECT_EQ(raw(*decoded->channels.left), c.left);
    // An empty right list stands for a mono file, and then the right channel must be null.
    if (c.right.empty()) {
      EXPECT_EQ(decoded->channels.right, nullptr);
    } else {
      EXPECT_EQ(raw(*decoded->channels.right), c.right);
    }
  }
}

TEST(Decoder, ReservesOnlyWhatTheFileHolds) {
  // A data chunk that claims 4 GiB in a file of about 1 KiB.
  const std::string bytes =
      testing::riff(testing::chunk("fmt ", testing::fmtBody({.channels = 2})) + "data" +
                        testing::le32(0xFFFFFFF0) + std::string(1000, '\x01'),
                    0xFFFFFFF8);
  // 1000 bytes of 16-bit stereo make 1000 / 4 = 250 frames, despite the 0xFFFFFFF0 the chunk
  // claims.
  auto decoded = decodeBytes(bytes);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().text;
  EXPECT_EQ(decoded->channels.left->GetLen(), 250);
  // A capacity at or below 250 shows that storage was sized from the bytes actually present, not
  // from the claimed size.
  samples::visitSamples(*decoded->channels.left,
                        [](auto& buffer) { EXPECT_LE(buffer.storage().capacity(), 250u); });
}

TEST(Decoder, LargeFilesDecodeInTwoPartsWithTheSummaryOfEveryBlock) {
  // Over 4 MiB of samples, decoded on two threads, each writing its half in place and the
  // extremes of its summary blocks. The data chunk claims more than the file holds and the file
  // ends inside a frame, so the frames end inside a summary block; reads of 4096 bytes end
  // inside frames of 24-bit stereo.
  for (const uint16_t bits : {16, 24}) {
    SCOPED_TRACE(bits);
    const int bytes = bits / 8;
    // For 16-bit this is 5 MiB / 4 + 77 = 1310797 frames, and for 24-bit it is 5242880 / 6 + 77 =
    // 873890. The 77 extra frames make the count miss a round number.
    const int64_t frames = (5 << 20) / (2 * bytes) + 77;
    // The extra byte makes the file end inside a frame.
    std::string body(static_cast<size_t>(frames * 2 * bytes + 1), '\0');
    // Seeding with the depth makes the bytes repeatable. The same generator then picks the ranges
    // checked below.
    std::mt19937 random(bits);
    for (char& c : body) c = static_cast<char>(random());
    const std::string file = testing::riff(
        testing::chunk("fmt ", testing::fmtBody({.channels = 2, .bitsPerSample = bits})) + "data" +
        testing::le32(static_cast<uint32_t>(body.size() + 600)) + body);
    auto decoded = decodeBytes(file);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text;
    const samples::SamplesInterface* channels[] = {decoded->channels.left.get(),
                                                   decoded->channels.right.get()};
    for (int j = 0; j < 2; ++j) {
      const auto& buffer = *channels[j];
      ASSERT_EQ(buffer.GetLen(), frames);
      std::vector<double> expected(static_cast<size_t>(frames));
      for (int64_t f = 0; f < frames; ++f) {
        // Points to channel j of frame f in the interleaved body.
        const auto* p = reinterpret_cast<const uint8_t*>(body.data()) + (2 * f + j) * bytes;
        // A 24-bit sample is placed in the top three bytes and then shifted right by 8, which
        // sign-extends it.
        expected[static_cast<size_t>(f)] = bits == 16 ? static_cast<int16_t>(p[0] | p[1] << 8)
                                                      : static_cast<int32_t>(static_cast<uint32_t>(
                                                            p[0] << 8 | p[1] << 16 | p[2] << 24)) >>
                                                            8;
      }
      ASSERT_EQ(raw(buffer), expected);
      // The adopted summary answers as a scan of the samples does, the short last block too.
      std::uniform_int_distribution<int64_t> place(0, frames);
      // Draws 200 ranges in total. The first covers the whole buffer, and the second covers the
      // last 300 frames, so it reaches the short final summary block. Ranges of fewer than two
      // samples are skipped.
      for (int k = 0; k < 200; ++k) {
        int64_t a = place(random), b = place(random);
        if (k == 0) a = 0, b = frames;
        if (k == 1) a = frames - 300, b = frames;
        if (a > b) std::swap(a, b);
        if (b - a < 2) continue;
        samples::MinMax16 scanned;
        for (int64_t i = a; i < b; ++i) {
          const auto v = static_cast<int16_t>(buffer.GetAs16Bit(i));
          // Builds the expected extremes one sample at a time, on the same 16-bit scale that
          // MinMaxAs16Bit uses.
          scanned.merge({v, v});
        }
        ASSERT_EQ(buffer.MinMaxAs16Bit(a, b), scanned) << a << " " << b;
      }
    }
  }
}

TEST(Decoder, RefusesDamagedFilesWithTheirErrors) {
  const std::string data = testing::chunk("data", le16s({1, 2}));
  auto fmtWith = [](const FmtSpec& spec) { return testing::chunk("fmt ", testing::fmtBody(spec)); };
  // Declares the extensible tag but stops after the basic fields, so the extension is missing.
  std::string extensibleWithoutExtension = testing::fmtBody({.audioFormat = 0xFFFE});
  // Declares a 22-byte extension but supplies only 10 bytes, so parsing runs out of data.
  std::string shortExtension =
      testing::fmtBody({.audioFormat = 0xFFFE}) + testing::le16(22) + std::string(10, '\0');
  const struct {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"empty file", "", "Given bytes is not a RIFF format"},
      {"big-endian RIFX", "RIFX" + testing::le32(4) + "WAVE", "Given bytes is not a RIFF format"},
      {"not RIFF at all", "ID3\x03 some mp3 bytes", "Given bytes is not a RIFF format"},
      {"header cut short", "RIFF\x10", "error: the RIFF header is cut short;"},
      {"no fmt chunk", testing::riff(data), "Format chunk is not found"},
      {"no data chunk", testing::riff(fmtWith({})), "Data chunk is not found"},
      {"fmt shorter than 16 bytes",
       testing::riff(testing::chunk("fmt ", testing::fmtBody({}).substr(0, 14)) + data),
       "unexpected EOF"},
      {"extensible without its extension",
       testing::riff(testing::chunk("fmt ", extensibleWithoutExtension) + data),
       "invalid AudioFormatExtensible"},
      {"extensible with a short extension",
       testing::riff(testing::chunk("fmt ", shortExtension) + data), "unexpected EOF"},
      {"extensible of 20 valid bits",
       testing::riff(
           fmtWith({.audioFormat = 0xFFFE, .bitsPerSample = 24, .extension = {{20, 4, 1}}}) + data),
       "unsupported format"},
      {"block align 0", testing::riff(fmtWith({.blockAlign = 0}) + data),
       "error: invalid value: block align 0;"},
      {"frames smaller than their samples",
       testing::riff(fmtWith({.channels = 2, .blockAlign = 2}) + data),
       "error: invalid value: block align 2; bits per sample 16; channels 2;"},
      {"RIFF size past the end of the file", testing::riff(fmtWith({}) + data, 4096),
       "error: a chunk header lies past the end of the file;"},
      {"chunk size past the end of the file",
       testing::riff(fmtWith({}) + "LIST" + testing::le32(2000) + "abcd" + data, 2100),
       "error: a chunk header lies past the end of the file;"},
  };
  // Every case must fail, and each error text must match exactly, including its trailing
  // punctuation.
  for (const auto& c : cases) {
    auto decoded = decodeBytes(c.bytes);
    ASSERT_FALSE(decoded.has_value()) << c.name;
    EXPECT_EQ(decoded.error().text, c.error) << c.name;
  }
}

TEST(Int2byte, WritesIntegersInEitherByteOrder) {
  const struct {
    int64_t value;
    int bits;
    bool littleEndian;
    std::string bytes;
  } cases[] = {
      {-2, 16, true, "\xFE\xFF"},
      {0x123456, 24, true, "\x56\x34\x12"},
      {0x123456, 24, false, "\x12\x34\x56"},
      {255, 8, true, "\xFF"},
      {0x01020304, 32, false, "\x01\x02\x03\x04"},
      {4294967295, 32, true, "\xFF\xFF\xFF\xFF"},
  };
  for (const auto& c : cases) {
    // Values are accepted up to the unsigned range of the width, such as 4294967295 in 32 bits.
    // Negative values are written in two's complement, such as -2 as FE FF.
    auto bytes = util::Int2byte(c.value, c.bits, c.littleEndian);
    ASSERT_TRUE(bytes.has_value()) << c.value;
    EXPECT_EQ(*bytes, c.bytes) << c.value;
  }
  // One past the unsigned maximum for the width is refused with an overflow error.
  EXPECT_EQ(util::Int2byte(65536, 16, true).error().text,
            "error: casting 65536 to 16 will cause an overflow;");
  EXPECT_EQ(util::Int2byte(256, 8, true).error().text,
            "error: casting 256 to 8 will cause an overflow;");
  // Widths other than those tested above are refused, and 12 is one example.
  EXPECT_EQ(util::Int2byte(5, 12, true).error().text, "error: 12bits is not supported");
  // Any2bytes writes the full width of the value's own type in the requested byte order.
  EXPECT_EQ(util::Any2bytes(uint16_t{0x0102}, true), "\x02\x01");
  EXPECT_EQ(util::Any2bytes(uint32_t{0x01020304}, false), "\x01\x02\x03\x04");
  EXPECT_EQ(util::Any2bytes(int32_t{-2}, true), "\xFE\xFF\xFF\xFF");
}

}  // namespace
}  // namespace kelmiro::app
