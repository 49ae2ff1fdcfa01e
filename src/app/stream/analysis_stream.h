#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kelmiro::app::stream {

// One analysis result waiting for the view: rows of signed 32-bit integers, all of one length,
// served oldest first in small batches, each GET consuming what it returns.
// Every member may be called from any thread; each takes the stream's lock for its duration.
class AnalysisStream {
 public:
  using Row = std::vector<int32_t>;

  explicit AnalysisStream(std::string url) : url_(std::move(url)) {}
  AnalysisStream(const AnalysisStream&) = delete;
  AnalysisStream& operator=(const AnalysisStream&) = delete;

  const std::string& url() const { return url_; }

  // Replaces all rows (the rows are moved in, not copied).
  void Set(std::vector<Row> rows);
  // Adds rows after the existing ones.
  void Append(std::vector<Row> rows);
  void Clear();
  // [number of rows, length of the first row], or [0, 0] when empty.
  std::array<int64_t, 2> GetSize() const;

  // Removes the next batch and returns its bytes: k = min(rows, max(1, 85 / L)) rows of length
  // L as little-endian int32 values; empty when there are no rows or the first row is empty.
  std::string takeBatch();

 private:
  const std::string url_;
  mutable std::mutex mutex_;  // guards rows_ and head_
  std::vector<Row> rows_;
  size_t head_ = 0;  // rows before head_ were served already
};

}  // namespace kelmiro::app::stream
