#include "app/app.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>

#include <spdlog/spdlog.h>

#include "app/decoder.h"
#include "app/encoder.h"
#include "app/format_limits.h"
#include "app/message_box.h"
#include "app/stream/stream_bundle.h"
#include "util/file.h"
#include "util/path_text.h"
#include "util/text_format.h"

namespace kelmiro::app {
namespace {

using util::formatMessage;

// Bytes read at a time when opening a file: whole frames of about this size.
// Large reads keep an hour-long file to a few hundred system calls.
constexpr int64_t kReadBlockBytes = 1 << 20;
constexpr std::string_view kUntitled = "無題";

// The last element of a path.
std::string_view baseName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Runs `body`, which may hold locks and name a message for an error box; the box is shown only
// after `body` has returned, so no lock waits for the user's answer.
template <class R, class Body>
R withErrorBox(App& app, Body&& body) {
  std::string message;
  R result = body(message);
  if (!message.empty()) (void)showErrorBox(app, message);
  return result;
}

// A claim on a key (App::claim) for the scope; held() is false when another call had it.
class KeyClaim {
 public:
  KeyClaim(App& app, std::string key) : app_(app), key_(std::move(key)), held_(app.claim(key_)) {}
  ~KeyClaim() {
    if (held_) app_.unclaim(key_);
  }
  KeyClaim(const KeyClaim&) = delete;
  KeyClaim& operator=(const KeyClaim&) = delete;
  bool held() const { return held_; }

