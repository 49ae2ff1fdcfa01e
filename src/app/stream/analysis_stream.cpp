/*
 * Holds an analysis result as rows behind a head index, so serving a batch only advances head_
 * instead of erasing rows from the front of the vector. Set and Clear reset the head, and Append
 * first drops the rows already served. takeBatch packs rows as little-endian int32 bytes and
 * empties the vector once every row has been served.
 */
#include "app/stream/analysis_stream.h"

#include <algorithm>
#include <bit>

namespace kelmiro::app::stream {
namespace {

// The most values one GET serves: small bodies keep the view's drawing incremental.
constexpr size_t kMaxValuesPerBatch = 85;

}  // namespace

void AnalysisStream::Set(std::vector<Row> rows) {
  std::lock_guard lock(mutex_);
  rows_ = std::move(rows);
  head_ = 0;
}

void AnalysisStream::Append(std::vector<Row> rows) {
  std::lock_guard lock(mutex_);
  if (rows.empty()) return;
  // Served rows are dropped here so head_ can restart at 0 with the new rows following the
  // unserved ones.
  rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(head_));
  head_ = 0;
  if (rows_.empty()) {
    rows_ = std::move(rows);
  } else {
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
  }
}

void AnalysisStream::Clear() {
  std::lock_guard lock(mutex_);
  rows_.clear();
  head_ = 0;
}

std::array<int64_t, 2> AnalysisStream::GetSize() const {
  std::lock_guard lock(mutex_);
  if (head_ == rows_.size()) return {0, 0};
  return {static_cast<int64_t>(rows_.size() - head_), static_cast<int64_t>(rows_[head_].size())};
}

std::string AnalysisStream::takeBatch() {
  std::lock_guard lock(mutex_);
  if (head_ == rows_.size() || rows_[head_].empty()) return {};
  const size_t length = rows_[head_].size();
  // Whole rows per batch, at least one: rows of 40 values give 85 / 40 = 2 rows (320 bytes), and
  // rows of 200 values give 1 row.
  const size_t count =
      std::min(rows_.size() - head_, std::max<size_t>(1, kMaxValuesPerBatch / length));

  std::string body;
  body.reserve(count * length * 4);
  for (size_t r = head_; r < head_ + count; ++r) {
    for (const int32_t value : rows_[r]) {
      const auto bits = static_cast<uint32_t>(value);
      // The low byte is written first, so the body is little-endian on any host.
      const char bytes[4] = {static_cast<char>(bits), static_cast<char>(bits >> 8),
                             static_cast<char>(bits >> 16), static_cast<char>(bits >> 24)};
      body.append(bytes, 4);
    }
  }
  head_ += count;
  if (head_ == rows_.size()) {
    rows_.clear();
    head_ = 0;
  }
  return body;
}

}  // namespace kelmiro::app::stream
