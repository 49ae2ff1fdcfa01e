import { describe, expect, it } from 'vitest';
import { analysisNotice } from './analysisNotice';

describe('analysis notices', () => {
  const mono = { channels: 1, pan: 0, sampleRate: 16000, visibleSec: 2 };
  const narrow = { windowWidthMSec: 20, fftPoints: 1024 };

  it.each([
    ['a mono file at pan 0 is analysed', 'spectrogram', mono, null],
    ['both channels of a stereo file are refused', 'spectrogram', { ...mono, channels: 2 }, '分析には片側のチャンネルのみを指定してください'],
    ['one channel of a stereo file is analysed', 'spectrogram', { ...mono, channels: 2, pan: 1 }, null],
    ['a spectrogram takes 10 s', 'spectrogram', { ...mono, visibleSec: 10 }, null],
    ['and no more', 'spectrogram', { ...mono, visibleSec: 10.01 }, '分析が可能な範囲は 10 秒です'],
    ['power takes 60 s', 'power', { ...mono, visibleSec: 59 }, null],
    ['and no more', 'power', { ...mono, visibleSec: 61 }, '分析が可能な範囲は 60 秒です'],
  ] as const)('%s', (_, kind, view, notice) => {
    expect(analysisNotice(kind, view, kind === 'spectrogram' ? narrow : undefined)).toBe(notice);
  });

  it('asks for a window shorter than the transform, in whole milliseconds', () => {
    // 1024 points at 16 kHz are 64 ms; at 44.1 kHz 23.2 ms.
    expect(analysisNotice('spectrogram', mono, { windowWidthMSec: 64, fftPoints: 1024 })).toBeNull();
    expect(analysisNotice('spectrogram', mono, { windowWidthMSec: 65, fftPoints: 1024 })).toBe(
      '64ms より小さい窓幅を設定してください',
    );
    expect(
      analysisNotice('spectrogram', { ...mono, sampleRate: 44100 }, { windowWidthMSec: 25, fftPoints: 1024 }),
    ).toBe('23ms より小さい窓幅を設定してください');
  });
});
