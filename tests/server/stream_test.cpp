// Analysis streams drained over their routes: batch sizes, row integrity under concurrency.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "app/app.h"
#include "app/stream/stream_bundle.h"
#include "support/server_fixture.h"

namespace kelmiro::testing {
namespace {

using app::stream::AnalysisStream;

// Fills analysis streams with rows and drains them over their HTTP routes. Each GET must take the
// next batch of whole rows as raw int32 values: at most 85 values, yet one row even when that row
// is longer, with an empty body marking the end. The rows helper numbers values consecutively
// across rows from first, so order and gaps can be checked. For example, length 3 and first -50
// give {-50,-49,-48}, then {-47,-46,-45}. The concurrency test checks that writers calling Set and
// Append never let a reader see a split or repeated row.
std::vector<AnalysisStream::Row> rows(size_t count, size_t length, int32_t first = 0) {
  std::vector<AnalysisStream::Row> out;
  for (size_t r = 0; r < count; ++r) {
    AnalysisStream::Row row(length);
    for (size_t i = 0; i < length; ++i) row[i] = first + static_cast<int32_t>(r * length + i);
    out.push_back(std::move(row));
  }
  return out;
}

TEST(AnalysisStreams, BatchesHoldAtMost85ValuesAndAtLeastOneRow) {
  ServerFixture server;
  auto& bundle = *server.app().streamBundle;
  struct Case {
    AnalysisStream* stream;
    size_t count, length;
    std::vector<size_t> bodies;  // bytes of each GET until the empty one
  };
  // Each value takes 4 bytes. 85/3 gives 28 rows a batch, so 10 rows of 3 fit one 120-byte body.
  // 85/2 gives 42 rows, so 100 rows go as 42, 42 and 16. A 512-value row is over 85 yet goes
  // alone, and a row of exactly 85 fills a batch.
  for (const auto& [stream, count, length, bodies] : std::vector<Case>{
           {&bundle.NSPC, 10, 3, {120}},
           {&bundle.WSPC, 100, 2, {336, 336, 128}},
           {&bundle.Power, 3, 512, {2048, 2048, 2048}},
           {&bundle.FZero, 5, 85, {340, 340, 340, 340, 340}},
           {&bundle.Formant, 7, 4, {112}},
       }) {
    SCOPED_TRACE(stream->url());
    stream->Set(rows(count, length, -50));
    EXPECT_EQ(stream->GetSize(),
              (std::array<int64_t, 2>{static_cast<int64_t>(count), static_cast<int64_t>(length)}));
    std::vector<int32_t> served;
    for (const size_t expected : bodies) {
      const auto reply = server.get(stream->url());
      EXPECT_EQ(reply.status, 200);
      EXPECT_EQ(reply.header("Content-Type"), "application/octet-stream");
      EXPECT_EQ(reply.body.size(), expected);
      const auto batch = valuesOf<int32_t>(reply.body);
      served.insert(served.end(), batch.begin(), batch.end());
    }
    EXPECT_EQ(server.get(stream->url()).body, "");
    EXPECT_EQ(stream->GetSize(), (std::array<int64_t, 2>{0, 0}));
    // Every value once, in order, negative ones included.
    ASSERT_EQ(served.size(), count * length);
    for (size_t i = 0; i < served.size(); ++i) EXPECT_EQ(served[i], -50 + static_cast<int>(i));
  }
}

// The size reads 4 rows of length 0: with an empty first row, the route serves nothing while all
// four rows stay stored.
TEST(AnalysisStreams, AnEmptyFirstRowStopsTheStreamAndKeepsTheRows) {
  ServerFixture server;
  auto& stream = server.app().streamBundle->Power;
  auto data = rows(3, 2);
  data.insert(data.begin(), AnalysisStream::Row{});
  stream.Set(std::move(data));
  EXPECT_EQ(server.get("/stream/power").body, "");
  EXPECT_EQ(stream.GetSize(), (std::array<int64_t, 2>{4, 0}));

  stream.Set(rows(2, 2));
  // Append adds after the rows already set, and appending an empty list changes nothing; all 8
  // values fit one body.
  stream.Append(rows(2, 2, 100));
  stream.Append({});
  EXPECT_EQ(valuesOf<int32_t>(server.get("/stream/power").body),
            (std::vector<int32_t>{0, 1, 2, 3, 100, 101, 102, 103}));
  stream.Set(rows(2, 2));
  stream.Clear();
  EXPECT_EQ(server.get("/stream/power").body, "");
}

// An App built directly gets a bundle distinct from the server's, and that bundle starts empty.
TEST(AnalysisStreams, EachApplicationHasItsOwnBundle) {
  ServerFixture server;
  app::App loose("{}", {});
  EXPECT_NE(loose.streamBundle, server.app().streamBundle);
  EXPECT_EQ(loose.streamBundle->NSPC.GetSize(), (std::array<int64_t, 2>{0, 0}));
}

// Writers replace and extend the rows while readers drain them: every body is whole rows, and
// no row is served twice.
TEST(AnalysisStreams, ConcurrentWritersAndReadersNeverSplitOrRepeatRows) {
  ServerFixture server;
  auto& stream = server.app().streamBundle->NSPC;
  // A full batch is 84 values or 336 bytes, and readers accept any multiple of 28 bytes up to 340.
  constexpr int kRowLength = 7;  // 12 rows per batch
  std::atomic<bool> writing = true;
  std::atomic<int32_t> nextRow = 0;

  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w) {
    writers.emplace_back([&, w] {
      for (int round = 0; round < 300; ++round) {
        std::vector<AnalysisStream::Row> batch;
        for (int r = 0; r < 20; ++r) {
          // Each row holds its own number in every value.
          batch.emplace_back(kRowLength, nextRow++);
        }
        // Writer 0 replaces the rows on rounds 0, 3, 6 and so on, and writer 1 on rounds 2, 5, 8.
        // Rows that Set discards are never served, so the test checks for repeats, not for every
        // row.
        if ((round + w) % 3 == 0) {
          stream.Set(std::move(batch));
        } else {
          stream.Append(std::move(batch));
        }
      }
    });
  }
  std::mutex seenMutex;
  std::set<int32_t> seen;
  std::atomic<int> faults = 0;
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&] {
      auto client = server.client();
      for (;;) {
        // The flag is read before the request. An empty reply then proves the stream was empty
        // after every write had finished, not just in a gap between two writes.
        const bool lastRound = !writing;
        const auto reply = client->Get("/stream/nspc");
        if (lastRound && reply && reply->body.empty()) break;
        if (!reply || reply->status != 200 || reply->body.size() % (kRowLength * 4) != 0 ||
            reply->body.size() > 85 * 4) {
          ++faults;
          continue;
        }
        const auto batch = valuesOf<int32_t>(reply->body);
        for (size_t i = 0; i < batch.size(); i += kRowLength) {
          for (int k = 1; k < kRowLength; ++k) {
            // Every value of a row must equal its first, so a body split mid-row or mixing rows is
            // counted as a fault.
            if (batch[i + static_cast<size_t>(k)] != batch[i]) ++faults;
          }
          std::lock_guard lock(seenMutex);
          // A row number already seen means a row was served twice.
          if (!seen.insert(batch[i]).second) ++faults;
        }
      }
    });
  }
  for (auto& writer : writers) writer.join();
  writing = false;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(faults, 0);
  EXPECT_FALSE(seen.empty());
}

}  // namespace
}  // namespace kelmiro::testing
