/*
 * Builds the one lookup table from the names the page calls to the app functions behind them, each
 * wrapped into an Operation by bindOperation. The table is a function-local static, so it is built
 * on the first call to operationTable, and C++ makes that first construction happen once even when
 * threads call at the same time. Most settings come in Get/Save pairs made from the templates
 * GetSettingFromFile and SaveSettingToFile, one instance per setting type. The exceptions are the
 * spectrogram getter, which is a function of its own while its saver is still the template
 * instance, and the audio usage dates, which have their own function pair.
 */
#include "app/app.h"
#include "app/arithmetic.h"
#include "app/blob.h"
#include "app/close_gating.h"
#include "app/cut_and_paste.h"
#include "app/dialogs.h"
#include "app/fade.h"
#include "app/filter.h"
#include "app/formant.h"
#include "app/fzero.h"
#include "app/log.h"
#include "app/markfile.h"
#include "app/menu.h"
#include "app/normalize.h"
#include "app/opening.h"
#include "app/power.h"
#include "app/recording.h"
#include "app/registry.h"
#include "app/resample.h"
#include "app/saving.h"
#include "app/segment.h"
#include "app/setting.h"
#include "app/short_time_spectrum.h"
#include "app/signal.h"
#include "app/spectrogram.h"
#include "app/system_clipboard.h"
#include "app/track_file.h"
#include "app/version_json.h"
#include "app/waveform.h"
#include "app/zero_cross.h"
#include "shell/binding.h"

namespace kelmiro::shell {

// The bound operations: one line each, in the order of their areas.
const std::map<std::string, Operation>& operationTable() {
  // The key is the name a caller sends and need not equal the bound function's name:
  // "MoveingAverage" binds app::MovingAverage, "UpdateFzeroFrq" binds app::UpdateFZeroFrequency
  // and "GetClipbordWithoutAuth" binds app::GetClipboardWithoutAuth. Renaming a key therefore
  // changes what callers must send, while renaming a function only changes the right-hand side.
  // std::map orders the entries by key whatever their order here, and if two entries had the same
  // key, only the first would be kept, because the initializer-list constructor inserts each pair
  // and skips a key already present.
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
      {"UpdateBlob", bindOperation(&app::UpdateBlob)},
      {"GetGeneralSettingFromFile", bindOperation(&app::GetSettingFromFile<app::GeneralSetting>)},
      {"SaveGeneralSettingToFile", bindOperation(&app::SaveSettingToFile<app::GeneralSetting>)},
      {"GetSpectrogramSettingFromFile", bindOperation(&app::GetSpectrogramSettingFromFile)},
      {"SaveSpectrogramSettingToFile",
       bindOperation(&app::SaveSettingToFile<app::SpectrogramSetting>)},
      {"GetPowerSettingFromFile", bindOperation(&app::GetSettingFromFile<app::PowerSetting>)},
      {"SavePowerSettingToFile", bindOperation(&app::SaveSettingToFile<app::PowerSetting>)},
      {"GetFZeroSettingFromFile", bindOperation(&app::GetSettingFromFile<app::FZeroSetting>)},
      {"SaveFZeroSettingToFile", bindOperation(&app::SaveSettingToFile<app::FZeroSetting>)},
      {"GetFormantSettingFromFile", bindOperation(&app::GetSettingFromFile<app::FormantSetting>)},
      {"SaveFormantSettingToFile", bindOperation(&app::SaveSettingToFile<app::FormantSetting>)},
      {"GetSTSAnalysisSettingFromFile",
       bindOperation(&app::GetSettingFromFile<app::STSAnalysisSetting>)},
      {"SaveSTSAnalysisSettingToFile",
       bindOperation(&app::SaveSettingToFile<app::STSAnalysisSetting>)},
      {"GetSTSViewSettingFromFile", bindOperation(&app::GetSettingFromFile<app::STSViewSetting>)},
      {"SaveSTSViewSettingToFile", bindOperation(&app::SaveSettingToFile<app::STSViewSetting>)},
      {"GetSegmentSettingFromFile",
       bindOperation(&app::GetSettingFromFile<app::segment::SegmentSetting>)},
      {"SaveSegmentSettingToFile",
       bindOperation(&app::SaveSettingToFile<app::segment::SegmentSetting>)},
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
      {"MoveingAverage", bindOperation(&app::MovingAverage)},
      {"Operate", bindOperation(&app::Operate)},
      {"Emphasis", bindOperation(&app::Emphasis)},
      {"Taper", bindOperation(&app::Taper)},
      {"PassFilter", bindOperation(&app::PassFilter)},
      {"GenerateSignal", bindOperation(&app::GenerateSignal)},
      {"CalcZeroCross", bindOperation(&app::CalcZeroCross)},
      {"GetSpectrogram", bindOperation(&app::GetSpectrogram)},
      {"GetPowers", bindOperation(&app::GetPowers)},
      {"InitSTSCalculator", bindOperation(&app::InitSTSCalculator)},
      {"GetFZeros", bindOperation(&app::GetFZeros)},
      {"UpdateFzeroFrq", bindOperation(&app::UpdateFZeroFrequency)},
      {"UpdateFZeroUVType", bindOperation(&app::UpdateFZeroUVType)},
      {"GetFormants", bindOperation(&app::GetFormants)},
      {"ExportFZeroFile", bindOperation(&app::ExportFZeroFile)},
      {"ImportFZeroFile", bindOperation(&app::ImportFZeroFile)},
      {"ExportFormantFile", bindOperation(&app::ExportFormantFile)},
      {"ImportFormantFile", bindOperation(&app::ImportFormantFile)},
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
      {"GetClipbordWithoutAuth", bindOperation(&app::GetClipboardWithoutAuth)},
      {"WriteLOG", bindOperation(&app::WriteLOG)},
      {"GetVersionJson", bindOperation(&app::GetVersionJson)},
      {"CreateWaveformCalculateParams", bindOperation(&app::CreateWaveformCalculateParams)},
      {"GetPermissionStatus", bindOperation(&app::GetPermissionStatus)},
      {"GetRecordableDuration", bindOperation(&app::GetRecordableDuration)},
      {"StartRecording", bindOperation(&app::StartRecording)},
      {"GetVolumeLevel", bindOperation(&app::GetVolumeLevel)},
      {"FinishRecording", bindOperation(&app::FinishRecording)},
      {"CancelRecording", bindOperation(&app::CancelRecording)},
  };
  // The returned reference stays valid for the rest of the program, since the static is never
  // rebuilt or changed after its construction.
  return table;
}

}  // namespace kelmiro::shell
