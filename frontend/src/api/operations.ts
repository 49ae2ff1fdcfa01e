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
  Pan,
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

// Playback: the identifier of a 16-bit WAV blob of seconds [startSec, endSec) played at `speed`
// (2 twice as fast, pitch kept), to be fetched once with fetchBlob.
export const UpdateBlob = (key: string, startSec: number, endSec: number, speed: number) =>
  call<string>('UpdateBlob', key, startSec, endSec, speed);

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

// F0 and formants: each fills its stream ("fzero", "formant") and returns its [rows, row length];
// pan -1 or 1 (0 only on a one-channel file).
export const GetFZeros = (
  path: string,
  startPx: number,
  endPx: number,
  totalWidth: number,
  height: number,
  setting: FZeroSetting,
  pan: Pan,
) => call<[number, number]>('GetFZeros', path, startPx, endPx, totalWidth, height, setting, pan);
export const UpdateFzeroFrq = (path: string, startSec: number, endSec: number, setting: FZeroSetting, pan: Pan) =>
  call<null>('UpdateFzeroFrq', path, startSec, endSec, setting, pan);
export const UpdateFZeroUVType = (
  path: string,
  startSec: number,
  endSec: number,
  type: number,
  setting: FZeroSetting,
  pan: Pan,
) => call<null>('UpdateFZeroUVType', path, startSec, endSec, type, setting, pan);
export const GetFormants = (
  path: string,
  startPx: number,
  endPx: number,
  totalWidth: number,
  height: number,
  setting: FormantSetting,
  pan: Pan,
) => call<[number, number]>('GetFormants', path, startPx, endPx, totalWidth, height, setting, pan);

// F0 and formant text files; the imports return the file's frame shift in ms.
export const ExportFZeroFile = (path: string, textPath: string, setting: FZeroSetting, pan: Pan) =>
  call<null>('ExportFZeroFile', path, textPath, setting, pan);
export const ImportFZeroFile = (path: string, textPath: string, pan: Pan) =>
  call<number>('ImportFZeroFile', path, textPath, pan);
export const ExportFormantFile = (path: string, textPath: string, setting: FormantSetting, pan: Pan) =>
  call<null>('ExportFormantFile', path, textPath, setting, pan);
export const ImportFormantFile = (path: string, textPath: string, pan: Pan) =>
  call<number>('ImportFormantFile', path, textPath, pan);

// Sampling-rate conversion.
export const ConvertSamplingRate = (
  path: string,
  targetRate: number,
  passFraction: number,
  rippleDb: number,
  stopGainDb: number,
) => call<null>('ConvertSamplingRate', path, targetRate, passFraction, rippleDb, stopGainDb);

// Edit history and clipboard: frame ranges are [startFrm, endFrm); pan -1 left, 0 both, 1 right.
export const Undo = (key: string) => call<[number, number]>('Undo', key);
export const Cut = (key: string, startFrm: number, endFrm: number, pan: Pan) =>
  call<null>('Cut', key, startFrm, endFrm, pan);
export const Copy = (key: string, startFrm: number, endFrm: number, pan: Pan) =>
  call<null>('Copy', key, startFrm, endFrm, pan);
export const Delete = (key: string, startFrm: number, endFrm: number, pan: Pan) =>
  call<null>('Delete', key, startFrm, endFrm, pan);
export const Paste = (key: string, startFrm: number, endFrm: number, pan: Pan) =>
  call<number>('Paste', key, startFrm, endFrm, pan);

// Range effects, emphasis, taper and filters: each one undoable edit.
export const FadeIn = (key: string, startFrm: number, endFrm: number, pan: Pan) =>
  call<null>('FadeIn', key, startFrm, endFrm, pan);
export const FadeOut = (key: string, startFrm: number, endFrm: number, pan: Pan) =>
  call<null>('FadeOut', key, startFrm, endFrm, pan);
export const Reverse = (key: string, startFrm: number, endFrm: number, pan: Pan) =>
  call<null>('Reverse', key, startFrm, endFrm, pan);
export const Silence = (key: string, startFrm: number, endFrm: number, pan: Pan) =>
  call<null>('Silence', key, startFrm, endFrm, pan);
export const Normalize = (key: string, startFrm: number, endFrm: number, percent: number, pan: Pan) =>
  call<null>('Normalize', key, startFrm, endFrm, percent, pan);
export const Rectify = (key: string, startFrm: number, endFrm: number, pan: Pan) =>
  call<null>('Rectify', key, startFrm, endFrm, pan);
