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