 private:
  App& app_;
  std::string key_;
  bool held_;
};

std::unique_ptr<ChannelData> channelOf(samples::SamplesPtr samples) {
  auto channel = std::make_unique<ChannelData>();
  channel->allSamps = std::move(samples);
  return channel;
}

}  // namespace

App::App(std::string appConfigJson, std::vector<std::string> startupWavs)
    : startupWavs(std::move(startupWavs)),
      appConfigJson(std::move(appConfigJson)),
      streamBundle(std::make_shared<stream::StreamBundle>()) {}

App::~App() = default;

void App::Startup(Host* ctx) {
  spdlog::info("startup ...");
  Ctx = ctx;
  cannotClose = true;
}

void App::Shutdown() {
  spdlog::info("shutdown ...");
}

Result<AnalysisPtr> App::getAnalysis(const std::string& key) const {
  std::shared_lock lock(mapMutex_);
  auto found = registry_.find(key);
  if (found == registry_.end()) return fail("error: audio does not exist");
  return found->second;
}

std::vector<std::string> App::keys() const {
  std::shared_lock lock(mapMutex_);
  std::vector<std::string> out;
  out.reserve(registry_.size());
  for (const auto& [key, record] : registry_) out.push_back(key);
  return out;
}

void App::store(const std::string& key, AnalysisPtr record) {
  std::unique_lock lock(mapMutex_);
  registry_[key] = std::move(record);
}

bool App::remove(const std::string& key) {
  std::unique_lock lock(mapMutex_);
  return registry_.erase(key) > 0;
}

bool App::claim(const std::string& key) {
  std::unique_lock lock(mapMutex_);
  if (registry_.contains(key)) return false;
  return claimed_.insert(key).second;
}

void App::unclaim(const std::string& key) {
  std::unique_lock lock(mapMutex_);
  claimed_.erase(key);
}

nlohmann::json GetAppInfo(App& app) {
  const auto config = nlohmann::json::parse(app.appConfigJson, nullptr, false);
  return config.is_object() ? config.value("info", nlohmann::json()) : nlohmann::json();
}

std::vector<std::string> PopStartupWavs(App& app) {
  std::vector<std::string> out;
  out.swap(app.startupWavs);
  return out;
}

Result<util::CustomWavFormat> AddAnalysis(App& app, const std::string& path) {
  if (!path.ends_with(".wav")) {
    return fail(formatMessage("error: %s is not wav file", baseName(path)));
  }
  const auto filePath = util::systemPath(path);
  if (!filePath) return std::unexpected(filePath.error());
  return withErrorBox<Result<util::CustomWavFormat>>(
      app, [&](std::string& box) -> Result<util::CustomWavFormat> {
        // The key is claimed instead of locking the registry: the file may be slow to read.
        const KeyClaim claim(app, path);
        if (!claim.held()) return fail("error: file already loaded");
        struct stat info {};
        const int missing = ::stat(filePath->c_str(), &info) == 0 ? 0 : errno;
        if (missing == ENOENT || missing == ENOTDIR) {
          box = "音源ファイル " + path + " が見つかりませんでした。";
          return fail(util::systemError("stat", path, missing));
        }
        auto file = util::File::openForReading(*filePath);
        if (!file) {
          box = "音源ファイル " + path + " を開くのに失敗しました。";
          return std::unexpected(file.error());
        }
        Decoder decoder(*file);
        auto format = decoder.GetFormat();
        if (!format) {
          box = "音源フォーマットの読み込みに失敗しました。";
          return format;
        }
        if (auto refusal = refusalToOpen(*format)) {
          box = std::move(refusal->message);
          return std::unexpected(std::move(refusal->error));
        }
        auto channels = decoder.Decode(kReadBlockBytes, *format);
        if (!channels) {
          box = "音源データのデコードに失敗しました。";
          return std::unexpected(channels.error());
        }
        auto record = std::make_shared<Analysis>();
        record->customWavFormat = *format;
        record->leftCh = channelOf(std::move(channels->left));
        if (format->NumChannels > 1) record->rightCh = channelOf(std::move(channels->right));
        app.store(path, std::move(record));
        return format;
      });
}

Status ReleaseAudioData(App& app, const std::string& key) {
  std::lock_guard registryLock(app.registryMutex);
  if (!app.remove(key)) return fail("error: audio does not exist");
  return {};
}

Result<util::CustomWavFormat> formatOf(App& app, const std::string& key) {
  auto record = app.getAnalysis(key);
  if (!record) return std::unexpected(record.error());
  std::shared_lock lock((*record)->mutex);
  return (*record)->customWavFormat;
}

Result<int64_t> GetNumOfFrames(App& app, const std::string& key) {
  auto record = app.getAnalysis(key);
  if (!record) return std::unexpected(record.error());
  std::shared_lock lock((*record)->mutex);
  const int64_t left = (*record)->leftCh->allSamps->GetLen();
  if ((*record)->rightCh) {
    const int64_t right = (*record)->rightCh->allSamps->GetLen();
    if (right != left) {
      return fail(formatMessage(
          "error: invalid value: left channel is %d frames; right channel is %d frames;", left,
          right));
    }
  }
  return left;
}

namespace {

template <class Clear>
Status clearCaches(App& app, const std::string& key, Clear clear) {
  auto record = app.getAnalysis(key);
  if (!record) return std::unexpected(record.error());
  std::shared_lock lock((*record)->mutex);
  for (ChannelData* channel : {(*record)->leftCh.get(), (*record)->rightCh.get()}) {
    if (!channel) continue;
    std::lock_guard cacheLock(channel->cacheMutex);
    clear(*channel);
  }
  return {};
}

}  // namespace

Status ClearFZeroCache(App& app, const std::string& key) {
  return clearCaches(app, key, [](ChannelData& channel) { channel.fzeroCache.clear(); });
}

Status ClearFSetCache(App& app, const std::string& key) {
  return clearCaches(app, key, [](ChannelData& channel) { channel.fsetCache.clear(); });
}

std::string newAudioName(const App& app) {
  int64_t largest = 0;
  for (const std::string& key : app.keys()) {
    const std::string_view name = baseName(key);
    if (!name.starts_with(kUntitled)) continue;
    const std::string_view digits = name.substr(kUntitled.size());
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    int64_t n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (error == std::errc() && n < INT64_MAX) largest = std::max(largest, n);
  }
  return formatMessage("%s%d", kUntitled, largest + 1);
}

Result<std::string> AddEmptyAudio(App& app, int bits, uint32_t sampleRate, uint16_t channels) {
  if (auto offered = checkNewAudioFormat(bits, sampleRate, channels); !offered) {
    return std::unexpected(offered.error());
  }
  auto left = samples::CreateSamples(false, bits, 0);
  if (!left) return std::unexpected(left.error());
  auto right = samples::CreateSamples(false, bits, 0);
  if (!right) return std::unexpected(right.error());
  util::CustomWavFormat format;
  format.InternalBits = bits;
  format.AudioFormat = util::CustomWavFormat::kPcm;
  format.NumChannels = channels;
  format.SampleRate = sampleRate;
  format.BlockAlign = static_cast<uint16_t>(static_cast<uint16_t>(channels * bits) / 8);
  format.BitsPerSample = static_cast<uint16_t>(bits);
  format.ByteRate = sampleRate * format.BlockAlign;

  auto record = std::make_shared<Analysis>();
  record->customWavFormat = format;
  record->leftCh = channelOf(std::move(*left));
  record->rightCh = channelOf(std::move(*right));
  // Naming under the lock: two files created at once must not get the same name.
  std::lock_guard registryLock(app.registryMutex);
  std::string key = newAudioName(app);
  app.store(key, std::move(record));
  return key;
}

Status checkPan(const Analysis& analysis, int pan) {
  const uint16_t channels = analysis.customWavFormat.NumChannels;
  if (channels == 0 || pan < -1 || pan > 1 || (channels == 1 && pan == 1)) {
    return fail("error: channel does not exist");
  }
  return {};
}

Result<TrackSamples> getTrackSamples(Analysis& analysis, int pan) {
  if (auto checked = checkPan(analysis, pan); !checked) return std::unexpected(checked.error());
  samples::SamplesInterface& left = *analysis.leftCh->allSamps;
  if (analysis.customWavFormat.NumChannels > 1 && analysis.rightCh) {
    samples::SamplesInterface& right = *analysis.rightCh->allSamps;
    if (pan == -1) return TrackSamples(left);
    if (pan == 1) return TrackSamples(right);
    if (left.GetLen() != right.GetLen()) return fail("different sample size between channels");
    auto mixed = left.Clone();
    constexpr int64_t kBlock = 4096;
    std::array<double, kBlock> l;
    std::array<double, kBlock> r;
    for (int64_t start = 0; start < left.GetLen(); start += kBlock) {
      const int64_t n = std::min(kBlock, left.GetLen() - start);
      left.ReadAs16Bit(start, start + n, l.data());
      right.ReadAs16Bit(start, start + n, r.data());
      for (int64_t i = 0; i < n; ++i) l[i] = (l[i] + r[i]) * 0.5;
      mixed->WriteFrom16Bit(start, std::span(l.data(), static_cast<size_t>(n)));
    }
    return TrackSamples(std::move(mixed));
  }
  if (pan == 1) return fail("error: channel does not exist");
  return TrackSamples(left);
}

Status Analysis::adjustWithZeroPadding() {
  if (!leftCh) return fail("error: left channel does not exist");
  if (!rightCh) return fail("error: right channel does not exist");
  const int64_t a = leftCh->allSamps->GetLen();
  const int64_t b = rightCh->allSamps->GetLen();
  if (a == b) return {};
  const int64_t c = std::abs(a - b);
  const ChannelData& longer = a > b ? *leftCh : *rightCh;
  if (longer.zeroPadding >= c) {
    deleteZeroPadding(c);
  } else {
    addZeroPadding();
  }
  return {};
}

void Analysis::addZeroPadding() {
  if (!leftCh || !rightCh) return;
  const int64_t a = leftCh->allSamps->GetLen();
  const int64_t b = rightCh->allSamps->GetLen();
  ChannelData& shorter = a < b ? *leftCh : *rightCh;
  const int64_t c = std::abs(a - b);
  shorter.allSamps->AppendFrom16Bit(std::vector<double>(static_cast<size_t>(c), 0.0));
  shorter.zeroPadding += c;
}

void Analysis::deleteZeroPadding(int64_t count) {
  if (!leftCh || !rightCh) return;
  ChannelData& longer =
      leftCh->allSamps->GetLen() > rightCh->allSamps->GetLen() ? *leftCh : *rightCh;
  const int64_t length = longer.allSamps->GetLen();
  longer.allSamps->Delete(length - count, length);
  longer.zeroPadding -= count;
  const int64_t common = std::min(leftCh->zeroPadding, rightCh->zeroPadding);
  if (common > 0) {
    for (ChannelData* channel : {leftCh.get(), rightCh.get()}) {
      const int64_t len = channel->allSamps->GetLen();
      channel->allSamps->Delete(len - common, len);
      channel->zeroPadding -= common;
    }
  }
}

namespace {

// Writes the whole file to path under its shared lock; an empty file is refused with its box.
Status saveWholeFile(const Analysis& analysis, const std::string& path, std::string& box) {
  std::shared_lock lock(analysis.mutex);
  if (analysis.leftCh->allSamps->GetLen() == 0) {
    box = "音源データがありません。";
    return fail("error: invalid value;");
  }
  // A new file's key (無題1) is no path: it would be written into the working folder.
  const auto filePath = util::systemPath(path);
  if (!filePath) return std::unexpected(filePath.error());
  return writeWav(*analysis.leftCh->allSamps,
                  analysis.rightCh ? analysis.rightCh->allSamps.get() : nullptr, *filePath,
                  analysis.customWavFormat);
}

}  // namespace

Status SaveWav(App& app, const std::string& key) {
  auto record = app.getAnalysis(key);
  if (!record) return std::unexpected(record.error());
  return withErrorBox<Status>(app,
                              [&](std::string& box) { return saveWholeFile(**record, key, box); });
}

Status CreateWavAsOtherFile(App& app, const std::string& key, const std::string& newPath) {
  if (const auto filePath = util::systemPath(newPath); !filePath) {
    return std::unexpected(filePath.error());
  }
  if (newPath == key) return SaveWav(app, key);
  auto record = app.getAnalysis(key);
  if (!record) return std::unexpected(record.error());
  return withErrorBox<Status>(app, [&](std::string& box) -> Status {
    // Another open file's path: writing there would leave two tabs on one file.
    const KeyClaim claim(app, newPath);
    if (!claim.held()) {
      box = "音源ファイル " + newPath + " は開かれているため、上書きできません。";
      return fail(formatMessage("error: cannot overwrite an open file: %s", newPath));
    }
    if (auto written = saveWholeFile(**record, newPath, box); !written) return written;
    // Re-keyed only now, so a failed write leaves the file under its old key. A record released
    // or moved meanwhile stays where it is.
    std::lock_guard registryLock(app.registryMutex);
    if (auto current = app.getAnalysis(key); current && *current == *record) {
      app.remove(key);
      app.store(newPath, *record);
    }
    return {};
  });
}

Status SaveWavRange(App& app, const std::string& key, const std::string& folder,
                    const std::string& name, int64_t startFrm, int64_t endFrm) {
  auto record = app.getAnalysis(key);
  if (!record) return std::unexpected(record.error());
  return withErrorBox<Status>(app, [&](std::string& box) -> Status {
    const Analysis& analysis = **record;
    std::shared_lock lock(analysis.mutex);
    const samples::SamplesInterface& left = *analysis.leftCh->allSamps;
    // A range past the end would read past the buffers: refused like any other bad range.
    if (startFrm < 0 || endFrm < 0 || endFrm - startFrm <= 0 || endFrm > left.GetLen()) {
      box = "不正な保存範囲です。";
      return fail(
          formatMessage("error: invalid value: start frame %d; end frame %d;", startFrm, endFrm));
    }
    std::string directory = folder;
    if (!directory.ends_with('/')) directory += '/';
    const auto directoryPath = util::systemPath(directory);
    if (!directoryPath) return std::unexpected(directoryPath.error());
    const auto filePath = util::systemPath(directory + name);
    if (!filePath) return std::unexpected(filePath.error());
    struct stat info {};
    if (::stat(directoryPath->c_str(), &info) != 0) {
      const int error = errno;
      box = "ディレクトリ " + directory + " が存在しません。";
      return fail(util::systemError("stat", directory, error));
    }
    const auto leftRange = left.Slice(startFrm, endFrm);
    const auto rightRange = analysis.rightCh && analysis.rightCh->allSamps->GetLen() >= endFrm
                                ? analysis.rightCh->allSamps->Slice(startFrm, endFrm)
                                : nullptr;
    return writeWav(*leftRange, rightRange.get(), *filePath, analysis.customWavFormat);
  });
}

}  // namespace kelmiro::app
