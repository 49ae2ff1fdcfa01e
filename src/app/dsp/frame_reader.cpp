/*
 * Reads analysis frames and spreads work over threads. Track::read yields one channel on the
 * 16-bit scale or the mean of two. FrameReader windows frames out of a cached block that it
 * refills through Track. forEachPart runs a callback over index ranges on several threads and
 * gathers their statuses. The rest are size checks for steps, windows and transform sizes.
 */
#include "app/dsp/frame_reader.h"

#include <algorithm>
#include <bit>
#include <exception>
#include <thread>

#include "util/rounding.h"
#include "util/text_format.h"

namespace kelmiro::app::dsp {
namespace {

// Samples read ahead at a time when frames overlap.
constexpr int64_t kBlock = 1 << 16;

}  // namespace

void Track::read(int64_t a, int64_t b, double* out) const {
  if (!right_) {
    left_->ReadAs16Bit(a, b, out);
    return;
  }
  // The right channel goes to its own buffer, so that out can hold the mean.
  std::vector<double> right(static_cast<size_t>(b - a));
  left_->ReadAs16Bit(a, b, out);
  right_->ReadAs16Bit(a, b, right.data());
  for (size_t i = 0; i < right.size(); ++i) out[i] = (out[i] + right[i]) * 0.5;
  // The mean passes through the left buffer's storage, as the whole track's mix does.
  auto stored = left_->CloneRange(a, b);
  stored->WriteFrom16Bit(0, std::span<const double>(out, right.size()));
  stored->ReadAs16Bit(0, b - a, out);
}

FrameReader::FrameReader(const Track& track, std::span<const double> window, int64_t step)
    : track_(track), window_(window), dense_(step < static_cast<int64_t>(window.size())) {}

void FrameReader::load(int64_t a, int64_t b) {
  // A request the current block already covers costs no read.
  if (a >= blockStart_ && b <= blockEnd_) return;
  blockStart_ = a;
  // For overlapping frames the block reaches at least kBlock samples ahead, capped at the track's
  // end: a = 0, b = 512 on a long track loads [0, 65536). Frames that are far apart read exactly
  // [a, b).
  blockEnd_ = dense_ ? std::min(track_.length(), std::max(b, a + kBlock)) : b;
  block_.resize(static_cast<size_t>(blockEnd_ - blockStart_));
  track_.read(blockStart_, blockEnd_, block_.data());
}

Status FrameReader::frame(int64_t start, std::span<double> out) {
  const int64_t length = track_.length();
  const int64_t outLength = static_cast<int64_t>(out.size());
  const int64_t used = std::min(static_cast<int64_t>(window_.size()), outLength);
  if (start > length - 1) {
    return fail(
        util::formatMessage("error: invalid value: startFrm %d; length %d;", start, length));
  }
  // first counts the positions before the channel's start, which are zeroed: a start of -100 gives
  // first = 100.
  const int64_t first = start < 0 ? -start : 0;
  // This message reports out's length in the length field.
  if (first > outLength) {
    return fail(
        util::formatMessage("error: invalid value: startFrm %d; length %d;", start, outLength));
  }
  // last stops at the final sample or the window, and is never below first: with length 1000,
  // start 900 and used 256, last is 100.
  const int64_t last = std::max(first, std::min(used, length - start));
  std::fill_n(out.begin(), first, 0.0);
  if (last > first) {
    load(start + first, start + last);
    // The block starts at blockStart_, so the frame's first real sample lies at this offset.
    const double* values = block_.data() + (start + first - blockStart_);
    for (int64_t i = first; i < last; ++i) {
      out[static_cast<size_t>(i)] = values[i - first] * window_[static_cast<size_t>(i)];
    }
  }
  // Everything after the last sample, including out beyond the window, is zeroed.
  std::fill(out.begin() + last, out.end(), 0.0);
  return {};
}

Status forEachPart(int64_t count, int64_t minPerPart,
                   const std::function<Status(int64_t begin, int64_t end)>& part) {
  // hardware_concurrency may report 0, so at least one core is assumed.
  const int64_t cores = std::max(1u, std::thread::hardware_concurrency());
  // With count 1000, minPerPart 256 and at least 3 cores, there are 3 parts, split at 0, 333, 666
  // and 1000 by count * p / parts.
  const int64_t parts = std::clamp<int64_t>(count / std::max<int64_t>(1, minPerPart), 1, cores);
  std::vector<Status> results(static_cast<size_t>(parts));
  // An exception must not leave a helper thread (it would end the process): it becomes the
  // part's error, as the server turns one into an error reply.
  const auto run = [&](int64_t p) {
    try {
      // Each part writes only its own result slot.
      results[static_cast<size_t>(p)] = part(count * p / parts, count * (p + 1) / parts);
    } catch (const std::exception& e) {
      results[static_cast<size_t>(p)] = fail(e.what());
    }
  };
  {
    // The helpers join when this scope closes, before the results are read.
    std::vector<std::jthread> helpers;
    for (int64_t p = 1; p < parts; ++p) helpers.emplace_back(run, p);
    run(0);
  }
  // The scan runs in part order, so the earliest failing part's error is the one returned.
  for (auto& result : results) {
    if (!result) return result;
  }
  return {};
}

Result<int64_t> shiftSamples(double shiftMSec, double fs) {
  const int64_t shift = util::roundFrames(shiftMSec / 1000 * fs);
  if (shift <= 0) {
    return fail(util::formatMessage("error: invalid value: shiftMSec %v; shift %d samples;",
                                    shiftMSec, shift));
  }
  return shift;
}

Result<int64_t> windowSamples(double windowWidthMSec, double fs) {
  const double samples = util::roundHalfAway(windowWidthMSec / 1000 * fs);
  // Written as a negation so that NaN and infinite widths are refused.
  if (!(samples <= static_cast<double>(kMaxWindowSamples))) {
    return fail(util::formatMessage("error: invalid value: windowWidthMSec %v;", windowWidthMSec));
  }
  return util::roundFrames(samples);
}

bool isTransformSize(int64_t n) {
  // has_single_bit accepts powers of two, and n >= 2 excludes 1.
  return n >= 2 && n <= kMaxTransformSize && std::has_single_bit(static_cast<uint64_t>(n));
}

}  // namespace kelmiro::app::dsp
