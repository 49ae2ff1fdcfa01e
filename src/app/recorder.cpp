#include "app/recorder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include <spdlog/spdlog.h>

#include "app/encoder.h"
#include "util/file.h"
#include "util/text_format.h"

namespace kelmiro::app {
namespace {

using util::formatMessage;

// The work file holds the device's floats as they are in memory.
static_assert(std::endian::native == std::endian::little);

constexpr uint32_t kPeriodFrames = 512;
// How often the monitor moves captured periods from the ring to the work file.
constexpr std::chrono::milliseconds kDrainInterval{20};
// Seconds of capture the ring holds while the disk is slow.
constexpr size_t kRingSeconds = 10;
constexpr size_t kMaxRingSamples = size_t{1} << 24;
// Bytes per channel of one read when the work file is read back.
constexpr size_t kReadBytesPerChannel = 16384;
constexpr int64_t kWavBlockBytes = 32768;
// Longer limits mean "no limit" and must not overflow the clock.
constexpr int64_t kLongestDurationSec = int64_t{100} * 365 * 24 * 3600;

// Interleaved samples passed from one producer (the audio thread) to one consumer without locks.
class SampleRing {
 public:
  explicit SampleRing(size_t capacity) : buffer_(std::max<size_t>(capacity, 1)) {}

  // Appends all the values, or none when they do not fit.
  bool push(std::span<const float> values) {
    const size_t head = head_.load(std::memory_order_relaxed);
    const size_t tail = tail_.load(std::memory_order_acquire);
    if (buffer_.size() - (head - tail) < values.size()) return false;
    const size_t at = head % buffer_.size();
    const size_t first = std::min(values.size(), buffer_.size() - at);
    std::memcpy(buffer_.data() + at, values.data(), first * sizeof(float));
    std::memcpy(buffer_.data(), values.data() + first, (values.size() - first) * sizeof(float));
    head_.store(head + values.size(), std::memory_order_release);
    return true;
  }

  // Hands what is there to `sink` in at most two contiguous pieces, then frees it.
  template <class Sink>
  void drain(Sink&& sink) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    const size_t head = head_.load(std::memory_order_acquire);
    if (head == tail) return;
    const size_t at = tail % buffer_.size();
    const size_t count = head - tail;
    const size_t first = std::min(count, buffer_.size() - at);
    sink(std::span<const float>(buffer_.data() + at, first));
    if (count > first) sink(std::span<const float>(buffer_.data(), count - first));
    tail_.store(head, std::memory_order_release);
  }

 private:
  std::vector<float> buffer_;
  // Samples ever pushed and ever drained; their difference is what the ring holds.
  std::atomic<size_t> head_ = 0;
  std::atomic<size_t> tail_ = 0;
};

std::string workFileName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
  return formatMessage("record_%s.tmp", stamp);
}

// The work file's frames, one list per channel; samples that are not finite become 0 and an
// incomplete last frame is dropped.
Result<std::vector<std::vector<float>>> readWorkFile(const std::string& path, size_t channels) {
  auto file = util::File::openForReading(path);
  if (!file) return fail(formatMessage("error: file open failed: %w", file.error().text));
  const size_t frameBytes = channels * sizeof(float);
  std::vector<std::vector<float>> lists(channels);
  for (auto& list : lists) list.reserve(file->size() / frameBytes);
  std::vector<uint8_t> block(channels * kReadBytesPerChannel);
  std::vector<float> values(block.size() / sizeof(float));
  for (uint64_t offset = 0;;) {
    auto read = file->readAt(offset, block);
    if (!read) return std::unexpected(read.error());
    const size_t frames = *read / frameBytes;
    std::memcpy(values.data(), block.data(), frames * frameBytes);
    for (size_t f = 0; f < frames; ++f) {
      for (size_t c = 0; c < channels; ++c) {
        const float v = values[f * channels + c];
        lists[c].push_back(std::isfinite(v) ? v : 0.0f);
      }
    }
    offset += *read;
    // A short read is the end of the file; the block is whole frames, so only the file's last
    // frame can be cut off.
    if (*read < block.size()) break;
  }
  return lists;
}

}  // namespace

