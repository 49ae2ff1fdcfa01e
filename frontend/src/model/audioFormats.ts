// The choices of the new-file and sampling-rate dialogs, with their defaults and ranges, and the
// format records the page derives from them.
import type { CustomWavFormat } from '../api/records';

export const SAMPLE_RATES = [96000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000] as const;
export const SAMPLE_BITS = [8, 16, 32] as const;

export interface NewAudioFile {
  bits: number;
  sampleRate: number;
  channels: 1 | 2;
}

export const NEW_AUDIO_FILE_DEFAULTS: NewAudioFile = { bits: 16, sampleRate: 11025, channels: 2 };

// The format the back end gives a new empty file: integer PCM with the chosen bits.
export function newFileFormat({ bits, sampleRate, channels }: NewAudioFile): CustomWavFormat {
  const blockAlign = Math.trunc((channels * bits) / 8);
  return {
    InternalBits: bits,
    AudioFormat: 1,
    NumChannels: channels,
    SampleRate: sampleRate,
    ByteRate: sampleRate * blockAlign,
    BlockAlign: blockAlign,
    BitsPerSample: bits,
    CbSize: 0,
    Ext: { Samples: 0, ChannelMask: 0, SubFormat: [] },
  };
}

export interface RateConversion {
  rate: number;
  // The passband edge in % of the lower rate's Nyquist frequency.
  cutoffPercent: number;
  rippleDb: number;
  stopGainDb: number;
}

export const CUTOFF_PERCENT_RANGE = { min: 1, max: 100 } as const;
export const DB_RANGE = { min: 0.01, max: 100 } as const;

// The rates a file can be converted to, and the one offered first: the next lower rate (speech
// is mostly analysed at lower rates), else the next higher one.
export function targetRates(current: number): number[] {
  return SAMPLE_RATES.filter((rate) => rate !== current);
}

export function rateConversionDefaults(current: number): RateConversion {
  const rates = targetRates(current);
  const rate = rates.find((r) => r < current) ?? rates.at(-1)!;
  return { rate, cutoffPercent: 80, rippleDb: 0.01, stopGainDb: 60 };
}

// The field that is out of its range, or null when the conversion may run.
export function invalidRateField(c: RateConversion, current: number): keyof RateConversion | null {
  const within = (v: number, r: { min: number; max: number }) => Number.isFinite(v) && v >= r.min && v <= r.max;
  if (!targetRates(current).includes(c.rate)) return 'rate';
  if (!within(c.cutoffPercent, CUTOFF_PERCENT_RANGE)) return 'cutoffPercent';
  if (!within(c.rippleDb, DB_RANGE)) return 'rippleDb';
  if (!within(c.stopGainDb, DB_RANGE)) return 'stopGainDb';
  return null;
}

// The byte rate the back end gives a file converted to `rate`.
export function convertedFormat(format: CustomWavFormat, rate: number): CustomWavFormat {
  return {
    ...format,
    SampleRate: rate,
    ByteRate: Math.trunc((rate * format.BitsPerSample) / 8) * format.NumChannels,
  };
}
