import { describe, expect, it } from 'vitest';
import { invalidRateField, newFileFormat, rateConversionDefaults, targetRates } from './audioFormats';

describe('the rate conversion choices', () => {
  it('offers every other rate, starting from the next lower one, with 80 %, 0.01 dB and 60 dB', () => {
    expect(targetRates(44100)).toEqual([96000, 48000, 32000, 24000, 22050, 16000, 12000, 11025, 8000]);
    expect(rateConversionDefaults(44100)).toEqual({ rate: 32000, cutoffPercent: 80, rippleDb: 0.01, stopGainDb: 60 });
    expect(rateConversionDefaults(8000).rate).toBe(11025);
  });

  it.each([
    [{ rate: 44100 }, 'rate'],
    [{ cutoffPercent: 100.5 }, 'cutoffPercent'],
    [{ cutoffPercent: 0 }, 'cutoffPercent'],
    [{ rippleDb: 0.001 }, 'rippleDb'],
    [{ stopGainDb: Number.NaN }, 'stopGainDb'],
    [{ cutoffPercent: 100, rippleDb: 100, stopGainDb: 0.01 }, null],
  ])('%o is refused in %s', (change, field) => {
    expect(invalidRateField({ ...rateConversionDefaults(44100), ...change }, 44100)).toBe(field);
  });
});

describe('a new file’s format', () => {
  it('is integer PCM with the block size of its bits and channels', () => {
    expect(newFileFormat({ bits: 16, sampleRate: 11025, channels: 2 })).toMatchObject({
      AudioFormat: 1,
      InternalBits: 16,
      BitsPerSample: 16,
      NumChannels: 2,
      BlockAlign: 4,
      ByteRate: 44100,
    });
    expect(newFileFormat({ bits: 8, sampleRate: 8000, channels: 1 }).BlockAlign).toBe(1);
  });
});