// One recording: its work file, the ring between the audio thread and the work file, the
// device, and the monitor's wait. Shared by the recorder and the recording's monitor thread;
// the device is released before the recorder lets go of it, so the callback never outlives it.
struct Recorder::Session {
  Session(util::File file, size_t channels, size_t ringSamples)
      : workFile(std::move(file)), channels(channels), ring(ringSamples) {}

  // Writes what the ring holds to the work file. A failed write is logged and capture goes on.
  void drain() {
    std::lock_guard lock(drainMutex);
    drainLocked();
  }

  // The last drain, then the work file is closed; a drain that comes later does nothing.
  Status finish() {
    std::lock_guard lock(drainMutex);
    drainLocked();
    closed = true;
    return workFile.close();
  }

  // Guards the work file and `closed`: the monitor's periodic drain and the last one at stop.
  std::mutex drainMutex;
  util::File workFile;
  bool closed = false;
  const size_t channels;
  SampleRing ring;
  // The callback's running mark: cleared first when the recording stops.
  std::atomic<bool> capturing = false;
  std::atomic<uint64_t> droppedFrames = 0;
  std::unique_ptr<platform::AudioContext> engine;
  std::unique_ptr<platform::CaptureDevice> device;

  // Guards `cancelled`, which ends the monitor's wait.
  std::mutex waitMutex;
  std::condition_variable wake;
  bool cancelled = false;

