#include "app/analysis_track.h"

namespace kelmiro::app {

Result<SharedRecord> lockShared(App& app, const std::string& key, int pan) {
  auto record = app.getAnalysis(key);
  if (!record) return std::unexpected(record.error());
  std::shared_lock lock((*record)->mutex);
  const int analysed = analysedPan(**record, pan);
  return SharedRecord{std::move(*record), std::move(lock), analysed};
}

Result<SharedRecord> lockSharedForPan(App& app, const std::string& key, int pan) {
  auto opened = lockShared(app, key, pan);
  if (!opened) return opened;
  if (auto checked = checkPan(*opened->record, opened->pan); !checked) {
    return std::unexpected(checked.error());
  }
  return opened;
}

}  // namespace kelmiro::app
