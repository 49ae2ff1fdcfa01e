import { describe, expect, it } from 'vitest';
import { analysisNotice, modeAxis, spectrogramOf, spectrogramSettingOf } from './analysis';
import { settingsFixture } from './settingsFixture';
import type { AnalysisMode } from './tab.svelte';

describe('analysis notices', () => {
  const mono = { channels: 1, pan: 0, sampleRate: 16000, visibleSec: 2 };
  const settings = settingsFixture();

  it.each([
    ['a mono file at pan 0 is analysed', 'narrowSpectrogram', mono, null],
    ['both channels of a stereo file are refused', 'power', { ...mono, channels: 2 }, '分析には片側のチャンネルのみを指定してください'],
    ['one channel of a stereo file is analysed', 'fzero', { ...mono, channels: 2, pan: 1 }, null],
    ['a spectrogram takes 10 s', 'wideSpectrogram', { ...mono, visibleSec: 10 }, null],
    ['and no more', 'wideSpectrogram', { ...mono, visibleSec: 10.01 }, '分析が可能な範囲は 10 秒です'],
    ['F0 takes 10 s', 'fzero', { ...mono, visibleSec: 10.5 }, '分析が可能な範囲は 10 秒です'],
    ['formants take 10 s', 'formant', { ...mono, visibleSec: 10.5 }, '分析が可能な範囲は 10 秒です'],
    ['power takes 60 s', 'power', { ...mono, visibleSec: 59 }, null],
    ['and no more', 'power', { ...mono, visibleSec: 61 }, '分析が可能な範囲は 60 秒です'],
  ] as const)('%s', (_, mode, view, notice) => {
    expect(analysisNotice(mode, view, settings)).toBe(notice);
  });

  it('asks for a window shorter than the transform, in whole milliseconds, for the spectrograms only', () => {
    // 1024 points at 16 kHz are 64 ms; at 44.1 kHz 23.2 ms.
    const withWindow = (ms: number) => {
      const s = settingsFixture();
      s.narrowSpectrogram.windowWidthMSec = ms;
      s.fzero.backgoundSPCType = 0;
      return s;
    };
    expect(analysisNotice('narrowSpectrogram', mono, withWindow(64))).toBeNull();
    expect(analysisNotice('narrowSpectrogram', mono, withWindow(65))).toBe('64ms より小さい窓幅を設定してください');
    expect(analysisNotice('narrowSpectrogram', { ...mono, sampleRate: 44100 }, withWindow(25))).toBe(
      '23ms より小さい窓幅を設定してください',
    );
    // Behind the F0 points the background is left out instead of hiding the points.
    expect(analysisNotice('fzero', mono, withWindow(65))).toBeNull();
    expect(spectrogramOf('fzero', withWindow(65), 16000)).toBeNull();
    expect(spectrogramOf('fzero', withWindow(20), 16000)).toBe('narrowSpectrogram');
  });
});

describe('the spectrogram behind the tracks', () => {
  it.each([
    ['F0 without a background', 'fzero', -1, false, null],
    ['F0 over the narrow band', 'fzero', 0, false, 'narrowSpectrogram'],
    ['formants over the wide band', 'formant', 1, false, 'wideSpectrogram'],
    ['none on a logarithmic display', 'formant', 1, true, null],
    ['none behind power', 'power', 1, false, null],
  ] as const)('%s', (_, mode: AnalysisMode, background, log, want) => {
    const s = settingsFixture();
    s.fzero.backgoundSPCType = background;
    s.formant.backgoundSPCType = background;
    s.fzero.isLogScale = log;
    s.formant.isLogScale = log;
    expect(spectrogramOf(mode, s, 16000)).toBe(want);
  });

  it('is asked for over the tracks\' frequency range, so both share the axis', () => {
    const s = settingsFixture();
    s.formant.dispMinHz = 50.5;
    s.formant.dispMaxHz = 4499.2;
    expect(spectrogramSettingOf('formant', s, 16000)).toMatchObject({ isNarrow: false, minHz: 50, maxHz: 4500 });
    expect(modeAxis('formant', s, 16000)).toEqual({ lo: 50.5, hi: 4499.2, log: false, unit: 'Hz' });
    expect(spectrogramSettingOf('narrowSpectrogram', s, 16000)).toBe(s.narrowSpectrogram);
  });
});
