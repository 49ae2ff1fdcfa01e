#include "app/dsp/convert.h"

#include <algorithm>
#include <numeric>

#include "app/dsp/fir_design.h"
#include "util/text_format.h"

namespace kelmiro::app::dsp {
namespace {

// The longest anti-alias filter designed: 2^24 taps (128 MiB of coefficients). The view's rates
// need at most about 51 000.
constexpr int32_t kMaxTaps = 1 << 24;

// The dot product of a history window with one phase's coefficients. Four running sums let the
// additions overlap; this loop is where a conversion spends its time.
double dot(const double* x, const double* c, int64_t n) {
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  int64_t d = 0;
  for (; d + 4 <= n; d += 4) {
    s0 += x[d] * c[d];
    s1 += x[d + 1] * c[d + 1];
    s2 += x[d + 2] * c[d + 2];
    s3 += x[d + 3] * c[d + 3];
  }
  for (; d < n; ++d) s0 += x[d] * c[d];
  return (s0 + s1) + (s2 + s3);
}

}  // namespace

Status ResampleConvert::begin(const util::CustomWavFormat& source,
                              const util::CustomWavFormat& target) {
  const uint16_t tag = source.SubFormatTag();
  if (tag == util::CustomWavFormat::kALaw) return fail("error: a-law is unsupported");
  if (tag == util::CustomWavFormat::kMuLaw) return fail("error: μ-law is unsupported");
  if (source.InternalBits != target.InternalBits) {
    return fail(util::formatMessage("error: invalid value: input %dbit; output %dbit",
                                    source.InternalBits, target.InternalBits));
  }
  if (source.NumChannels != target.NumChannels) {
    return fail(util::formatMessage("error: invalid value: input %dch; output is %dch",
                                    source.NumChannels, target.NumChannels));
  }
  // A zero rate has no ratio to convert by.
  if (source.SampleRate == 0 || target.SampleRate == 0) {
    return fail(util::formatMessage("error: invalid value: input %dHz; output %dHz;",
                                    source.SampleRate, target.SampleRate));
  }
  inRate_ = source.SampleRate;
  outRate_ = target.SampleRate;
  gcd_ = std::gcd(int64_t{inRate_}, int64_t{outRate_});
  down_ = inRate_ / gcd_;
  up_ = outRate_ / gcd_;
  return initConv();
}

Status ResampleConvert::initConv() {
  // The intermediate rate lcm(in, out) can exceed 64 bits for odd pairs; no design exists then.
  const double fs =
      static_cast<double>(up_) * static_cast<double>(down_) * static_cast<double>(gcd_);
  const double nyquist = std::min(inRate_, outRate_) / 2;
  const double pass = design_.passFraction * nyquist, stop = design_.stopFraction * nyquist;
  // Rates with a tiny common divisor ask for designs of millions of taps; one too large to hold
  // is refused before its tables are allocated.
  const auto length = CalcFIROrder("lpf", fs / 1000, pass / 1000, stop / 1000, design_.rippleDb,
                                   design_.stopGainDb);
  if (length && *length > kMaxTaps) {
    return fail(util::formatMessage("error: invalid value: order of FIR filter is %v", *length));
  }
  const auto h =
      GetFIRFilterCoefficients(true, fs, pass, stop, design_.rippleDb, design_.stopGainDb);
  if (!h) return std::unexpected(h.error());
  taps_ = static_cast<int64_t>(h->size());
  const int64_t T = (taps_ + up_ - 1) / up_;
  tapsPerPhase_ = T;

  // Row j holds the taps j, j + U, j + 2U, ... scaled by U, which restores the gain that the
  // U - 1 inserted zeros per input take away.
  coefs_.assign(static_cast<size_t>(up_ * T), 0.0);
  for (int64_t j = 0; j < up_; ++j) {
    for (int64_t k = 0; k < T && j + k * up_ < taps_; ++k) {
      coefs_[static_cast<size_t>(j * T + k)] =
          static_cast<double>(up_) * (*h)[static_cast<size_t>(j + k * up_)];
    }
  }
  history_.assign(static_cast<size_t>(2 * T), 0.0);
  ringPos_ = T - 1;

  // On the upsampled axis an input arrives at every multiple of U, and output j leaves at
  // l = (j + 1) D - 1, when floor(l / U) + 1 inputs have arrived; the newest input then meets
  // row (l mod U).
  phases_.resize(static_cast<size_t>(up_));
  int64_t arrived = 0;
  for (int64_t j = 0; j < up_; ++j) {
    const int64_t l = (j + 1) * down_ - 1;
    phases_[static_cast<size_t>(j)] = {l / up_ + 1 - arrived, (l % up_) * T};
    arrived = l / up_ + 1;
  }
  skip_ = ((taps_ - 1) / 2 - down_ + 1) / down_;
  return {};
}

void ResampleConvert::execConv(const double* input, int64_t blocks, double* out) {
  const int64_t T = tapsPerPhase_;
  double* ring = history_.data();
  for (int64_t b = 0; b < blocks; ++b) {
    for (const Phase& phase : phases_) {
      for (int64_t k = 0; k < phase.newSamples; ++k) {
        const double v = *input++;
        ring[ringPos_] = v;
        ring[ringPos_ + T] = v;
        ringPos_ = ringPos_ == 0 ? T - 1 : ringPos_ - 1;
      }
      *out++ = dot(ring + ringPos_ + 1, coefs_.data() + phase.cofsStart, T);
    }
  }
}

std::vector<double> ResampleConvert::process(std::span<const double> input) {
  const int64_t blocks = static_cast<int64_t>(input.size()) / down_;
  std::vector<double> out(static_cast<size_t>(up_ * blocks));
  execConv(input.data(), blocks, out.data());
  const int64_t dropped = std::min(skip_, up_ * blocks);
  out.erase(out.begin(), out.begin() + dropped);
  skip_ -= dropped;
  return out;
}

std::vector<double> ResampleConvert::end(std::span<const double> tail, int64_t produced) {
  std::vector<double> block(static_cast<size_t>(down_), 0.0);
  std::copy(tail.begin(), tail.end(), block.begin());
  std::vector<double> out(static_cast<size_t>(up_));
  execConv(block.data(), 1, out.data());

  // Keep about as many outputs as the partial block's share of the whole length asks for, but
  // never more than the block made after its leading skip (converting down, D - f can exceed
  // them).
  const int64_t r = static_cast<int64_t>(tail.size());
  const int64_t m = produced;
  const int64_t f = std::min(skip_, up_);
  const int64_t wanted = up_ * (r + m) / down_ - m;
  const int64_t kept = std::max<int64_t>(0, std::min({wanted, down_ - f, up_ - f}));
  out.erase(out.begin() + f + kept, out.end());
  out.erase(out.begin(), out.begin() + f);
  return out;
}

void ResampleConvert::convert(int64_t n, const Reader& read, const Writer& write) {
  // Pieces of whole blocks of about 64k inputs keep the working memory small on long signals.
  const int64_t piece = std::max<int64_t>(1, (int64_t{1} << 16) / down_) * down_;
  const int64_t whole = n - n % down_;
  std::vector<double> input;
  int64_t produced = 0;
  for (int64_t a = 0; a < whole; a += piece) {
    const int64_t b = std::min(a + piece, whole);
    input.resize(static_cast<size_t>(b - a));
    read(a, b, input.data());
    const std::vector<double> out = process(input);
    produced += static_cast<int64_t>(out.size());
    write(out);
  }
  if (whole < n) {
    input.resize(static_cast<size_t>(n - whole));
    read(whole, n, input.data());
    write(end(input, produced));
  }
}

Result<std::vector<double>> Convert(std::span<const double> values,
                                    const util::CustomWavFormat& source,
                                    const util::CustomWavFormat& target,
                                    ResampleConvert converter) {
  if (source.SampleRate == target.SampleRate) {
    return std::vector<double>(values.begin(), values.end());
  }
  if (auto started = converter.begin(source, target); !started) {
    return std::unexpected(started.error());
  }
  std::vector<double> converted;
  converter.convert(
      static_cast<int64_t>(values.size()),
      [&](int64_t a, int64_t b, double* out) {
        std::copy(values.begin() + a, values.begin() + b, out);
      },
      [&](std::span<const double> part) {
        converted.insert(converted.end(), part.begin(), part.end());
      });
  return converted;
}

Result<samples::SamplesPtr> Convert(samples::SamplesPtr samples,
                                    const util::CustomWavFormat& source,
                                    const util::CustomWavFormat& target,
                                    ResampleConvert converter) {
  if (source.SampleRate == target.SampleRate) return samples;
  if (auto started = converter.begin(source, target); !started) {
    return std::unexpected(started.error());
  }
  const int64_t n = samples->GetLen();
  auto converted = samples::CreateSamples(samples->IsFloat(), samples->GetBits(),
                                          n / converter.down() * converter.up() + converter.up());
  if (!converted) return converted;
  converter.convert(
      n, [&](int64_t a, int64_t b, double* out) { samples->ReadAs16Bit(a, b, out); },
      [&](std::span<const double> part) { (*converted)->AppendFrom16Bit(part); });
  return converted;
}

}  // namespace kelmiro::app::dsp
