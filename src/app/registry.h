#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "app/app.h"
#include "util/result.h"
#include "util/wav_format.h"

// The open files by key: the bound operations that look them up, release them and clear their
// caches, and the claims that opening and saving hold on a key.
namespace kelmiro::app {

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

Status ReleaseAudioData(App& app, const std::string& key);
Result<int64_t> GetNumOfFrames(App& app, const std::string& key);
// The format of an open file, read under its shared lock.
Result<util::CustomWavFormat> formatOf(App& app, const std::string& key);
Status ClearFZeroCache(App& app, const std::string& key);
Status ClearFSetCache(App& app, const std::string& key);

// "無題" followed by one more than the largest number of the open files so named.
std::string newAudioName(const App& app);

}  // namespace kelmiro::app
