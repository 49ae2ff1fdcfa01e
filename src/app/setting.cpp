/*
 * Reads and writes the settings files as JSON in the settings folder under the save directory,
 * each file named by settingFileName from the record. readSetting parses the file and decodes it
 * over the caller's initial record, so keys the file lacks keep the initial values. writeSetting
 * encodes and then checks the record before writing anything. The templates are defined here and
 * instantiated below for each record kind, since the header holds only their declarations.
 */
#include "app/setting.h"

#include <filesystem>

#include "app/repo/save_dir.h"
#include "util/file_io.h"
#include "util/text_format.h"

namespace kelmiro::app {
namespace {

constexpr std::string_view kAudioUsageFile = "audio-usage-date.txt";

std::string settingDirFile(std::string_view name) {
  return (std::filesystem::path(getSettingDir()) / name).string();
}

}  // namespace

std::string getSettingDir() {
  return repo::GetSaveDir({"settings"});
}

template <SettingRecord R>
std::string getSettingFilePath(const R& setting) {
  return settingDirFile(settingFileName(setting));
}

template <SettingRecord R>
Result<R> readSetting(R initial) {
  const auto path = getSettingFilePath(initial);
  const auto text = util::readWholeFile(path);
  if (!text) return std::unexpected(text.error());
  nlohmann::json object;
  try {
    object = nlohmann::json::parse(*text);
  } catch (const nlohmann::json::exception& error) {
    // what() reads "[json.exception.parse_error.101] parse error at line 1, ...".
    const std::string_view what = error.what();
    // Keeps the text after the library's bracketed error id. Without "] ", find gives npos, and
    // npos + 2 wraps to 1 in size_t arithmetic, so only the first character is dropped.
    const auto reason = what.substr(what.find("] ") + 2);
    return fail(util::formatMessage("json: %s (%s)", reason, path));
  }
  // Only the decode's error is looked at here; the value returned is initial itself.
  if (auto decoded = decodeSetting(object, initial); !decoded) {
    return std::unexpected(decoded.error());
  }
  return initial;
}

template <SettingRecord R>
Status writeSetting(const R& setting) {
  const auto text = encodeSetting(setting);
  if (!text) return std::unexpected(text.error());
  // The check runs after encoding and before writing, so a record that fails it leaves the file as
  // it was.
  if (auto checked = checkSetting(setting); !checked) return checked;
  return util::writeWholeFile(getSettingFilePath(setting), *text);
}

Result<SpectrogramSetting> GetSpectrogramSettingFromFile(App&, bool isNarrow) {
  return readSetting(SpectrogramSetting{.IsNarrow = isNarrow});
}

Result<repo::AudioUsageDates> GetAudioUsageDatesFromFile(App&) {
  return repo::readAudioUsageDates(settingDirFile(kAudioUsageFile));
}
Status SaveAudioUsageDatesToFile(App&, repo::AudioUsageDates dates) {
  return repo::writeAudioUsageDates(settingDirFile(kAudioUsageFile), dates);
}

nlohmann::json GetSettingTable(App&) {
  return settingTable();
}

// Explicit instantiations: each kind listed gets the three templates compiled in this file, and a
// kind left off the list would fail to link.
#define KELMIRO_SETTING_FILE(R)                         \
  template std::string getSettingFilePath<R>(const R&); \
  template Result<R> readSetting<R>(R);                 \
  template Status writeSetting<R>(const R&);

KELMIRO_SETTING_FILE(GeneralSetting)
KELMIRO_SETTING_FILE(SpectrogramSetting)
KELMIRO_SETTING_FILE(PowerSetting)
KELMIRO_SETTING_FILE(FZeroSetting)
KELMIRO_SETTING_FILE(FormantSetting)
KELMIRO_SETTING_FILE(STSAnalysisSetting)
KELMIRO_SETTING_FILE(STSViewSetting)
KELMIRO_SETTING_FILE(segment::SegmentSetting)

#undef KELMIRO_SETTING_FILE

}  // namespace kelmiro::app
