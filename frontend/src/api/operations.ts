// One typed function per bound operation, named and ordered exactly as the back end's table.
// New operations: one line here, calling `call` with the back end's name.
import { call } from './client';
import type {
  AppInfo,
  AudioUsageDates,
  CustomWavFormat,
  FileFilter,
  FormantSetting,
  FZeroSetting,
  GeneralSetting,
  Mark,
  MarkFileData,
  MarkGroup,
  PowerSetting,
  SegmentSetting,
  SettingKind,
  SpectrogramSetting,
  STSAnalysisSetting,
  STSViewSetting,
  VersionJson,
  WaveformCalculateParams,
} from './records';

// Registry and application information.
export const GetAppInfo = () => call<AppInfo>('GetAppInfo');
export const PopStartupWavs = () => call<string[]>('PopStartupWavs');
export const Printout = () => call<null>('Printout');
export const AddAnalysis = (path: string) => call<CustomWavFormat>('AddAnalysis', path);
export const ReleaseAudioData = (key: string) => call<null>('ReleaseAudioData', key);
export const GetNumOfFrames = (key: string) => call<number>('GetNumOfFrames', key);
export const ClearFZeroCache = (key: string) => call<null>('ClearFZeroCache', key);
export const ClearFSetCache = (key: string) => call<null>('ClearFSetCache', key);
export const AddEmptyAudio = (bits: number, sampleRate: number, channels: number) =>
  call<string>('AddEmptyAudio', bits, sampleRate, channels);

// Saving.
export const SaveWav = (key: string) => call<null>('SaveWav', key);
export const CreateWavAsOtherFile = (key: string, newPath: string) => call<null>('CreateWavAsOtherFile', key, newPath);
export const SaveWavRange = (key: string, folder: string, name: string, startFrm: number, endFrm: number) =>
  call<null>('SaveWavRange', key, folder, name, startFrm, endFrm);

// Close gating and the shell's dialogs.
export const ReportQuitEvent = () => call<null>('ReportQuitEvent');
export const AllowClose = () => call<null>('AllowClose');
export const GetDialogVisible = () => call<boolean>('GetDialogVisible');
export const SetDialogVisible = (visible: boolean) => call<null>('SetDialogVisible', visible);
export const ShowSavePathDialog = (folder: string, name: string, title: string, ext: string) =>
  call<string>('ShowSavePathDialog', folder, name, title, ext);
export const ShowOpenFileDialog = (title: string, filters: FileFilter[]) =>
  call<string>('ShowOpenFileDialog', title, filters);
export const ShowOpenDirDialog = (title: string) => call<string>('ShowOpenDirDialog', title);
export const ShowWarningMessageDialog = (message: string) =>
  call<string>('ShowWarningMessageDialog', message);
export const ShowErrorMessageDialog = (message: string) =>
  call<string>('ShowErrorMessageDialog', message);
export const ShowQuestionFileDialog = (message: string) =>
  call<boolean>('ShowQuestionFileDialog', message);
export const GetClipbordWithoutAuth = () => call<string>('GetClipbordWithoutAuth');

// Program entry and logging.
export const WriteLOG = (text: string) => call<null>('WriteLOG', text);
export const GetVersionJson = () => call<VersionJson>('GetVersionJson');

// Waveform.
export const CreateWaveformCalculateParams = (
  path: string,
  startPx: number,
  endPx: number,
  totalWidth: number,
  height: number,
  isLeft: boolean,
) =>
  call<WaveformCalculateParams>(
    'CreateWaveformCalculateParams',
    path,
    startPx,
    endPx,
    totalWidth,
    height,
    isLeft,
  );

// Settings and recent files.
export const GetGeneralSettingFromFile = () => call<GeneralSetting>('GetGeneralSettingFromFile');
export const SaveGeneralSettingToFile = (setting: GeneralSetting) => call<null>('SaveGeneralSettingToFile', setting);
export const GetSpectrogramSettingFromFile = (isNarrow: boolean) =>
  call<SpectrogramSetting>('GetSpectrogramSettingFromFile', isNarrow);
export const SaveSpectrogramSettingToFile = (setting: SpectrogramSetting) =>
  call<null>('SaveSpectrogramSettingToFile', setting);
export const GetPowerSettingFromFile = () => call<PowerSetting>('GetPowerSettingFromFile');
export const SavePowerSettingToFile = (setting: PowerSetting) => call<null>('SavePowerSettingToFile', setting);
export const GetFZeroSettingFromFile = () => call<FZeroSetting>('GetFZeroSettingFromFile');
export const SaveFZeroSettingToFile = (setting: FZeroSetting) => call<null>('SaveFZeroSettingToFile', setting);
export const GetFormantSettingFromFile = () => call<FormantSetting>('GetFormantSettingFromFile');
export const SaveFormantSettingToFile = (setting: FormantSetting) => call<null>('SaveFormantSettingToFile', setting);
export const GetSTSAnalysisSettingFromFile = () => call<STSAnalysisSetting>('GetSTSAnalysisSettingFromFile');
export const SaveSTSAnalysisSettingToFile = (setting: STSAnalysisSetting) =>
  call<null>('SaveSTSAnalysisSettingToFile', setting);
export const GetSTSViewSettingFromFile = () => call<STSViewSetting>('GetSTSViewSettingFromFile');
export const SaveSTSViewSettingToFile = (setting: STSViewSetting) => call<null>('SaveSTSViewSettingToFile', setting);
export const GetSegmentSettingFromFile = () => call<SegmentSetting>('GetSegmentSettingFromFile');
export const SaveSegmentSettingToFile = (setting: SegmentSetting) => call<null>('SaveSegmentSettingToFile', setting);
export const GetAudioUsageDatesFromFile = () => call<AudioUsageDates>('GetAudioUsageDatesFromFile');
export const SaveAudioUsageDatesToFile = (dates: AudioUsageDates) => call<null>('SaveAudioUsageDatesToFile', dates);
export const GetSettingTable = () => call<SettingKind[]>('GetSettingTable');

// Menus.
export const ChangeToAudioReadMenu = () => call<null>('ChangeToAudioReadMenu');
export const ChangeToAnalyzeMenu = (recentPaths: string[]) => call<null>('ChangeToAnalyzeMenu', recentPaths);
export const ChangeToPrintoutMenu = () => call<null>('ChangeToPrintoutMenu');

// Mark files.
export const ReadMarkFile = (audioPath: string, markFilePath: string, groups: MarkGroup[]) =>
  call<MarkFileData>('ReadMarkFile', audioPath, markFilePath, groups);
export const WriteMarkFile = (marks: Mark[], groups: MarkGroup[], audioPath: string, markFilePath: string) =>
  call<string>('WriteMarkFile', marks, groups, audioPath, markFilePath);

// Sampling-rate conversion.
export const ConvertSamplingRate = (
  path: string,
  targetRate: number,
  passFraction: number,
  rippleDb: number,
  stopGainDb: number,
) => call<null>('ConvertSamplingRate', path, targetRate, passFraction, rippleDb, stopGainDb);
