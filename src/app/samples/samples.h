#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <vector>

#include "app/samples/minmax_summary.h"
#include "util/result.h"

namespace kelmiro::app::samples {

// One channel's samples in the storage that matches the file's bit depth. Every conversion
// between kinds goes through a double on the scale of a signed 16-bit sample.
// Indices are frames; callers guarantee 0 <= i < length and 0 <= a <= b <= length.
// Stores saturate at the storage's range (0 ... 255, the 16-, 24- or 32-bit signed range, the
// finite floats) instead of wrapping: a wrapped loud sample would become a click of the
// opposite sign. Not synchronised: the owning record's lock guards a buffer.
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
  // A view of samples a ... b-1 that shares this buffer's storage, for reading a range without
  // copying it; valid while this buffer lives and still holds that range. Changing the view
  // copies it first, so a view never changes the buffer it came from.
  virtual std::unique_ptr<SamplesInterface> Slice(int64_t a, int64_t b) const = 0;

  // Range access for sample loops: one virtual call per range instead of one per sample.
  // Values are exactly those of GetAs16Bit / Get, and stores behave as SetFrom16Bit / Set.
  virtual void ReadAs16Bit(int64_t a, int64_t b, double* out) const = 0;
  virtual void ReadRaw(int64_t a, int64_t b, double* out) const = 0;
  virtual void WriteFrom16Bit(int64_t a, std::span<const double> values) = 0;

  // The lowest and highest of samples a ... b-1 (a < b) on the 16-bit scale, exactly as
  // GetAs16Bit reads them, in time logarithmic in b - a: from a min/max summary that every
  // change of the samples (through this interface or storage()) marks out of date and the next
  // call brings up to date. Readers may call it at the same time as each other, not at the
  // same time as a change: the owning record's lock orders those.
  virtual MinMax16 MinMaxAs16Bit(int64_t a, int64_t b) const = 0;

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

// Room for a large buffer in 2 MiB pages where the system offers them: the first write of an
// hour-long file would otherwise fault in 170,000 small pages. Small sizes go to the heap.
void* allocateSampleRoom(size_t bytes);
void releaseSampleRoom(void* room, size_t bytes) noexcept;

// An allocator whose growth leaves new samples unset, for storage that is written right after it
// grows (decoding an hour-long file would otherwise first fill it with zeros, single-threaded).
template <class T>
struct UnsetGrowth : std::allocator<T> {
  UnsetGrowth() = default;
  template <class U>
  UnsetGrowth(const UnsetGrowth<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(allocateSampleRoom(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { releaseSampleRoom(p, n * sizeof(T)); }
};

// The buffer of one storage type T: uint8_t (8 bits, 128 is zero), int16_t, int32_t (24 or 32
// bits, right-aligned) or float. Exposed for the few bulk loops (decoding) that fill or read
// a whole buffer without a virtual call per sample.
template <class T>
class Samples final : public SamplesInterface {
 public:
  Samples(int bits, bool isFloat);

  void AppendFrom16Bit(std::span<const double> values) override;
  SamplesPtr Clone() const override;
  SamplesPtr CloneRange(int64_t a, int64_t b) const override;
  void Delete(int64_t a, int64_t b) override;
  double Get(int64_t i) const override { return static_cast<double>(view()[i]); }
  double GetAs16Bit(int64_t i) const override { return to16Bit(view()[i]); }
  int GetBits() const override { return bits_; }
  int64_t GetLen() const override { return static_cast<int64_t>(view().size()); }
  void InsertFrom16Bit(int64_t i, std::span<const double> values) override;
  void InsertSamples(int64_t i, const SamplesInterface& other) override;
  bool IsFloat() const override { return isFloat_; }
  void OperateAdd(int64_t i, double x) override;
  void OperateMult(int64_t i, double x) override;
  void Reverse(int64_t a, int64_t b) override;
  void Set(int64_t i, double x) override;
  void SetFrom16Bit(int64_t i, double x) override;
  void SetFromNormalized(int64_t i, double x) override;
  SamplesPtr Slice(int64_t a, int64_t b) const override;
  void ReadAs16Bit(int64_t a, int64_t b, double* out) const override;
  void ReadRaw(int64_t a, int64_t b, double* out) const override;
  void WriteFrom16Bit(int64_t a, std::span<const double> values) override;
  MinMax16 MinMaxAs16Bit(int64_t a, int64_t b) const override;
  using SamplesInterface::ReadAs16Bit;

  // resize() leaves the new samples unset: their writer must set them.
  using Storage = std::vector<T, UnsetGrowth<T>>;

  // The samples as stored.
  std::span<const T> view() const;
  // The owned storage, for bulk appends and raw writes (a view is copied into storage of its
  // own first). Counts as a change of every sample: the whole summary is rebuilt when next read.
  Storage& storage();
  // Takes the summary's block extremes from their writer (decoding), who worked them out with
  // MinMaxAs16Bit of each block while the samples were at hand: one per MinMaxSummary::kBlock
  // samples, the last block possibly shorter. The next reader then has nothing to scan.
  void adoptSummary(std::span<const MinMax16> blocks);
  // The min/max summary, brought up to date (for the owner of a buffer that is not a view).
  const MinMaxSummary& summary() const;
  // A raw value as stored: floor for the integer kinds, then saturated at the storage range.
  T toStored(double raw) const;
  // A stored value on the 16-bit scale.
  double to16Bit(T v) const;
  // A 16-bit-scale value as a raw value, before toStored.
  double rawFrom16Bit(double x) const;

 private:
  // The owned storage, with samples [from, to) about to change (`to` may lie past the end).
  Storage& own(int64_t from, int64_t to);
  // The extremes of samples [a, b), a < b, read one by one.
  MinMax16 scan(int64_t a, int64_t b) const;

  Storage data_;
  // Set for a view made by Slice: the buffer whose samples [offset_, offset_ + length_) it shows.
  const Samples* source_ = nullptr;
  int64_t offset_ = 0;
  int64_t length_ = 0;
  int bits_;
  bool isFloat_;
  // Storage range, and the scale factors of the 24- and 32-bit kinds: positive values scale by
  // (2^(bits-1) - 1) / 32767, others by 2^(bits-16).
  double min_;
  double max_;
  double fullScale_;
  double negativeScale_;

  // Samples [changedFrom_, changedTo_) changed since the summary's last update; set by the
  // writers (who hold the record's lock exclusively), cleared by the reader that updates.
  mutable int64_t changedFrom_ = 0;
  mutable int64_t changedTo_ = 0;
  mutable std::atomic<bool> summaryStale_ = false;
  // Guards the summary's update by the first of several concurrent readers.
  mutable std::mutex summaryMutex_;
  mutable MinMaxSummary summary_;
};

extern template class Samples<uint8_t>;
extern template class Samples<int16_t>;
extern template class Samples<int32_t>;
extern template class Samples<float>;

// Calls f(Samples<T>&) with the buffer's concrete kind.
template <class F>
decltype(auto) visitSamples(SamplesInterface& buffer, F&& f) {
  if (auto* s = dynamic_cast<Samples<int16_t>*>(&buffer)) return f(*s);
  if (auto* s = dynamic_cast<Samples<int32_t>*>(&buffer)) return f(*s);
  if (auto* s = dynamic_cast<Samples<float>*>(&buffer)) return f(*s);
  return f(dynamic_cast<Samples<uint8_t>&>(buffer));
}

}  // namespace kelmiro::app::samples
