#include "app/app.h"
#include "app/close_gating.h"
#include "app/cut_and_paste.h"
#include "app/dialogs.h"
#include "app/fade.h"
#include "app/filter.h"
#include "app/log.h"
#include "app/markfile.h"
#include "app/menu.h"
#include "app/normalize.h"
#include "app/operation.h"
#include "app/resample.h"
#include "app/segment.h"
#include "app/setting.h"
#include "app/signal.h"
#include "app/system_clipboard.h"
#include "app/version_json.h"
#include "app/waveform.h"
#include "app/zero_cross.h"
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
      {"Undo", bindOperation(&app::Undo)},
      {"Cut", bindOperation(&app::Cut)},
      {"Copy", bindOperation(&app::Copy)},
      {"Delete", bindOperation(&app::Delete)},
      {"Paste", bindOperation(&app::Paste)},
      {"FadeIn", bindOperation(&app::FadeIn)},
      {"FadeOut", bindOperation(&app::FadeOut)},
      {"Reverse", bindOperation(&app::Reverse)},
      {"Silence", bindOperation(&app::Silence)},
      {"Normalize", bindOperation(&app::Normalize)},
      {"Rectify", bindOperation(&app::Rectify)},
      {"MoveingAverage", bindOperation(&app::MoveingAverage)},
      {"Operate", bindOperation(&app::Operate)},
      {"Emphasis", bindOperation(&app::Emphasis)},
      {"Taper", bindOperation(&app::Taper)},
      {"PassFilter", bindOperation(&app::PassFilter)},
      {"GenerateSignal", bindOperation(&app::GenerateSignal)},
      {"CalcZeroCross", bindOperation(&app::CalcZeroCross)},
      {"GetForwardBlock", bindOperation(&app::GetForwardBlock)},
      {"GetBackwardBlock", bindOperation(&app::GetBackwardBlock)},
      {"Printout", bindOperation(&app::Printout)},
      {"ReportQuitEvent", bindOperation(&app::ReportQuitEvent)},
      {"AllowClose", bindOperation(&app::AllowClose)},
      {"GetDialogVisible", bindOperation(&app::GetDialogVisible)},
      {"SetDialogVisible", bindOperation(&app::SetDialogVisible)},
      {"ShowSavePathDialog", bindOperation(&app::ShowSavePathDialog)},
      {"ShowOpenFileDialog", bindOperation(&app::ShowOpenFileDialog)},
      {"ShowOpenDirDialog", bindOperation(&app::ShowOpenDirDialog)},
      {"ShowWarningMessageDialog", bindOperation(&app::ShowWarningMessageDialog)},
      {"ShowErrorMessageDialog", bindOperation(&app::ShowErrorMessageDialog)},
      {"ShowQuestionFileDialog", bindOperation(&app::ShowQuestionFileDialog)},
      {"GetClipbordWithoutAuth", bindOperation(&app::GetClipbordWithoutAuth)},
      {"WriteLOG", bindOperation(&app::WriteLOG)},
      {"GetVersionJson", bindOperation(&app::GetVersionJson)},
      {"CreateWaveformCalculateParams", bindOperation(&app::CreateWaveformCalculateParams)},
  };
  return table;
}

}  // namespace kelmiro::shell
