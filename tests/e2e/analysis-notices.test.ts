// The panel's three messages, each where it belongs and nowhere else: both channels of a stereo
// file, a visible part longer than the mode analyses, a spectrogram window longer than its
// transform.
import { join } from 'node:path';
import { MODE_KEYS, openFile, openPage, redrawn, saveSetting, shot, showMode, sungVowel } from './analysisSupport';
import { expect, test } from './fixtures';
import { makeWav } from './harness';

const PAN = '分析には片側のチャンネルのみを指定してください';
const TOO_LONG = '分析が可能な範囲は 10 秒です';
// 512 points at 22.05 kHz are 23.2 ms.
const WINDOW = '23ms より小さい窓幅を設定してください';

test('each message shows where it should and nowhere else', async ({ page, kelmiro }) => {
  test.setTimeout(240_000);
  sungVowel(kelmiro.home);
  makeWav(join(kelmiro.home, 'stereo.wav'), { seconds: 2, rate: 16000, channels: 2, effects: ['sine', '220'] });
  // 50 s over the 4500 pixels a file opens with: the visible part is about 14 s.
  makeWav(join(kelmiro.home, 'long.wav'), { seconds: 50, rate: 16000, channels: 1, effects: ['sine', '220'] });
  await saveSetting(kelmiro, 'narrowSpectrogram', { windowWidthMSec: 30, fftPoints: 512 });
  // F0 over the narrow band: the window that cannot be drawn leaves the background out instead.
  await saveSetting(kelmiro, 'fzero', { backgoundSPCType: 0 });
  const app = await openPage(page, kelmiro);

  const expected: Record<string, Record<string, string>> = {
    'vowel.wav': { narrowSpectrogram: WINDOW, wideSpectrogram: '', power: '', fzero: '', formant: '' },
    'stereo.wav': { narrowSpectrogram: PAN, wideSpectrogram: PAN, power: PAN, fzero: PAN, formant: PAN },
    'long.wav': { narrowSpectrogram: TOO_LONG, wideSpectrogram: TOO_LONG, power: '', fzero: TOO_LONG, formant: TOO_LONG },
  };
  for (const [file, byMode] of Object.entries(expected)) {
    await openFile(app, file);
    for (const [key, mode] of MODE_KEYS) {
      const panel = await showMode(app, key, mode);
      const notice = byMode[mode]!;
      await expect(panel, `${mode} of ${file}`).toHaveAttribute('data-notice', notice);
      if (notice) {
        await expect(panel.locator('[data-analysis-notice]')).toHaveText(notice);
        await expect(panel.locator('[data-analysis-plot]')).toHaveCount(0);
      } else {
        const plot = await redrawn(app, mode);
        // Behind the vowel's F0 points nothing is drawn: its narrow-band spectrogram cannot be.
        if (file === 'vowel.wav' && mode === 'fzero') await expect(plot).toHaveAttribute('data-columns', '0');
      }
    }
    await showMode(app, 'F11', 'narrowSpectrogram');
    await shot(app, `notice-${file.replace('.wav', '')}`);
  }
});
