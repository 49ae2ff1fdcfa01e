// The analysis area: an opened file's narrow-band spectrogram is fetched from its stream and
// painted under the waveform, showing the harmonics of a sung vowel as dark bands.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { expect, test } from './fixtures';
import { artifactsDir } from './harness';

// Dark bands of the middle canvas column from the bottom (0 Hz) up to `upToHz`: the frequency of each
// row whose brightness is a local minimum well below its surroundings.
async function darkBandsHz(canvas: import('@playwright/test').Locator, maxHz: number, upToHz: number) {
  return canvas.evaluate(
    (element: HTMLCanvasElement, [maxHz, upToHz]) => {
      const { width, height } = element;
      const x = Math.floor(width / 2);
      const pixels = element.getContext('2d')!.getImageData(x, 0, 1, height).data;
      const hzOf = (y: number) => maxHz * (1 - (y + 0.5) / height);
      const brightness: number[] = [];
      for (let y = 0; y < height; y++) brightness.push(pixels[y * 4]! + pixels[y * 4 + 1]! + pixels[y * 4 + 2]!);
      const bands: number[] = [];
      // A band is darker than everything within 40 Hz of it and than the brightest within
      // 100 Hz by a clear margin.
      const rowsPerHz = height / maxHz;
      const near = Math.max(1, Math.round(40 * rowsPerHz));
      const around = Math.max(2, Math.round(100 * rowsPerHz));
      for (let y = height - 1; y >= 0 && hzOf(y) <= upToHz; y--) {
        const lo = Math.max(0, y - near);
        const hi = Math.min(height - 1, y + near);
        let darkest = true;
        for (let v = lo; v <= hi; v++) if (brightness[v]! < brightness[y]!) darkest = false;
        if (!darkest || (bands.length > 0 && Math.abs(hzOf(y) - bands[bands.length - 1]!) < 40)) continue;
        let brightest = 0;
        for (let v = Math.max(0, y - around); v <= Math.min(height - 1, y + around); v++) {
          brightest = Math.max(brightest, brightness[v]!);
        }
        if (brightest - brightness[y]! > 90) bands.push(hzOf(y));
      }
      return bands;
    },
    [maxHz, upToHz] as const,
  );
}

test('the narrow-band spectrogram of a sung vowel shows its harmonics', async ({ page: app, kelmiro }) => {
  // A long "a" at espeak-ng's highest pitch (about 166 Hz), sung flat for most of a second.
  const path = join(kelmiro.home, 'vowel.wav');
  execFileSync('espeak-ng', ['-v', 'en', '-s', '80', '-p', '99', '-w', path, '[[A::::::::::::::::::::]]']);
  // A 40 ms window resolves harmonics 166 Hz apart; the page reads its settings when it opens.
  await kelmiro.call('SaveSpectrogramSettingToFile', {
    isNarrow: true,
    windowWidthMSec: 40,
    fftPoints: 1024,
    windowName: 'HAMMING',
    shiftMSec: 10,
    preEmphasis: 0.98,
    maxHz: 4000,
    minHz: 0,
    powerRange: 45,
    isPeakEnhancementEnabled: true,
    colorType: 0,
  });
  await app.goto(kelmiro.launchUrl);
  await expect(app.locator('html[data-events="open"]')).toBeAttached();

  await app.getByRole('button', { name: '音源ファイルを開く' }).first().click();
  const dialog = app.getByRole('dialog');
  await dialog.getByRole('option', { name: /vowel\.wav/ }).dblclick();
  await expect(dialog).toBeHidden();

  const lane = app.locator('[data-analysis-plot="narrowSpectrogram"]');
  await expect(lane).toHaveAttribute('data-redrawn', 'yes');
  // The columns are the visible frames, one per 10 ms shift; the rows 0 ... 4000 Hz of 1024
  // points at 22.05 kHz.
  expect(Number(await lane.getAttribute('data-columns'))).toBeGreaterThan(20);
  expect(Number(await lane.getAttribute('data-rows'))).toBe(186);
  await app.screenshot({ path: join(artifactsDir, 'spectrogram-vowel.png') });

  const bands = await darkBandsHz(lane.locator('canvas'), 4000, 4000);
  // The harmonics around the formants: bands evenly spaced at the vowel's pitch (gaps between
  // the formants, where the harmonics fade to white, are left out).
  expect(bands.length).toBeGreaterThanOrEqual(6);
  const spacings = bands
    .slice(1)
    .map((hz, i) => hz - bands[i]!)
    .filter((hz) => hz < 250);
  expect(spacings.length).toBeGreaterThanOrEqual(4);
  spacings.sort((a, b) => a - b);
  const median = spacings[Math.floor(spacings.length / 2)]!;
  expect(median).toBeGreaterThan(150);
  expect(median).toBeLessThan(185);
});