 private:
  void drainLocked() {
    if (closed) return;
    ring.drain([&](std::span<const float> values) {
      const auto bytes = std::as_bytes(values);
      auto written =
          workFile.write(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
      if (!written) spdlog::error(written.error().text);
    });
    if (const uint64_t dropped = droppedFrames.exchange(0); dropped > 0) {
      spdlog::error(formatMessage("recording: %d frames lost: the disk did not keep up", dropped));
    }
  }
};

Recorder::Recorder() : initContext_(platform::initAudioContext) {}

Recorder::~Recorder() {
  std::thread last;
  {
    std::lock_guard lock(stateMutex_);
    if (isRunning_) {
      auto stopped = stopLocked();
      if (!stopped) {
        spdlog::error(stopped.error().text);
      } else if (auto saved = saveFramesAsWav(**stopped); !saved) {
        spdlog::error(saved.error().text);
      }
    }
    last = std::move(monitor_);
  }
  if (last.joinable()) last.join();
}

void Recorder::setAudioContextFactory(platform::AudioContextFactory factory) {
  std::lock_guard lock(stateMutex_);
  initContext_ = std::move(factory);
}

Status Recorder::startRecording(const std::optional<util::CustomWavFormat>& format,
                                const std::string& workDir, int64_t durationSec) {
  std::thread previous;
  Status started = [&]() -> Status {
    std::lock_guard lock(stateMutex_);
    if (isRunning_) return fail("録音中");
    if (format) customWavFormat_ = *format;
    workPath_ = (std::filesystem::path(workDir) / workFileName()).string();
    auto file = util::File::create(workPath_);
    if (!file) return fail(formatMessage("error: file creation failed: %w", file.error().text));
    {
      std::lock_guard level(volumeMutex_);
      volumeLevel_ = 0;
    }
    duration_ = durationSec;

    const platform::CaptureConfig config{.channels = customWavFormat_.NumChannels,
                                         .sampleRate = customWavFormat_.SampleRate,
                                         .periodFrames = kPeriodFrames};
    const size_t ringSamples = std::min<size_t>(
        size_t{config.sampleRate} * config.channels * kRingSeconds, kMaxRingSamples);
    auto session = std::make_shared<Session>(std::move(*file), config.channels, ringSamples);
    // On a failure below the session goes with its work file closed; the empty file stays.
    auto engine = initContext_();
    if (!engine) return std::unexpected(engine.error());
    session->engine = std::move(*engine);
    auto device = session->engine->openDefaultInput(
        config,
        [this, raw = session.get()](std::span<const float> samples) { onPeriod(*raw, samples); });
    if (!device) {
      return fail(formatMessage("error: device initialization failed: %w", device.error().text));
    }
    session->device = std::move(*device);
    session->capturing = true;
    if (auto running = session->device->start(); !running) {
      session->capturing = false;
      session->device.reset();
      return fail(formatMessage("録音開始失敗: %s", running.error().text));
    }
    isRunning_ = true;
    session_ = session;
    previous = std::move(monitor_);
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::seconds(std::min(durationSec, kLongestDurationSec));
    monitor_ = std::thread(&Recorder::monitor, this, std::move(session), deadline);
    return {};
  }();
  // The last recording's monitor has been told to end; it may still wait for stateMutex_.
  if (previous.joinable()) previous.join();
  return started;
}

void Recorder::onPeriod(Session& session, std::span<const float> samples) {
  if (!session.capturing.load(std::memory_order_acquire) || samples.empty()) return;
  if (!session.ring.push(samples)) {
    session.droppedFrames.fetch_add(samples.size() / session.channels, std::memory_order_relaxed);
  }
  float peak = 0;
  for (const float v : samples) {
    if (std::isfinite(v)) peak = std::max(peak, std::abs(v));
  }
  const auto level = static_cast<int64_t>(std::min(peak, 1.0f) * 100);
  std::lock_guard lock(volumeMutex_);
  volumeLevel_ = level;
}

void Recorder::monitor(std::shared_ptr<Session> session,
                       std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    {
      std::unique_lock lock(session->waitMutex);
      const auto until = std::min(deadline, std::chrono::steady_clock::now() + kDrainInterval);
      if (session->wake.wait_until(lock, until, [&] { return session->cancelled; })) return;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    session->drain();
  }
  // The time limit: stop and store what was captured, unless a call stopped it meanwhile.
  std::optional<Recording> stored;
  {
    std::lock_guard lock(stateMutex_);
    if (session_ != session) return;
    auto stopped = stopLocked();
    if (!stopped) {
      spdlog::error(stopped.error().text);
      return;
    }
    stored = std::move(*stopped);
  }
  if (auto saved = saveFramesAsWav(*stored); !saved) spdlog::error(saved.error().text);
}

Result<std::optional<Recording>> Recorder::stopRecording() {
  std::lock_guard lock(stateMutex_);
  return stopLocked();
}

Result<std::optional<Recording>> Recorder::stopLocked() {
  if (!isRunning_) return std::nullopt;
  const std::shared_ptr<Session> session = std::move(session_);
  {
    std::lock_guard lock(session->waitMutex);
    session->cancelled = true;
  }
  session->wake.notify_all();
  isRunning_ = false;
  session->capturing = false;
  // Once the device is released no period can reach the ring; what it holds goes to the file.
  if (auto stopped = session->device->stop(); !stopped) spdlog::error(stopped.error().text);
  session->device.reset();
  session->engine.reset();
  if (auto closed = session->finish(); !closed) spdlog::error(closed.error().text);

  if (workPath_.empty()) return fail("error: working path is empty");
  auto frames = readWorkFile(workPath_, session->channels);
  if (!frames) return std::unexpected(frames.error());
  return Recording{customWavFormat_, workPath_, std::move(*frames)};
}

int64_t Recorder::getVolumeLevel() const {
  std::lock_guard lock(volumeMutex_);
  return volumeLevel_;
}

Result<samples::SamplesPtr> recordedChannel(const util::CustomWavFormat& format,
                                            const std::vector<float>& values) {
  auto created =
      samples::CreateSamples(format.IsFloatAudio(), static_cast<int>(format.InternalBits), 0);
  if (!created) return created;
  samples::visitSamples(**created, [&](auto& buffer) {
    // Every sample is set below; the concrete type keeps the loop free of virtual calls.
    buffer.storage().resize(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
      buffer.SetFromNormalized(static_cast<int64_t>(i), values[i]);
    }
  });
  return created;
}

Status saveFramesAsWav(const Recording& recording) {
  std::string path = recording.workPath;
  if (path.size() > 3 && path.ends_with(".tmp")) path.resize(path.size() - 4);
  path += ".wav";
  auto left = recordedChannel(recording.customWavFormat, recording.frames.at(0));
  if (!left) return std::unexpected(left.error());
  samples::SamplesPtr right;
  if (recording.frames.size() > 1) {
    auto made = recordedChannel(recording.customWavFormat, recording.frames[1]);
    if (!made) return std::unexpected(made.error());
    right = std::move(*made);
  }
  return writeWav(**left, right.get(), path, recording.customWavFormat, kWavBlockBytes);
}

}  // namespace kelmiro::app
