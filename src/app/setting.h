#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/model/setting_records.h"
#include "app/repo/audio_usage.h"
#include "util/result.h"

// The settings files and the recent-files list, read and written on the view's request. The back
// end holds no setting in memory and writes no defaults: when a read fails the view uses its own
// defaults and saves them. Reads and writes take no lock; the view saves one setting at a time.
namespace kelmiro::app {

// The folder of the settings files: the save directory's "settings", created when absent.
std::string getSettingDir();

// The file of the record's kind in the settings folder (the spectrogram's follows IsNarrow).
template <SettingRecord R>
std::string getSettingFilePath(const R& setting);

// Reads the record's file into `initial`: absent keys keep their values, unknown keys are
// ignored, a missing or unreadable file, bad JSON or a value of the wrong type fails.
template <SettingRecord R>
Result<R> readSetting(R initial);

// Writes the record's file in its compact form, creating or truncating it.
template <SettingRecord R>
Status writeSetting(const R& setting);

// Bound operations, one pair per kind of setting, bound under the kind's names
// (GetPowerSettingFromFile, SavePowerSettingToFile, ...): the record's file read over a record of
// zeros, and the record written to its file. The spectrogram's two files are read by
// GetSpectrogramSettingFromFile, whose isNarrow names the one.
template <SettingRecord R>
Result<R> GetSettingFromFile(App&) {
  return readSetting(R{});
}
template <SettingRecord R>
Status SaveSettingToFile(App&, R setting) {
  return writeSetting(setting);
}
Result<SpectrogramSetting> GetSpectrogramSettingFromFile(App& app, bool isNarrow);

// Bound operations of the recent files.
Result<repo::AudioUsageDates> GetAudioUsageDatesFromFile(App& app);
Status SaveAudioUsageDatesToFile(App& app, repo::AudioUsageDates dates);

// Every setting kind with its file, keys, types, defaults, ranges and units, for the page.
nlohmann::json GetSettingTable(App& app);

}  // namespace kelmiro::app
