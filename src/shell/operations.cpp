#include "app/app.h"
#include "app/markfile.h"
#include "app/menu.h"
#include "app/resample.h"
#include "app/setting.h"
#include "shell/binding.h"

namespace kelmiro::shell {

// The bound operations: one line each, in the order of their areas.
const std::map<std::string, Operation>& operationTable() {
  static const std::map<std::string, Operation> table = {
      {"GetAppInfo", bindOperation(&app::GetAppInfo)},
      {"PopStartupWavs", bindOperation(&app::PopStartupWavs)},
      {"AddAnalysis", bindOperation(&app::AddAnalysis)},
      {"ReleaseAudioData", bindOperation(&app::ReleaseAudioData)},
      {"GetNumOfFrames", bindOperation(&app::GetNumOfFrames)},
      {"ClearFZeroCache", bindOperation(&app::ClearFZeroCache)},
      {"ClearFSetCache", bindOperation(&app::ClearFSetCache)},
      {"AddEmptyAudio", bindOperation(&app::AddEmptyAudio)},
      {"SaveWav", bindOperation(&app::SaveWav)},
      {"CreateWavAsOtherFile", bindOperation(&app::CreateWavAsOtherFile)},
      {"SaveWavRange", bindOperation(&app::SaveWavRange)},
      {"GetGeneralSettingFromFile", bindOperation(&app::GetGeneralSettingFromFile)},
      {"SaveGeneralSettingToFile", bindOperation(&app::SaveGeneralSettingToFile)},
      {"GetSpectrogramSettingFromFile", bindOperation(&app::GetSpectrogramSettingFromFile)},
      {"SaveSpectrogramSettingToFile", bindOperation(&app::SaveSpectrogramSettingToFile)},
      {"GetPowerSettingFromFile", bindOperation(&app::GetPowerSettingFromFile)},
      {"SavePowerSettingToFile", bindOperation(&app::SavePowerSettingToFile)},
      {"GetFZeroSettingFromFile", bindOperation(&app::GetFZeroSettingFromFile)},
      {"SaveFZeroSettingToFile", bindOperation(&app::SaveFZeroSettingToFile)},
      {"GetFormantSettingFromFile", bindOperation(&app::GetFormantSettingFromFile)},
      {"SaveFormantSettingToFile", bindOperation(&app::SaveFormantSettingToFile)},
      {"GetSTSAnalysisSettingFromFile", bindOperation(&app::GetSTSAnalysisSettingFromFile)},
      {"SaveSTSAnalysisSettingToFile", bindOperation(&app::SaveSTSAnalysisSettingToFile)},
      {"GetSTSViewSettingFromFile", bindOperation(&app::GetSTSViewSettingFromFile)},
      {"SaveSTSViewSettingToFile", bindOperation(&app::SaveSTSViewSettingToFile)},
      {"GetSegmentSettingFromFile", bindOperation(&app::GetSegmentSettingFromFile)},
      {"SaveSegmentSettingToFile", bindOperation(&app::SaveSegmentSettingToFile)},
      {"GetAudioUsageDatesFromFile", bindOperation(&app::GetAudioUsageDatesFromFile)},
      {"SaveAudioUsageDatesToFile", bindOperation(&app::SaveAudioUsageDatesToFile)},
      {"GetSettingTable", bindOperation(&app::GetSettingTable)},
      {"ChangeToAudioReadMenu", bindOperation(&app::ChangeToAudioReadMenu)},
      {"ChangeToAnalyzeMenu", bindOperation(&app::ChangeToAnalyzeMenu)},
      {"ChangeToPrintoutMenu", bindOperation(&app::ChangeToPrintoutMenu)},
      {"ReadMarkFile", bindOperation(&app::ReadMarkFile)},
      {"WriteMarkFile", bindOperation(&app::WriteMarkFile)},
      {"ConvertSamplingRate", bindOperation(&app::ConvertSamplingRate)},
  };
  return table;
}

}  // namespace kelmiro::shell
