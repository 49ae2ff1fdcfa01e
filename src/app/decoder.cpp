#include "app/decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "util/bytes.h"
#include "util/frame_layout.h"
#include "util/g711.h"

namespace kelmiro::app {
namespace {

static_assert(std::endian::native == std::endian::little,
              "samples are copied from little-endian files as they are");

using util::FrameLayout;

constexpr int64_t kSummaryBlock = samples::MinMaxSummary::kBlock;

// Below this many bytes of samples a second thread costs more than it saves.
constexpr uint64_t kTwoPartsFrom = 1 << 22;

// Where one part of the data chunk goes: frames [from, to) into the buffers, already that long,
// whose storage starts at data[j], and the extremes of their summary blocks into blocks[j] (from
// starts a block).
template <class T>
struct Part {
  int64_t from, to;
  samples::Samples<T>* const (&out)[2];
  T* const (&data)[2];
  std::vector<samples::MinMax16> (&blocks)[2];
};

// Reads one part of the data chunk block by block and decodes each whole frame's samples in
// place, then the extremes of each summary block it completed while they are still in the cache.
// `read` turns the bytes of one sample into its raw value (of the storage type when it always
// fits it); it is inlined, so the loop makes no call per sample. Gives the frames decoded: fewer
// than the part's only where the file ended early.
template <class T, class Read>
Result<int64_t> decodePart(util::ChunkReader reader, int64_t blockBytes, const FrameLayout& layout,
                           const Part<T>& part, Read read) {
  std::vector<uint8_t> block(static_cast<size_t>(blockBytes));
  int64_t at = part.from;
  int64_t summarised = part.from;
  while (at < part.to) {
    auto got = reader.read(block);
    if (!got) return std::unexpected(got.error());
    const auto frames = static_cast<int64_t>(*got / layout.blockAlign);
    for (int j = 0; j < layout.channels; ++j) {
      T* data = part.data[j] + at;
      const uint8_t* p = block.data() + static_cast<size_t>(j) * layout.channelOffset;
      for (int64_t f = 0; f < frames; ++f, p += layout.blockAlign) {
        // A value already of the storage type fits it: the common layouts copy straight in.
        if constexpr (std::is_same_v<decltype(read(p)), T>) {
          data[f] = read(p);
        } else {
          data[f] = part.out[j]->toStored(static_cast<double>(read(p)));
        }
      }
    }
    at += frames;
    // Whole blocks, and the channel's last one when this part ends it.
    const int64_t done = at == part.to ? at : at - at % kSummaryBlock;
    for (int j = 0; j < layout.channels; ++j) {
      for (int64_t b = summarised; b < done; b += kSummaryBlock) {
        part.blocks[j][static_cast<size_t>(b / kSummaryBlock)] =
            part.out[j]->MinMaxAs16Bit(b, std::min(done, b + kSummaryBlock));
      }
    }
    summarised = std::max(summarised, done);
    if (*got < block.size()) break;
  }
  return at - part.from;
}

// Decodes frames [0, frames) of the data chunk into the buffers, in two parts on two threads when
// the chunk is large, and hands each buffer its summary. Gives the frames decoded.
template <class T, class Read>
Result<int64_t> decodeWith(const util::ByteSource& source, const util::RiffChunk& chunk,
                           int64_t frames, int64_t blockBytes, const FrameLayout& layout,
                           samples::Samples<T>* const (&out)[2], Read read) {
  std::vector<samples::MinMax16> blocks[2];
  T* data[2] = {};
  for (int j = 0; j < layout.channels; ++j) {
    out[j]->storage().resize(static_cast<size_t>(frames));
    data[j] = out[j]->storage().data();
    blocks[j].resize(static_cast<size_t>((frames + kSummaryBlock - 1) / kSummaryBlock));
  }
  const auto run = [&](int64_t from, int64_t to) {
    util::RiffChunk part = chunk;
    part.offset += static_cast<uint64_t>(from) * layout.blockAlign;
    part.size = static_cast<uint32_t>((to - from) * layout.blockAlign);
    return decodePart(util::ChunkReader(source, part), blockBytes, layout,
                      Part<T>{from, to, out, data, blocks}, read);
  };
  const bool twoParts = static_cast<uint64_t>(frames) * layout.blockAlign >= kTwoPartsFrom;
  const int64_t split = twoParts ? frames / 2 - frames / 2 % kSummaryBlock : frames;
  Result<int64_t> second = 0;
  Result<int64_t> first = 0;
  {
    std::jthread other;
    if (split < frames) other = std::jthread([&] { second = run(split, frames); });
    first = run(0, split);
  }
  if (!first) return first;
  // A file cut short under the first part leaves the second part's frames out of place.
  if (*first < split) return *first;
  if (!second) return second;
  const int64_t decoded = split + *second;
  if (decoded == frames) {
    for (int j = 0; j < layout.channels; ++j) out[j]->adoptSummary(blocks[j]);
  }
  return decoded;
}

template <class T>
Result<int64_t> decodeData(const util::ByteSource& source, const util::RiffChunk& data,
                           int64_t frames, int64_t blockBytes, const FrameLayout& layout,
                           samples::Samples<T>* const (&out)[2]) {
  const auto decodeAs = [&](auto read) {
    return decodeWith(source, data, frames, blockBytes, layout, out, read);
  };
  switch (layout.codec) {
    case FrameLayout::Codec::Float32:
      return decodeAs([](const uint8_t* p) {
        float v;
        std::memcpy(&v, p, sizeof v);
        return std::isfinite(v) ? v : 0.0f;
      });
    case FrameLayout::Codec::ALaw:
      return decodeAs([](const uint8_t* p) { return util::alawToLinear(*p); });
    case FrameLayout::Codec::MuLaw:
      return decodeAs([](const uint8_t* p) { return util::mulawToLinear(*p); });
    case FrameLayout::Codec::Integer:
      break;
  }
  // The common plain layouts get loops of their own; the rest go through the general reader.
  if (layout.shift == 0 && layout.bits == 16) {
    return decodeAs([](const uint8_t* p) {
      int16_t v;
      std::memcpy(&v, p, sizeof v);
      return v;
    });
  }
  if (layout.shift == 0 && layout.bits == 24) {
    return decodeAs([](const uint8_t* p) {
      const auto u = static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
      return static_cast<int32_t>(u << 8) >> 8;
    });
  }
  return decodeAs([&layout](const uint8_t* p) { return util::readIntegerSample(p, layout); });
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
  const auto frames = static_cast<int64_t>(reader.available() / format.BlockAlign);
  auto channels = createLeftAndRight(std::min<int>(format.NumChannels, 2), frames, format);
  if (!channels) return std::unexpected(channels.error());
  auto layout = util::frameLayout(format);
  if (!layout) return std::unexpected(layout.error());

  const int64_t blockFrames = std::max<int64_t>(blockBytes / format.BlockAlign, 1);
  const auto decoded = samples::visitSamples(*channels->left, [&](auto& left) -> Result<int64_t> {
    using Buffer = std::remove_reference_t<decltype(left)>;
    Buffer* const out[2] = {&left,
                            channels->right ? &dynamic_cast<Buffer&>(*channels->right) : nullptr};
    auto done =
        decodeData(*riffReader_, *dataChunk, frames, blockFrames * format.BlockAlign, *layout, out);
    if (done && *done < frames) {
      for (Buffer* buffer : out) {
        if (buffer) buffer->storage().resize(static_cast<size_t>(*done));
      }
    }
    return done;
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
