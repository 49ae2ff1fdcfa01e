/*
 * Opens WAV files, and creates empty ones, as Analysis records in the app's registry. AddAnalysis
 * claims the path as its key, then stats, opens and decodes the file, setting an error-box text at
 * each failure the user must see. AddEmptyAudio builds a format with two empty channels and stores
 * it under a fresh name chosen while the registry mutex is held.
 */
#include "app/opening.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <mutex>

#include "app/decoder.h"
#include "app/format_limits.h"
#include "app/message_box.h"
#include "app/registry.h"
#include "util/file.h"
#include "util/path_text.h"
#include "util/text_format.h"

namespace kelmiro::app {
namespace {

using util::formatMessage;

// Bytes read at a time when opening a file: whole frames of about this size.
// Large reads keep an hour-long file to a few hundred system calls.
constexpr int64_t kReadBlockBytes = 1 << 20;

std::unique_ptr<ChannelData> channelOf(samples::SamplesPtr samples) {
  auto channel = std::make_unique<ChannelData>();
  channel->allSamps = std::move(samples);
  return channel;
}

}  // namespace

Result<util::CustomWavFormat> AddAnalysis(App& app, const std::string& path) {
  // The suffix test is case-sensitive and runs before any path conversion, so a name ending in
  // .WAV is refused here.
  if (!path.ends_with(".wav")) {
    return fail(formatMessage("error: %s is not wav file", util::baseName(path)));
  }
  const auto filePath = util::systemPath(path);
  if (!filePath) return std::unexpected(filePath.error());
  return withErrorBox<Result<util::CustomWavFormat>>(
      app, [&](std::string& box) -> Result<util::CustomWavFormat> {
        // The key is claimed instead of locking the registry: the file may be slow to read.
        const KeyClaim claim(app, path);
        if (!claim.held()) return fail("error: file already loaded");
        struct stat info {};
        // missing stays 0 when stat succeeds; errors other than ENOENT and ENOTDIR get no message
        // here and fall through to the open attempt below.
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
        // A mono file leaves rightCh unset; the decoded right channel is only taken when
        // NumChannels exceeds 1.
        if (format->NumChannels > 1) record->rightCh = channelOf(std::move(channels->right));
        // Storing comes last, while the claim still holds the key, so any earlier failure
        // registers nothing.
        app.store(path, std::move(record));
        return format;
      });
}

Result<std::string> AddEmptyAudio(App& app, int bits, uint32_t sampleRate, uint16_t channels) {
  if (auto offered = checkNewAudioFormat(bits, sampleRate, channels); !offered) {
    return std::unexpected(offered.error());
  }
  // Both channels are created empty whatever channels says, so a mono file still carries a right
  // channel.
  auto left = samples::CreateSamples(false, bits, 0);
  if (!left) return std::unexpected(left.error());
  auto right = samples::CreateSamples(false, bits, 0);
  if (!right) return std::unexpected(right.error());
  util::CustomWavFormat format;
  format.InternalBits = bits;
  format.AudioFormat = util::CustomWavFormat::kPcm;
  format.NumChannels = channels;
  format.SampleRate = sampleRate;
  // channels * bits is cut to 16 bits before dividing by 8: 2 channels of 24 bits give 48 / 8, so
  // BlockAlign is 6 and ByteRate at 48000 Hz is 288000.
  format.BlockAlign = static_cast<uint16_t>(static_cast<uint16_t>(channels * bits) / 8);
  format.BitsPerSample = static_cast<uint16_t>(bits);
  format.ByteRate = sampleRate * format.BlockAlign;

  auto record = std::make_shared<Analysis>();
  record->customWavFormat = format;
  record->leftCh = channelOf(std::move(*left));
  record->rightCh = channelOf(std::move(*right));
  // Naming under the lock: two files created at once must not get the same name.
  std::lock_guard registryLock(app.registryMutex);
  // The lock stays held until return, so the name is both chosen and stored before another caller
  // can choose one.
  std::string key = newAudioName(app);
  app.store(key, std::move(record));
  return key;
}

}  // namespace kelmiro::app
