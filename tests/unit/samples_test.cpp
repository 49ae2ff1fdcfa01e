/*
 * Tests the sample buffers that store a channel as unsigned 8-bit, signed 16-, 24- or 32-bit
 * integers, or 32-bit floats. They also check conversion between raw stored values, the 16-bit
 * scale and normalised values. Tables of cases fix the conversion rules: rounding on reads,
 * flooring on writes, saturation instead of wrap-around, and clamping of floats. Later tests check
 * that edits move raw values, that inserting between kinds converts, that slices are views copied
 * once changed, and that range methods agree with per-sample ones. All of them build buffers
 * through make.
 */
#include "app/samples/samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kelmiro::app::samples {
namespace {

// Builds a buffer of the given kind whose raw values are exactly raw. Zeros are appended first so
// every index exists before Set overwrites it with the raw value unconverted. For 8-bit, those
// zeros are stored as 128.
SamplesPtr make(bool isFloat, int bits, std::vector<double> raw = {}) {
  auto created = CreateSamples(isFloat, bits, static_cast<int64_t>(raw.size()));
  EXPECT_TRUE(created.has_value());
  auto buffer = std::move(*created);
  buffer->AppendFrom16Bit(std::vector<double>(raw.size(), 0.0));
  for (size_t i = 0; i < raw.size(); ++i) buffer->Set(static_cast<int64_t>(i), raw[i]);
  return buffer;
}

// ReadRaw copies stored values without scaling, which is what the raw-layout tests compare.
std::vector<double> rawValues(const SamplesInterface& buffer) {
  std::vector<double> out(static_cast<size_t>(buffer.GetLen()));
  buffer.ReadRaw(0, buffer.GetLen(), out.data());
  return out;
}

struct Kind {
  bool isFloat;
  int bits;
};

// isFloat is honoured only at 32 bits: a float request at 8 or 24 bits yields an integer buffer.
TEST(CreateSamples, MakesTheFourKindsAndRefusesOtherDepths) {
  const struct {
    bool isFloat;
    int bits;
    bool madeFloat;
  } cases[] = {{false, 8, false}, {true, 8, false},   {false, 16, false},
               {true, 24, false}, {false, 32, false}, {true, 32, true}};
  for (const auto& c : cases) {
    auto buffer = make(c.isFloat, c.bits);
    EXPECT_EQ(buffer->GetBits(), c.bits);
    EXPECT_EQ(buffer->IsFloat(), c.madeFloat) << c.bits;
    EXPECT_EQ(buffer->GetLen(), 0);
  }
  // Any other depth, including 0 and 64, is refused with the same message.
  for (int bits : {0, 12, 20, 64}) {
    auto refused = CreateSamples(false, bits, 10);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().text, "unsupported format");
  }
}

// Reads round to nearest with halves away from zero. For example, 24-bit 1000 * 32767 / 8388607 is
// about 3.906, which becomes 4. Unsigned 8-bit is offset by 128 and scaled by 256: 255 gives 127 *
// 256 = 32512. The rows show positive full scale reading as 32767 and negative full scale as
// -32768, while floats beyond ±1 clamp to that range.
TEST(Samples, ConvertsRawValuesToTheSixteenBitScale) {
  const struct {
    Kind kind;
    double raw;
    double scaled;
  } cases[] = {
      {{false, 8}, 128, 0},
      {{false, 8}, 0, -32768},
      {{false, 8}, 255, 32512},
      {{false, 16}, -32768, -32768},
      {{false, 16}, 1234, 1234},
      {{false, 24}, 8388607, 32767},
      {{false, 24}, -8388608, -32768},
      {{false, 24}, 1000, 4},
      {{false, 24}, -384, -2},  // -1.5 rounds away from zero
      {{false, 32}, 2147483647, 32767},
      {{false, 32}, -2147483648.0, -32768},
      {{false, 32}, 65536, 1},
      {{true, 32}, 1.0, 32767},
      {{true, 32}, -1.0, -32768},
      {{true, 32}, 2.0, 32767},
      {{true, 32}, -3.0, -32768},
      {{true, 32}, 0.5, 16384},  // 16383.5 rounds away from zero
  };
  for (const auto& c : cases) {
    auto buffer = make(c.kind.isFloat, c.kind.bits, {c.raw});
    EXPECT_EQ(buffer->GetAs16Bit(0), c.scaled) << c.kind.bits << " bits, raw " << c.raw;
  }
}

