// The min/max summary against reading every sample: range extremes and whole waveform tiles,
// for every sample kind, on fresh buffers and after every kind of change.
#include "app/samples/minmax_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <random>
#include <vector>

#include "app/plot/waveform_points.h"
#include "app/samples/samples.h"

namespace kelmiro::app::samples {

void PrintTo(const MinMax16& extremes, std::ostream* out) {
  *out << "{low " << extremes.low << ", high " << extremes.high << "}";
}

namespace {

struct Kind {
  bool isFloat;
  int bits;
  double rawLow;  // the storage's raw range; float goes past full scale on purpose
  double rawHigh;
};

const Kind kKinds[] = {{false, 8, 0, 255},
                       {false, 16, -32768, 32767},
                       {false, 24, -8388608, 8388607},
                       {false, 32, -2147483648.0, 2147483647},
                       {true, 32, -1.25, 1.25}};

std::string name(const Kind& kind) {
  return (kind.isFloat ? "float " : "int ") + std::to_string(kind.bits);
}

// Raw values of a speech-like signal: a slowly changing envelope over a tone, with lone spikes
// anywhere in the raw range (single samples that decide their column's extreme).
std::vector<double> signal(const Kind& kind, int64_t length, std::mt19937_64& random) {
  const double middle = (kind.rawLow + kind.rawHigh) / 2;
  const double half = (kind.rawHigh - kind.rawLow) / 2;
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<double> out(static_cast<size_t>(length));
  double envelope = 0.5;
  const double step = 0.001 + 0.2 * unit(random);
  for (int64_t i = 0; i < length; ++i) {
    if (i % 997 == 0) envelope = std::clamp(envelope + 0.4 * (unit(random) - 0.5), 0.0, 1.0);
    double v = middle + half * envelope * std::sin(static_cast<double>(i) * step);
    if (unit(random) < 0.001) v = kind.rawLow + (kind.rawHigh - kind.rawLow) * unit(random);
    out[static_cast<size_t>(i)] = v;
  }
  return out;
}

SamplesPtr makeBuffer(const Kind& kind, const std::vector<double>& raw) {
  auto buffer = std::move(*CreateSamples(kind.isFloat, kind.bits, 0));
  visitSamples(*buffer, [&](auto& typed) {
    auto& data = typed.storage();
    for (const double v : raw) data.push_back(typed.toStored(v));
  });
  return buffer;
}

// The extremes of [a, b) read sample by sample.
MinMax16 naive(const SamplesInterface& buffer, int64_t a, int64_t b) {
  const auto values = buffer.ReadAs16Bit(a, b);
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return {static_cast<int16_t>(*low), static_cast<int16_t>(*high)};
}

// A length from 1 up to `most`, spread evenly over the orders of magnitude.
int64_t logUniform(std::mt19937_64& random, int64_t most) {
  const double e =
      std::uniform_real_distribution<double>(0, std::log(static_cast<double>(most)))(random);
  return std::clamp<int64_t>(static_cast<int64_t>(std::exp(e)), 1, most);
}

// Random ranges of every length: the summary's extremes equal those read sample by sample.
void expectRangesMatch(const SamplesInterface& buffer, std::mt19937_64& random, int count) {
  const int64_t length = buffer.GetLen();
  for (int k = 0; k < count; ++k) {
    const int64_t size = logUniform(random, length);
    const int64_t a = std::uniform_int_distribution<int64_t>(0, length - size)(random);
    ASSERT_EQ(buffer.MinMaxAs16Bit(a, a + size), naive(buffer, a, a + size))
        << "range [" << a << ", " << a + size << ") of " << length;
  }
}

// Random tiles at every zoom from one sample per pixel to the whole file in one tile: the
// summary's points equal the visiting loop's.
void expectTilesMatch(const SamplesInterface& buffer, std::mt19937_64& random, int count) {
  const int64_t length = buffer.GetLen();
  for (int k = 0; k < count; ++k) {
    // Every fifth tile is the whole file at up to 1001 pixels.
    const bool whole = k % 5 == 0;
    const int64_t total = whole ? std::min(length, logUniform(random, 1001))
                                : std::max<int64_t>(1, length / logUniform(random, length));
    const int64_t start = whole ? 0 : std::uniform_int_distribution<int64_t>(0, total - 1)(random);
    const int64_t end = std::min(total, start + 1001);
    const int64_t height = k % 2 == 0 ? 32767 : 300;
    const double x = static_cast<double>(length) / static_cast<double>(total);
    const auto fast = app::plot::calcWaveformCoords(buffer, start, end, height, x);
    const auto visited = app::plot::calcWaveformCoords(buffer, start, end, height, x,
                                                       app::plot::ColumnScan::EverySample);
    ASSERT_TRUE(fast && visited);
    ASSERT_EQ(*fast, *visited) << "tile [" << start << ", " << end << ") of " << total
                               << " px over " << length << " samples";
  }
}

TEST(MinMaxSummary, AnswersEveryRangeAndTileOfFreshBuffersExactly) {
  std::mt19937_64 random(7);
  for (const Kind& kind : kKinds) {
    for (const int64_t length :
         {int64_t{1}, int64_t{255}, int64_t{256}, int64_t{257}, int64_t{65536 + 3},
          logUniform(random, 3'000'000), int64_t{3'000'000}}) {
      SCOPED_TRACE(name(kind) + ", " + std::to_string(length) + " samples");
      const auto buffer = makeBuffer(kind, signal(kind, length, random));
      expectRangesMatch(*buffer, random, 200);
      expectTilesMatch(*buffer, random, 20);
    }
  }
}

// Every change a buffer offers, at random places; the summary is read between changes, so
// each answer after a change comes from an update of the one before.
TEST(MinMaxSummary, FollowsEveryChangeOfTheSamples) {
  std::mt19937_64 random(11);
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(name(kind));
    const auto buffer = makeBuffer(kind, signal(kind, 400'000, random));
    const Kind& otherKind = kKinds[(&kind - kKinds + 1) % 5];
    const auto other = makeBuffer(otherKind, signal(otherKind, 5000, random));
    std::uniform_real_distribution<double> scale16(-32768, 32767);
    const auto values = [&](int64_t count) {
      std::vector<double> out(static_cast<size_t>(count));
      for (double& v : out) v = scale16(random);
      return out;
    };
    const std::vector<std::function<void(int64_t, int64_t)>> changes = {
        [&](int64_t i, int64_t) { buffer->Set(i, buffer->Get(i) * 0.25); },
        [&](int64_t i, int64_t) { buffer->SetFrom16Bit(i, scale16(random)); },
        [&](int64_t i, int64_t) { buffer->SetFromNormalized(i, -1); },
        [&](int64_t i, int64_t) { buffer->OperateAdd(i, 30000); },
        [&](int64_t i, int64_t) { buffer->OperateMult(i, 0.01); },
        [&](int64_t a, int64_t b) { buffer->WriteFrom16Bit(a, values(b - a)); },
        [&](int64_t a, int64_t b) { buffer->Reverse(a, b); },
        [&](int64_t a, int64_t b) { buffer->Delete(a, b); },
        [&](int64_t a, int64_t b) { buffer->InsertFrom16Bit(a, values(b - a)); },
        [&](int64_t, int64_t b) { buffer->AppendFrom16Bit(values(b % 3000)); },
        [&](int64_t a, int64_t) { buffer->InsertSamples(a, *other); },
        [&](int64_t a, int64_t b) { buffer->InsertSamples(a, *buffer->Slice(a, b)); },
        [&](int64_t a, int64_t b) { buffer->InsertSamples(b, *buffer->CloneRange(a, b)); },
        [&](int64_t a, int64_t b) {
          visitSamples(*buffer, [&](auto& typed) {
            for (int64_t i = a; i < b; ++i)
              typed.storage()[static_cast<size_t>(i)] = typed.toStored(kind.rawHigh);
          });
        },
    };
    for (int round = 0; round < 60; ++round) {
      const int64_t length = buffer->GetLen();
      const int64_t size = std::min(logUniform(random, 20'000), length);
      const int64_t a = std::uniform_int_distribution<int64_t>(0, length - size)(random);
      const size_t which = static_cast<size_t>(round) % changes.size();
      changes[which](a, a + size);
      SCOPED_TRACE("after change " + std::to_string(which) + " at " + std::to_string(a));
      expectRangesMatch(*buffer, random, 50);
      expectTilesMatch(*buffer, random, 5);
      // A copy and a view answer for their own samples.
      const int64_t end = std::min(buffer->GetLen(), a + size);
      if (a < end) {
        expectRangesMatch(*buffer->CloneRange(a, end), random, 5);
        expectRangesMatch(*buffer->Slice(a, end), random, 5);
      }
    }
  }
}

TEST(MinMaxSummary, CostsUnderTwoPercentOfTheSamples) {
  // 8-bit samples are the smallest, so the summary weighs most beside them.
  for (const Kind& kind : kKinds) {
    const auto buffer = makeBuffer(kind, std::vector<double>(4'000'000, kind.rawLow));
    const double sampleBytes = 4e6 * (kind.bits == 8 ? 1 : kind.bits == 16 ? 2 : 4);
    ASSERT_EQ(buffer->MinMaxAs16Bit(0, 4'000'000).high, buffer->GetAs16Bit(0));
    visitSamples(*buffer, [&](auto& typed) {
      EXPECT_LT(static_cast<double>(typed.summary().memoryBytes()), 0.02 * sampleBytes)
          << name(kind);
    });
  }
}

}  // namespace
}  // namespace kelmiro::app::samples
