#include "app/decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/util/bytes.h"
#include "app/util/frame_layout.h"
#include "app/util/g711.h"

namespace kelmiro::app {
namespace {

static_assert(std::endian::native == std::endian::little,
              "samples are copied from little-endian files as they are");

using util::FrameLayout;

// Reads the data chunk block by block and appends each whole frame's samples to the buffers.
// `read` turns the bytes of one sample into its raw value (of the storage type when it always
// fits it); it is inlined, so the loop makes no call per sample.
template <class T, class Read>
Status decodeWith(util::ChunkReader& reader, std::vector<uint8_t>& block, const FrameLayout& layout,
                  samples::Samples<T>* const (&out)[2], Read read) {
  for (;;) {
    auto got = reader.read(block);
    if (!got) return std::unexpected(got.error());
    const size_t frames = *got / layout.blockAlign;
    for (int j = 0; j < layout.channels; ++j) {
      auto& data = out[j]->storage();
      const size_t start = data.size();
      data.resize(start + frames);
      const uint8_t* p = block.data() + static_cast<size_t>(j) * layout.channelOffset;
      for (size_t f = 0; f < frames; ++f, p += layout.blockAlign) {
        // A value already of the storage type fits it: the common layouts copy straight in.
        if constexpr (std::is_same_v<decltype(read(p)), T>) {
          data[start + f] = read(p);
        } else {
          data[start + f] = out[j]->toStored(static_cast<double>(read(p)));
        }
      }
    }
    if (*got < block.size()) return {};
  }
}

template <class T>
Status decodeData(util::ChunkReader& reader, std::vector<uint8_t>& block, const FrameLayout& layout,
                  samples::Samples<T>* const (&out)[2]) {
  switch (layout.codec) {
    case FrameLayout::Codec::Float32:
      return decodeWith(reader, block, layout, out, [](const uint8_t* p) {
        float v;
        std::memcpy(&v, p, sizeof v);
        return std::isfinite(v) ? v : 0.0f;
      });
    case FrameLayout::Codec::ALaw:
      return decodeWith(reader, block, layout, out,
                        [](const uint8_t* p) { return util::alawToLinear(*p); });
    case FrameLayout::Codec::MuLaw:
      return decodeWith(reader, block, layout, out,
                        [](const uint8_t* p) { return util::mulawToLinear(*p); });
    case FrameLayout::Codec::Integer:
      break;
  }
  // The common plain layouts get loops of their own; the rest go through the general reader.
  if (layout.shift == 0 && layout.bits == 16) {
    return decodeWith(reader, block, layout, out, [](const uint8_t* p) {
      int16_t v;
      std::memcpy(&v, p, sizeof v);
      return v;
    });
  }
  if (layout.shift == 0 && layout.bits == 24) {
    return decodeWith(reader, block, layout, out, [](const uint8_t* p) {
      const auto u = static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
      return static_cast<int32_t>(u << 8) >> 8;
    });
  }
  return decodeWith(reader, block, layout, out,
                    [&layout](const uint8_t* p) { return util::readIntegerSample(p, layout); });
}

}  // namespace

Decoder::Decoder(const util::ByteSource& file) : riffReader_(&file) {
  (void)walk();
}

Status Decoder::walk() {
  if (riffChunk_) return {};
  auto walked = util::walkRiff(*riffReader_);
  if (!walked) return std::unexpected(walked.error());
  riffChunk_ = std::move(*walked);
  return {};
}

Result<util::CustomWavFormat> Decoder::GetFormat() {
  if (auto walked = walk(); !walked) return std::unexpected(walked.error());
  const util::RiffChunk* chunk = riffChunk_->find("fmt ");
  if (!chunk) return fail("Format chunk is not found");
  util::ChunkReader reader(*riffReader_, *chunk);

  std::array<uint8_t, 16> header{};
  if (auto read = reader.readFull(header); !read) return std::unexpected(read.error());
  util::CustomWavFormat format;
  format.AudioFormat = util::readU16(&header[0]);
  format.NumChannels = util::readU16(&header[2]);
  format.SampleRate = util::readU32(&header[4]);
  format.ByteRate = util::readU32(&header[8]);
  format.BlockAlign = util::readU16(&header[12]);
  format.BitsPerSample = util::readU16(&header[14]);
  if (chunk->size >= 18) {
    std::array<uint8_t, 2> cbSize{};
    if (auto read = reader.readFull(cbSize); !read) return std::unexpected(read.error());
    format.CbSize = util::readU16(cbSize.data());
  }

  switch (format.AudioFormat) {
    case util::CustomWavFormat::kALaw:
    case util::CustomWavFormat::kMuLaw:
      format.InternalBits = 16;
      break;
    case util::CustomWavFormat::kExtensible: {
      if (format.CbSize != 22) return fail("invalid AudioFormatExtensible");
      std::array<uint8_t, 22> ext{};
      if (auto read = reader.readFull(ext); !read) return std::unexpected(read.error());
      format.Ext.Samples = util::readU16(&ext[0]);
      format.Ext.ChannelMask = util::readU32(&ext[2]);
      std::copy(ext.begin() + 6, ext.end(), format.Ext.SubFormat.begin());
      format.InternalBits = format.Ext.Samples;
      break;
    }
    default:
      format.InternalBits = format.BitsPerSample;
  }
  return format;
}

Result<util::RiffChunk> Decoder::GetDataCunk() {
  if (auto walked = walk(); !walked) return std::unexpected(walked.error());
  const util::RiffChunk* chunk = riffChunk_->find("data");
  if (!chunk) return fail("Data chunk is not found");
  return *chunk;
}

Result<DecodedChannels> Decoder::Decode(int64_t blockBytes, const util::CustomWavFormat& format) {
  auto dataChunk = GetDataCunk();
  if (!dataChunk) return std::unexpected(dataChunk.error());
  if (format.BlockAlign == 0) return fail("error: invalid value: block align 0;");
  util::ChunkReader reader(*riffReader_, *dataChunk);

  // Room for the frames the file really holds, not for what a damaged header claims.
  const auto capacity = static_cast<int64_t>(reader.available() / format.BlockAlign);
  auto channels = createLeftAndRight(std::min<int>(format.NumChannels, 2), capacity, format);
  if (!channels) return std::unexpected(channels.error());
  auto layout = util::frameLayout(format);
  if (!layout) return std::unexpected(layout.error());

  const int64_t framesPerBlock = std::max<int64_t>(blockBytes / format.BlockAlign, 1);
  std::vector<uint8_t> block(static_cast<size_t>(framesPerBlock) * format.BlockAlign);
  const Status decoded = samples::visitSamples(*channels->left, [&](auto& left) {
    using Buffer = std::remove_reference_t<decltype(left)>;
    Buffer* const out[2] = {&left,
                            channels->right ? &dynamic_cast<Buffer&>(*channels->right) : nullptr};
    return decodeData(reader, block, *layout, out);
  });
  if (!decoded) return std::unexpected(decoded.error());
  return std::move(*channels);
}

Result<DecodedChannels> createLeftAndRight(int channels, int64_t capacity,
                                           const util::CustomWavFormat& format) {
  const int bits = static_cast<int>(std::clamp<int64_t>(format.InternalBits, -1, 64));
  DecodedChannels out;
  auto left = samples::CreateSamples(format.IsFloatAudio(), bits, capacity);
  if (!left) return std::unexpected(left.error());
  out.left = std::move(*left);
  if (channels > 1) {
    auto right = samples::CreateSamples(format.IsFloatAudio(), bits, capacity);
    if (!right) return std::unexpected(right.error());
    out.right = std::move(*right);
  }
  return out;
}

}  // namespace kelmiro::app
