/*
 * Keeps the open files' analyses in App's map behind mapMutex_, taken shared for lookups and
 * exclusive for changes, and builds the bound operations on it: releasing a file, reading its
 * format and frame count, clearing its caches and naming a new file. Per-file work first fetches
 * the analysis, which releases the map lock, and only then takes that analysis's own mutex. A
 * claim reserves a key that is not yet in the map, so two callers cannot both open or save under
 * it; unclaim gives the key back.
 */
#include "app/registry.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string_view>

#include "util/path_text.h"
#include "util/text_format.h"

namespace kelmiro::app {
namespace {

using util::formatMessage;

constexpr std::string_view kUntitled = "無題";

}  // namespace

Result<AnalysisPtr> App::getAnalysis(const std::string& key) const {
  // Shared, so lookups from many threads run together, while store, remove, claim and unclaim wait
  // for them.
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
  // The open-file check and the insertion into claimed_ happen under one exclusive lock. No other
  // claim or store can slip between them, and a key already claimed also returns false.
  if (registry_.contains(key)) return false;
  return claimed_.insert(key).second;
}

void App::unclaim(const std::string& key) {
  std::unique_lock lock(mapMutex_);
  claimed_.erase(key);
}

Status ReleaseAudioData(App& app, const std::string& key) {
  // app.registryMutex is taken first and the map's own lock inside remove, in that order.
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
  // The frame count is the left channel's length. A stereo file whose channels differ, e.g. 1000
  // and 998 samples, is an error rather than either count.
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
  // Shared is enough: each channel's caches have their own cacheMutex. A mono file's missing right
  // channel is skipped.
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

// Only base names of kUntitled followed by one or more ASCII digits count. Keys named
// kUntitled+"2" and kUntitled+"10" give largest 10 and the name kUntitled+"11"; kUntitled alone or
// kUntitled+"a" are ignored.
std::string newAudioName(const App& app) {
  int64_t largest = 0;
  for (const std::string& key : app.keys()) {
    const std::string_view name = util::baseName(key);
    if (!name.starts_with(kUntitled)) continue;
    const std::string_view digits = name.substr(kUntitled.size());
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    int64_t n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // A number too large for int64 fails from_chars and is ignored. INT64_MAX itself is skipped so
    // that largest + 1 cannot overflow.
    if (error == std::errc() && n < INT64_MAX) largest = std::max(largest, n);
  }
  return formatMessage("%s%d", kUntitled, largest + 1);
}

}  // namespace kelmiro::app