// Writes floor rather than round. For example, 24-bit 1 * 8388607 / 32767 is about 256.008, stored
// as 256, and 8-bit 32767 becomes 128 + 127.99, stored as 255. Normalised writes map ±1 to
// ±(2^(bits-1) - 1), so 16-bit -1 stores -32767 and 8-bit -1 stores 1. Floats store the 16-bit
// value divided by 32768: 32767 becomes 0.999969482421875.
TEST(Samples, StoresSixteenBitScaleAndNormalisedValues) {
  enum Op { From16Bit, Normalized };
  const struct {
    Kind kind;
    Op op;
    double x;
    double stored;
  } cases[] = {
      {{false, 8}, From16Bit, -32768, 0},
      {{false, 8}, From16Bit, 32767, 255},
      {{false, 8}, From16Bit, 0, 128},
      {{false, 8}, Normalized, -1, 1},
      {{false, 8}, Normalized, 0, 128},
      {{false, 8}, Normalized, 1, 255},
      {{false, 16}, From16Bit, -2.5, -3},  // floor
      {{false, 16}, Normalized, -1, -32767},
      {{false, 16}, Normalized, 2, 32767},
      {{false, 24}, From16Bit, 32767, 8388607},
      {{false, 24}, From16Bit, -32768, -8388608},
      {{false, 24}, From16Bit, 1, 256},
      {{false, 24}, Normalized, -1, -8388607},
      {{false, 32}, From16Bit, 32767, 2147483647},
      {{false, 32}, From16Bit, -1, -65536},
      {{false, 32}, Normalized, 0.5, 1073741824},
      {{true, 32}, From16Bit, -32768, -1.0},
      {{true, 32}, From16Bit, 32767, 0.999969482421875},
      {{true, 32}, Normalized, 1.5, 1.5},  // floats are not limited
  };
  for (const auto& c : cases) {
    auto buffer = make(c.kind.isFloat, c.kind.bits, {0});
    if (c.op == From16Bit) {
      buffer->SetFrom16Bit(0, c.x);
    } else {
      buffer->SetFromNormalized(0, c.x);
    }
    EXPECT_EQ(buffer->Get(0), c.stored) << c.kind.bits << " bits, op " << c.op << ", x " << c.x;
  }
}

// A loud sample pushed past full scale must clip, not wrap into a click of the opposite sign.
TEST(Samples, SaturatesAtTheStorageRangeInsteadOfWrapping) {
  const double peak = std::pow(10.0, 90.31 / 20);  // 32771.8, just above 16-bit full scale
  const struct {
    Kind kind;
    double x16;
    double raw;
    double stored;
  } cases[] = {
      {{false, 8}, peak, 300, 255},         {{false, 8}, -peak, -5, 0},
      {{false, 16}, peak, 40000, 32767},    {{false, 16}, -peak, -40000, -32768},
      {{false, 24}, peak, 9e6, 8388607},    {{false, 24}, -peak, -9e6, -8388608},
      {{false, 32}, peak, 3e9, 2147483647}, {{false, 32}, -peak, -3e9, -2147483648.0},
  };
  for (const auto& c : cases) {
    auto buffer = make(c.kind.isFloat, c.kind.bits, {0, 0});
    buffer->SetFrom16Bit(0, c.x16);
    buffer->Set(1, c.raw);
    EXPECT_EQ(buffer->Get(0), c.stored) << c.kind.bits << " bits, 16-bit " << c.x16;
    EXPECT_EQ(buffer->Get(1), c.stored) << c.kind.bits << " bits, raw " << c.raw;
  }
  auto sixteen = make(false, 16, {32000});
  // 32000 + 1000 would be 33000, so the sum saturates at 32767.
  sixteen->OperateAdd(0, 1000);
  EXPECT_EQ(sixteen->Get(0), 32767);
  auto floats = make(true, 32, {0});
  // A finite value too big for a float becomes the largest float, and NaN is stored as 0.
  floats->Set(0, 1e300);
  EXPECT_EQ(floats->Get(0), std::numeric_limits<float>::max());
  floats->Set(0, std::nan(""));
  EXPECT_EQ(floats->Get(0), 0);
}

