// The JSON forms of the back end's records, with the keys exactly as the back end writes them.

export interface WavExtFormat {
  Samples: number;
  ChannelMask: number;
  SubFormat: number[];
}

// The wave format record of an open file, as `AddAnalysis` reports it.
export interface CustomWavFormat {
  InternalBits: number;
  AudioFormat: number;
  NumChannels: number;
  SampleRate: number;
  ByteRate: number;
  BlockAlign: number;
  BitsPerSample: number;
  CbSize: number;
  Ext: WavExtFormat;
}

export interface FileFilter {
  DisplayName: string;
  Pattern: string;
}

// The "info" member of the program's configuration.
export interface AppInfo {
  companyName: string;
  productVersion: string;
  copyright: string;
  comments: string;
}

export interface VersionJson {
  version: string;
  download_url: string;
}

// The body of one waveform tile request.
export interface WaveformCalculateParams {
  path: string;
  startPx: number;
  endPx: number;
  totalWidth: number;
  height: number;
  isLeft: boolean;
}

// Channel choice of every reading and editing operation.
export type Pan = -1 | 0 | 1;

// The setting records, with the keys of their files and of the bound operations.
export interface GeneralSetting {
  arrowKeyShiftMSec: number;
  movePlayheadAfterPlayback: boolean;
  selectSameColorMarkOnly: boolean;
  disableWaveformWheelScroll: boolean;
}

export interface SpectrogramSetting {
  isNarrow: boolean;
  windowWidthMSec: number;
  fftPoints: number;
  windowName: string;
  shiftMSec: number;
  preEmphasis: number;
  maxHz: number;
  minHz: number;
  powerRange: number;
  isPeakEnhancementEnabled: boolean;
  colorType: number;
}

export interface PowerSetting {
  windowWidthMSec: number;
  windowName: string;
  shiftMSec: number;
  maxDecibel: number;
}

export interface FZeroSetting {
  anaMinHz: number;
  anaMaxHz: number;
  shiftMSec: number;
  dataLevel: number;
  dispMinHz: number;
  dispMaxHz: number;
  isLogScale: boolean;
  showVoice: boolean;
  showUNVoice: boolean;
  colors: string[];
  backgoundSPCType: number;
}

export interface FormantSetting {
  windowWidthMSec: number;
  shiftMSec: number;
  windowName: string;
  preEmphasis: number;
  order: number;
  dataLevel: number;
  maxBandWidthHz: number;
  dispMinHz: number;
  dispMaxHz: number;
  dispNumOfFormant: number;
  colors: string[];
  backgoundSPCType: number;
  isLogScale: boolean;
}

export interface STSAnalysisSetting {
  windowWidthMSec: number;
  fftPoints: number;
  windowName: string;
  preEmphasis: number;
  quefrencyWidthMSec: number;
  showEnvelope: boolean;
  analyzeWhilePlaying: boolean;
}

export interface STSViewSetting {
  dispMinDb: number;
  dispMaxDb: number;
  dispMinHz: number;
  dispMaxHz: number;
  isLogScale: boolean;
}

export interface SegmentSetting {
  spanMSec: number;
  minDataSpan: number;
  skipLimitSpan: number;
  marginMSec: number;
  dataThresholdDb: number;
  skipThresholdDb: number;
}

// The recent-files map: path to the time of last use in milliseconds since 1970 (UTC).
export type AudioUsageDates = Record<string, number>;

// One field of a setting kind, as the back end's table describes it.
export interface SettingField {
  key: string;
  type: string;
  default: unknown;
  min?: number;
  max?: number;
  choices?: unknown[];
  unit?: string;
}

export interface SettingKind {
  name: string;
  file: string;
  fields: SettingField[];
}

// One mark: a labelled position (LenFrm 0) or range on the time axis of one open file.
export interface Mark {
  frame: number;
  lenFrm: number;
  label: string;
  pan: number;
  isLocked: boolean;
  groupID: number;
}

// One entry of a file's mark-group list; `groupID` of a mark is its index.
export interface MarkGroup {
  isVisible: boolean;
  label: string;
  colorID: number;
}

// The result of reading a mark file; the keys are the field names.
export interface MarkFileData {
  MarkGroups: MarkGroup[];
  Marks: Mark[];
}
