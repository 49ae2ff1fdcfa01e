#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "app/util/result.h"

namespace kelmiro::app::samples {

// One channel's samples in the storage that matches the file's bit depth. Every conversion
// between kinds goes through a double on the scale of a signed 16-bit sample.
// Indices are frames; callers guarantee 0 <= i < length and 0 <= a <= b <= length.
// Not synchronised: the owning record's lock guards a buffer.
class SamplesInterface {
 public:
  virtual ~SamplesInterface() = default;

  virtual void AppendFrom16Bit(std::span<const double> values) = 0;
  virtual std::unique_ptr<SamplesInterface> Clone() const = 0;
  virtual std::unique_ptr<SamplesInterface> CloneRange(int64_t a, int64_t b) const = 0;
  virtual void Delete(int64_t a, int64_t b) = 0;
  virtual double Get(int64_t i) const = 0;
  virtual double GetAs16Bit(int64_t i) const = 0;
  virtual int GetBits() const = 0;
  virtual int64_t GetLen() const = 0;
  virtual void InsertFrom16Bit(int64_t i, std::span<const double> values) = 0;
  virtual void InsertSamples(int64_t i, const SamplesInterface& other) = 0;
  virtual bool IsFloat() const = 0;
  virtual void OperateAdd(int64_t i, double x) = 0;
  virtual void OperateMult(int64_t i, double x) = 0;
  virtual void Reverse(int64_t a, int64_t b) = 0;
  virtual void Set(int64_t i, double x) = 0;
  virtual void SetFrom16Bit(int64_t i, double x) = 0;
  virtual void SetFromNormalized(int64_t i, double x) = 0;
  // A read-only view of samples a ... b-1 that shares this buffer's storage; valid while this
  // buffer is neither resized nor destroyed.
  virtual std::unique_ptr<SamplesInterface> Slice(int64_t a, int64_t b) const = 0;

  // Range access for sample loops: one virtual call per range instead of one per sample.
  // Values are exactly those of GetAs16Bit / Get, and stores behave as SetFrom16Bit / Set.
  virtual void ReadAs16Bit(int64_t a, int64_t b, double* out) const = 0;
  virtual void ReadRaw(int64_t a, int64_t b, double* out) const = 0;
  virtual void WriteFrom16Bit(int64_t a, std::span<const double> values) = 0;

  std::vector<double> ReadAs16Bit(int64_t a, int64_t b) const {
    std::vector<double> out(static_cast<size_t>(b - a));
    ReadAs16Bit(a, b, out.data());
    return out;
  }
};

using SamplesPtr = std::unique_ptr<SamplesInterface>;

// An empty buffer of the kind for (isFloat, bits), with room reserved for capacity samples;
// "unsupported format" for bit depths other than 8, 16, 24 and 32.
Result<SamplesPtr> CreateSamples(bool isFloat, int bits, int64_t capacity);

}  // namespace kelmiro::app::samples