TEST(Samples, ArithmeticGoesThroughTheSixteenBitScale) {
  // Operate methods read on the 16-bit scale, compute, and write back, so a 24-bit value loses its
  // low bits even when multiplied by 1.
  auto deep = make(false, 24, {1000});
  deep->OperateMult(0, 1);
  EXPECT_EQ(deep->Get(0), 1024);  // round(1000 * 32767 / 8388607) = 4 -> floor(4 * 8388607 / 32767)
  auto floats = make(true, 32, {0.25});
  floats->OperateAdd(0, 0);
  EXPECT_EQ(floats->Get(0), 8192.0 / 32768);  // 0.25 * 32767 = 8191.75 rounds to 8192
  auto bytes = make(false, 8, {128});
  // 128 reads as 0; adding 512 gives 512, stored as 128 + 512 / 256 = 130.
  bytes->OperateAdd(0, 512);
  EXPECT_EQ(bytes->Get(0), 130);
}

TEST(Samples, InsertDeleteReverseAndCloneMoveRawValues) {
  auto buffer = make(false, 16, {1, 2, 3, 4, 5});
  buffer->InsertFrom16Bit(2, std::vector<double>{10, 11});
  EXPECT_EQ(rawValues(*buffer), (std::vector<double>{1, 2, 10, 11, 3, 4, 5}));
  // Ranges are half-open: Delete(1, 3) removes indices 1 and 2, turning {1, 2, 10, 11, 3, 4, 5}
  // into {1, 11, 3, 4, 5}.
  buffer->Delete(1, 3);
  EXPECT_EQ(rawValues(*buffer), (std::vector<double>{1, 11, 3, 4, 5}));
  // An empty range removes nothing.
  buffer->Delete(2, 2);
  EXPECT_EQ(buffer->GetLen(), 5);
  // Reverses indices 1 to 3: {11, 3, 4} becomes {4, 3, 11}.
  buffer->Reverse(1, 4);
  EXPECT_EQ(rawValues(*buffer), (std::vector<double>{1, 4, 3, 11, 5}));
  auto part = buffer->CloneRange(1, 3);
  // CloneRange copies, so writing to the buffer afterwards must not show in the part.
  buffer->Set(1, 99);
  EXPECT_EQ(rawValues(*part), (std::vector<double>{4, 3}));
  EXPECT_EQ(part->GetBits(), 16);
  EXPECT_EQ(rawValues(*buffer->Clone()), rawValues(*buffer));

  auto bytes = make(false, 8);
  bytes->AppendFrom16Bit(std::vector<double>{0, 0});
  EXPECT_EQ(rawValues(*bytes), (std::vector<double>{128, 128}));
}

