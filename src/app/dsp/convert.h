#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "app/samples/samples.h"
#include "util/result.h"
#include "util/wav_format.h"

namespace kelmiro::app::dsp {

// The anti-alias low-pass of a conversion. The edges are fractions of the lower rate's Nyquist
// frequency (rounded down to whole hertz); ripple and attenuation are positive decibels.
struct ResampleDesign {
  double passFraction = 0.9;
  double stopFraction = 1.0;
  double rippleDb = 3;
  double stopGainDb = 80;
};

// The design Paste and the formant analysis convert with.
inline constexpr ResampleDesign kClipDesign{};

// A polyphase FIR converter by the rational factor outRate / inRate, for one channel. The
// low-pass is designed at lcm(inRate, outRate) Hz and split into `up` phases of T taps, so each
// output costs T multiply-adds and the zeros of the upsampled signal are never computed.
// One object serves one conversion; it is not shared between threads.
class ResampleConvert {
 public:
  explicit ResampleConvert(ResampleDesign design = kClipDesign) : design_(design) {}

  // Refuses G.711 sources, mismatched bit depths or channel counts and rates that are not
  // positive, then designs the filter and its tables.
  Status begin(const util::CustomWavFormat& source, const util::CustomWavFormat& target);

  // Converts a whole signal of n 16-bit-scale values (after begin), which read(a, b, out)
  // supplies in pieces of whole blocks; each piece's outputs go to write. The leading outputs
  // that the filter's delay produces are dropped, and the filter is not flushed past the last
  // input, so the result is shorter than n * up / down by about that delay.
  using Reader = std::function<void(int64_t a, int64_t b, double* out)>;
  using Writer = std::function<void(std::span<const double> values)>;
  void convert(int64_t n, const Reader& read, const Writer& write);

  int64_t up() const { return up_; }
  int64_t down() const { return down_; }
  int64_t taps() const { return taps_; }
  int64_t tapsPerPhase() const { return tapsPerPhase_; }
  // Leading outputs still to drop.
  int64_t skip() const { return skip_; }

 private:
  // Per output of a block: the inputs to take in before it, and where its coefficients start.
  struct Phase {
    int64_t newSamples = 0;
    int64_t cofsStart = 0;
  };

  Status initConv();
  // The whole blocks of input; returns their outputs minus those still to skip.
  std::vector<double> process(std::span<const double> input);
  // Runs `blocks` blocks of `down` inputs through the filter into out (up * blocks values).
  void execConv(const double* input, int64_t blocks, double* out);
  // The last partial block (0 < tail.size() < down), zero-padded, after `produced` outputs;
  // returns the outputs kept from it.
  std::vector<double> end(std::span<const double> tail, int64_t produced);

  ResampleDesign design_;
  uint32_t inRate_ = 0;
  uint32_t outRate_ = 0;
  int64_t gcd_ = 0;
  int64_t down_ = 0;
  int64_t up_ = 0;
  std::vector<Phase> phases_;
  std::vector<double> coefs_;    // up rows of T coefficients
  std::vector<double> history_;  // the last T inputs, stored twice so a window is contiguous
  int64_t taps_ = 0;
  int64_t tapsPerPhase_ = 0;
  int64_t ringPos_ = 0;
  int64_t skip_ = 0;
};

// Converts 16-bit-scale values from source's rate to target's. Equal rates give the values back
// as they are; otherwise the converter's checks apply (see begin).
Result<std::vector<double>> Convert(std::span<const double> values,
                                    const util::CustomWavFormat& source,
                                    const util::CustomWavFormat& target, ResampleConvert converter);

// The same for a buffer: the result is a new buffer of the same kind. Equal rates give back the
// very buffer passed in. The caller holds the buffer owner's lock while this reads it.
Result<samples::SamplesPtr> Convert(samples::SamplesPtr samples,
                                    const util::CustomWavFormat& source,
                                    const util::CustomWavFormat& target, ResampleConvert converter);

}  // namespace kelmiro::app::dsp