export const MoveingAverage = (
  key: string,
  startFrm: number,
  endFrm: number,
  window: string,
  length: number,
  pan: Pan,
) => call<null>('MoveingAverage', key, startFrm, endFrm, window, length, pan);
export const Operate = (
  key: string,
  startFrm: number,
  endFrm: number,
  value: number,
  operation: 'add' | 'sub' | 'mult' | 'div',
  pan: Pan,
) => call<null>('Operate', key, startFrm, endFrm, value, operation, pan);
export const Emphasis = (
  key: string,
  startFrm: number,
  endFrm: number,
  factor: number,
  kind: 'pre-emphasis' | 'de-emphasis',
  pan: Pan,
) => call<null>('Emphasis', key, startFrm, endFrm, factor, kind, pan);
export const Taper = (
  key: string,
  startFrm: number,
  endFrm: number,
  shape: 'LINEAR' | 'PARABOLA' | 'SINE' | 'SINC',
  startFactor: number,
  endFactor: number,
  topFactor: number,
  headMSec: number,
  tailMSec: number,
  pan: Pan,
) => call<null>('Taper', key, startFrm, endFrm, shape, startFactor, endFactor, topFactor, headMSec, tailMSec, pan);
export const PassFilter = (
  key: string,
  startFrm: number,
  endFrm: number,
  edgeHz: number,
  cutoffHz: number,
  rippleDb: number,
  stopGainDb: number,
  kind: 'lpf' | 'hpf',
  pan: Pan,
) => call<null>('PassFilter', key, startFrm, endFrm, edgeHz, cutoffHz, rippleDb, stopGainDb, kind, pan);

// Signal generation ("pose" is the pause) and the zero-cross search.
export const GenerateSignal = (
  key: string,
  startFrm: number,
  endFrm: number,
  durationMSec: number,
  amplitudeDb: number,
  frequencyHz: number,
  kind: 'sin' | 'pulse' | 'noise' | 'rect' | 'tri' | 'saw' | 'pose',
  pan: Pan,
) => call<null>('GenerateSignal', key, startFrm, endFrm, durationMSec, amplitudeDb, frequencyHz, kind, pan);
export const CalcZeroCross = (key: string, frame: number, pan: Pan, forward: boolean) =>
  call<number>('CalcZeroCross', key, frame, pan, forward);

// Automatic segmentation: the next block at or after frame, or the block before it, as
// [start, end) frames; null when there is none (the back end has shown its error box).
export const GetForwardBlock = (key: string, frame: number, setting: SegmentSetting, pan: Pan) =>
  call<[number, number] | null>('GetForwardBlock', key, frame, setting, pan);
export const GetBackwardBlock = (key: string, frame: number, setting: SegmentSetting, pan: Pan) =>
  call<[number, number] | null>('GetBackwardBlock', key, frame, setting, pan);

// Recording: the duration and the level are whole numbers (seconds, 0 to 100); frame is where
// FinishRecording inserts the recording.
export const GetPermissionStatus = () => call<string>('GetPermissionStatus');
export const GetRecordableDuration = (workDir: string, audioPath: string) =>
  call<number>('GetRecordableDuration', workDir, audioPath);
export const StartRecording = (audioPath: string, workDir: string, durationSec: number) =>
  call<null>('StartRecording', audioPath, workDir, durationSec);
export const GetVolumeLevel = () => call<number>('GetVolumeLevel');
export const FinishRecording = (audioPath: string, frame: number) =>
  call<null>('FinishRecording', audioPath, frame);
export const CancelRecording = () => call<null>('CancelRecording');

// Analyses: each fills its stream and returns its size [rows, row length]; drain the stream with
// drainStream. The short-time spectrum is set up once here and fetched with shortTimeSpectrum.
export const GetSpectrogram = (
  key: string,
  startPx: number,
  endPx: number,
  totalWidth: number,
  setting: SpectrogramSetting,
  pan: Pan,
) => call<[number, number]>('GetSpectrogram', key, startPx, endPx, totalWidth, setting, pan);
export const GetPowers = (
  key: string,
  startPx: number,
  endPx: number,
  totalWidth: number,
  height: number,
  setting: PowerSetting,
  pan: Pan,
) => call<[number, number]>('GetPowers', key, startPx, endPx, totalWidth, height, setting, pan);
export const InitSTSCalculator = (
  key: string,
  width: number,
  height: number,
  analysisSetting: STSAnalysisSetting,
  viewSetting: STSViewSetting,
  pan: Pan,
) => call<null>('InitSTSCalculator', key, width, height, analysisSetting, viewSetting, pan);
