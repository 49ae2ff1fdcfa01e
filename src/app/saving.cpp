#include "app/saving.h"

#include <sys/stat.h>

#include <cerrno>
#include <mutex>
#include <shared_mutex>

#include "app/encoder.h"
#include "app/message_box.h"
#include "app/registry.h"
#include "util/path_text.h"
#include "util/text_format.h"

namespace kelmiro::app {
namespace {

using util::formatMessage;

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
