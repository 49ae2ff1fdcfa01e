/*
 * Tests BlobStream, which builds a 16-bit PCM WAV blob from a range of one or two sample buffers,
 * stores it under a generated id and hands it out once through take. The helpers make buffers of
 * each sample kind with given values, a format, and a one-shot store. The tests check the header
 * bytes against the wav_fixtures builders and sox, the scaling of each kind, range cutting,
 * time-scaling at speed 2, refusals, the id's shape, and blobs staying whole under concurrent
 * builds, takes and clears.
 */
#include "app/stream/blob_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "support/wav_fixtures.h"

namespace kelmiro::app::stream {
namespace {

using testing::samplesOf;
using testing::u32At;

// Appending zeros sizes the buffer, then Set writes each raw value in the buffer's own scale, such
// as 128 for an 8-bit zero.
samples::SamplesPtr buffer(bool isFloat, int bits, const std::vector<double>& raw) {
  auto made = samples::CreateSamples(isFloat, bits, 0).value();
  made->AppendFrom16Bit(std::vector<double>(raw.size(), 0.0));
  for (size_t i = 0; i < raw.size(); ++i) made->Set(static_cast<int64_t>(i), raw[i]);
  return made;
}

// Both InternalBits and BitsPerSample take bits, yet the first test passes 24 and still expects 16
// in the blob's header.
util::CustomWavFormat format(uint16_t channels, uint32_t rate, int64_t bits = 16) {
  return {.InternalBits = bits,
          .AudioFormat = 1,
          .NumChannels = channels,
          .SampleRate = rate,
          .BitsPerSample = static_cast<uint16_t>(bits)};
}

// Builds a blob and takes it out of the store.
std::string blobOf(const samples::SamplesInterface* left, const samples::SamplesInterface* right,
                   const util::CustomWavFormat& f, int64_t start, int64_t end, double speed = 1) {
  BlobStream store;
  auto id = store.UpdateBlob(left, right, f, true, start, end, speed);
  EXPECT_TRUE(id.has_value()) << (id ? "" : id.error().text);
  return store.take(id.value_or("")).value_or("");
}

TEST(BlobStream, WritesA16BitPcmWavFileThatSoxReads) {
  const auto left = buffer(false, 16, {1, -2, 3, -4, 5, -6});
  const auto right = buffer(false, 16, {10, 20, 30, 40, 50, 60});
  // Frames 1 to 5 with the end excluded: 4 frames of 2 channels at 2 bytes each is 16 data bytes
  // after the 44-byte header, and the RIFF size is 36 + 16.
  const std::string blob = blobOf(left.get(), right.get(), format(2, 48000, 24), 1, 5);

  ASSERT_EQ(blob.size(), 44u + 4 * 2 * 2);
  EXPECT_EQ(blob.substr(0, 4), "RIFF");
  EXPECT_EQ(u32At(blob, 4), 36u + 16);
  EXPECT_EQ(blob.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(blob.substr(16, 20),
            testing::le32(16) +
                testing::fmtBody({.channels = 2, .sampleRate = 48000, .bitsPerSample = 16}));
  EXPECT_EQ(blob.substr(36, 4), "data");
  EXPECT_EQ(u32At(blob, 40), 16u);
  // Left and right interleave per frame, starting at frame 1.
  EXPECT_EQ(samplesOf(blob), (std::vector<int16_t>{-2, 20, 3, 30, -4, 40, 5, 50}));

  testing::TempDir dir;
  testing::writeFileBytes(dir.file("blob.wav"), blob);
  const auto info = testing::soxInfo(dir.file("blob.wav"));
  EXPECT_EQ(info.rate, 48000);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.frames, 4);
  // Index 1 is the first frame's right value, 20, which sox gives at 32-bit scale as 20 << 16.
  EXPECT_EQ(testing::soxDecode(dir.file("blob.wav"))[1], 20 << 16);
}

TEST(BlobStream, GivesEveryKindOnTheSixteenBitScale) {
  // 8-bit samples are unsigned around 128: (v - 128) * 256 turns 128, 255, 0 into 0, 32512,
  // -32768.
  const auto eightBit = buffer(false, 8, {128, 255, 0});
  EXPECT_EQ(samplesOf(blobOf(eightBit.get(), nullptr, format(1, 8000, 8), 0, 3)),
            (std::vector<int16_t>{0, 32512, -32768}));
  // Floats scale by 32768 and clip at the top: 0.5 gives 16384, -1 gives -32768, and 1 would give
  // 32768 but becomes 32767.
  const auto floats = buffer(true, 32, {0.5, -1, 1});
  EXPECT_EQ(samplesOf(blobOf(floats.get(), nullptr, format(1, 8000, 32), 0, 3)),
            (std::vector<int16_t>{16384, -32768, 32767}));
}

TEST(BlobStream, CutsTheRangeAtTheEndAndUsesOnlyTheLeftOfAOneChannelFile) {
  const auto left = buffer(false, 16, {1, 2, 3});
  const auto right = buffer(false, 16, {7, 8, 9});
  // A one-channel new file carries a right buffer of padding; its blobs have one channel.
  const std::string mono = blobOf(left.get(), right.get(), format(1, 8000), 1, 99);
  EXPECT_EQ(u32At(mono, 24), 8000u);
  EXPECT_EQ(mono[22], 1);
  EXPECT_EQ(samplesOf(mono), (std::vector<int16_t>{2, 3}));
  // A start past the end yields a blob without samples rather than an error.
  EXPECT_TRUE(samplesOf(blobOf(left.get(), nullptr, format(1, 8000), 5, 9)).empty());

  BlobStream store;
  // A missing left buffer is refused even when a right one is given.
  EXPECT_EQ(store.UpdateBlob(nullptr, right.get(), format(1, 8000), true, 0, 1, 1).error().text,
            "error: left samples do not exist");
}

TEST(BlobStream, TimeScalesEachChannelAndHoldsTheRightsLastValueWhereItIsShorter) {
  // Two channels of different content change length a little differently under PICOLA.
  std::vector<double> a, b;
  // Different frequencies and the added (i % 7) * 300 pattern make the two channels shrink by
  // different amounts.
  for (int i = 0; i < 48000; ++i) {
    a.push_back(8000 * std::sin(i * 2 * 3.14159265 * 150 / 16000));
    b.push_back(8000 * std::sin(i * 2 * 3.14159265 * 237 / 16000) + (i % 7) * 300);
  }
  // The left gets b and the right gets a, which is the order the assertion below needs for the
  // right to come out shorter.
  const auto left = buffer(false, 16, b), right = buffer(false, 16, a);
  const auto blob = samplesOf(blobOf(left.get(), right.get(), format(2, 16000), 0, 48000, 2));
  const auto leftAlone = samplesOf(blobOf(left.get(), nullptr, format(1, 16000), 0, 48000, 2));
  const auto rightAlone = samplesOf(blobOf(right.get(), nullptr, format(1, 16000), 0, 48000, 2));
  // About half the frames, and the last 40 ms working buffer at its own speed; within the
  // longest period searched.
  EXPECT_NEAR(static_cast<double>(leftAlone.size()), 24000 + 320, 320);
  ASSERT_LT(rightAlone.size(), leftAlone.size()) << "the fixture must make the right shorter";

  ASSERT_EQ(blob.size(), 2 * leftAlone.size());
  for (size_t i = 0; i < leftAlone.size(); ++i) {
    ASSERT_EQ(blob[2 * i], leftAlone[i]) << i;
    // After the right channel runs out, its last value repeats for the remaining frames.
    ASSERT_EQ(blob[2 * i + 1], rightAlone[std::min(i, rightAlone.size() - 1)]) << i;
  }

  const auto refused =
      BlobStream().UpdateBlob(left.get(), right.get(), format(2, 16000), true, 0, 48000, 0);
  EXPECT_EQ(refused.error().text, "speed factor must be larger than 0: 0.0");
  // A blob whose size no WAV header can state is refused before it is built.
  const auto tooLong =
      BlobStream().UpdateBlob(left.get(), right.get(), format(2, 16000), true, 0, 48000, 1e-5);
  EXPECT_EQ(tooLong.error().text,
            "error: invalid value: speed 1e-05; frames 48000; a blob of more than 2147483655 "
            "bytes;");
}

TEST(BlobStream, HandsEachBlobOutOnceAndForgetsEverythingOnClear) {
  const auto left = buffer(false, 16, {1, 2, 3});
  BlobStream store;
  // The same source twice still gives two ids, so an id does not follow from the content.
  const auto first = store.UpdateBlob(left.get(), nullptr, format(1, 8000), true, 0, 3, 1).value();
  const auto second = store.UpdateBlob(left.get(), nullptr, format(1, 8000), true, 0, 2, 1).value();
  EXPECT_NE(first, second);
  // 36 characters of lowercase hex and hyphens with '4' at index 14 is the layout of a version-4
  // UUID string.
  EXPECT_EQ(first.size(), 36u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef-"), std::string::npos);
  EXPECT_EQ(first[14], '4');  // version 4

  // Three mono frames make 44 + 3 * 2 bytes; a second take of the same id finds nothing.
  EXPECT_EQ(store.take(first)->size(), 44u + 6);
  EXPECT_FALSE(store.take(first).has_value());
  // clear drops blobs not yet taken, here the second.
  store.clear();
  EXPECT_FALSE(store.take(second).has_value());
}

TEST(BlobStream, ConcurrentBuildsTakesAndClearsKeepEveryBlobWhole) {
  const auto left = buffer(false, 16, std::vector<double>(4000, 1234));
  BlobStream store;
  std::vector<std::thread> threads;
  std::atomic<int> whole = 0, gone = 0;
  // Four threads build 50 blobs each at speeds alternating between 1.0 and 1.5 from a constant
  // buffer, so a whole blob has every sample at 1234 and a data size that matches its sample
  // count.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        const auto id = store.UpdateBlob(left.get(), nullptr, format(1, 8000), true, 0, 4000,
                                         i % 2 ? 1.0 : 1.5);
        ASSERT_TRUE(id.has_value());
        // Thread 0 clears at i = 0, 10, 20, 30 and 40; each clear can remove at most the one
        // pending blob of each thread, hence the bound of 5 * 4.
        if (t == 0 && i % 10 == 0) store.clear();
        const auto blob = store.take(*id);
        if (!blob) {
          ++gone;
          continue;
        }
        const auto values = samplesOf(*blob);
        ASSERT_EQ(u32At(*blob, 40), values.size() * 2);
        ASSERT_TRUE(std::all_of(values.begin(), values.end(), [](int16_t v) { return v == 1234; }));
        ++whole;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Only a clear, never a lost update, takes a blob away: at most one per clear per thread.
  EXPECT_LE(gone, 5 * 4);
  // Each of the 4 * 50 builds ends either whole or gone, so no blob may be torn or lost in any
  // other way.
  EXPECT_EQ(whole + gone, 200);
}

}  // namespace
}  // namespace kelmiro::app::stream