TEST(Samples, InsertSamplesCopiesRawValuesOfTheSameKindAndConvertsOthers) {
  auto target = make(false, 16, {7, 8});
  // Buffers of the same kind copy raw values as they are, so 32767 arrives unchanged.
  target->InsertSamples(1, *make(false, 16, {-3, 32767}));
  EXPECT_EQ(rawValues(*target), (std::vector<double>{7, -3, 32767, 8}));

  auto bytes = make(false, 8, {128});
  // Across kinds each value is converted: -32768 becomes 0, 256 becomes 129 and 32767 becomes 255
  // in 8-bit.
  bytes->InsertSamples(0, *make(false, 16, {-32768, 256, 32767}));
  EXPECT_EQ(rawValues(*bytes), (std::vector<double>{0, 129, 255, 128}));

  // Full precision survives a raw copy between 24-bit buffers but not a trip through floats.
  auto deep = make(false, 24, {1000});
  deep->InsertSamples(1, *make(false, 24, {1001}));
  EXPECT_EQ(rawValues(*deep), (std::vector<double>{1000, 1001}));
  auto floats = make(true, 32);
  floats->InsertSamples(0, *deep);
  // Each 24-bit value reads as 4 on the 16-bit scale, so both arrive as 4 / 32768 and the
  // difference of one is lost.
  EXPECT_EQ(rawValues(*floats), (std::vector<double>{4.0 / 32768, 4.0 / 32768}));

  // A buffer pasted into itself, whole or through a view of itself.
  auto self = make(false, 16, {1, 2, 3});
  // The source is read as it was before the insert, so {1, 2, 3} inserted at 1 gives {1, 1, 2, 3,
  // 2, 3}.
  self->InsertSamples(1, *self);
  EXPECT_EQ(rawValues(*self), (std::vector<double>{1, 1, 2, 3, 2, 3}));
  // Slice(4, 6) views {2, 3} of the buffer being inserted into, and those values land at the
  // front.
  self->InsertSamples(0, *self->Slice(4, 6));
  EXPECT_EQ(rawValues(*self), (std::vector<double>{2, 3, 1, 1, 2, 3, 2, 3}));
}

TEST(Samples, ConvertingInsertHandlesBuffersLongerThanOneBlock) {
  auto source = make(false, 24);
  // The ramp from -5000 to 4999 fits the 16-bit scale exactly, so a correct conversion returns it
  // unchanged.
  std::vector<double> ramp(10000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<double>(i) - 5000;
  source->AppendFrom16Bit(ramp);
  auto target = make(false, 16, {0});
  target->InsertSamples(1, *source);
  ASSERT_EQ(target->GetLen(), 10001);
  EXPECT_EQ(target->ReadAs16Bit(1, 10001), ramp);
}

TEST(Samples, SliceViewsTheBufferWithoutCopying) {
  auto buffer = make(false, 16, {1, 2, 3, 4, 5});
  auto slice = buffer->Slice(1, 4);
  // A write to the parent shows through the slice, which proves it holds no copy.
  buffer->Set(2, 30);
  EXPECT_EQ(rawValues(*slice), (std::vector<double>{2, 30, 4}));
  // Nested slices compose offsets: Slice(1, 3) of a slice starting at 1 covers buffer indices 2
  // and 3.
  auto inner = slice->Slice(1, 3);
  EXPECT_EQ(rawValues(*inner), (std::vector<double>{30, 4}));
  EXPECT_EQ(inner->GetAs16Bit(0), 30);

  // Changing a view copies it: the buffer it came from keeps its samples.
  slice->Set(0, -1);
  slice->Delete(2, 3);
  EXPECT_EQ(rawValues(*slice), (std::vector<double>{-1, 30}));
  EXPECT_EQ(rawValues(*buffer), (std::vector<double>{1, 2, 30, 4, 5}));
}

TEST(Samples, RangeMethodsAgreeWithTheSampleMethods) {
  for (const Kind kind :
       {Kind{false, 8}, Kind{false, 16}, Kind{false, 24}, Kind{false, 32}, Kind{true, 32}}) {
    auto one = make(kind.isFloat, kind.bits, {0, 0, 0, 0, 0});
    auto range = make(kind.isFloat, kind.bits, {0, 0, 0, 0, 0});
    // -1.5 and 77.7 exercise each kind's rounding and flooring, and the ends exercise its limits.
    const std::vector<double> values = {-32768, -1.5, 0, 77.7, 32767};
    for (size_t i = 0; i < values.size(); ++i)
      one->SetFrom16Bit(static_cast<int64_t>(i), values[i]);
    range->WriteFrom16Bit(0, values);
    EXPECT_EQ(rawValues(*one), rawValues(*range)) << kind.bits;
    for (int64_t i = 0; i < 5; ++i) {
      EXPECT_EQ(range->ReadAs16Bit(0, 5)[static_cast<size_t>(i)], one->GetAs16Bit(i));
    }
  }
}

}  // namespace
}  // namespace kelmiro::app::samples
