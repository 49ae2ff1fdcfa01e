// Every mode of the analysis panel draws a sung vowel and a spoken sentence made by espeak-ng,
// with its value axis and the readout under the pointer; the F0 read off the vowel is its pitch.
import { expect, test } from './fixtures';
import { MODE_KEYS, openFile, redrawn, shot, showMode, sungVowel, utterance } from './analysisSupport';

test('each mode draws a sung vowel and an utterance and reads values under the pointer', async ({ app, kelmiro }) => {
  test.setTimeout(240_000);
  sungVowel(kelmiro.home);
  utterance(kelmiro.home);
  for (const file of ['vowel', 'utterance']) {
    await openFile(app, `${file}.wav`);
    for (const [key, mode] of MODE_KEYS) {
      await showMode(app, key, mode);
      const plot = await redrawn(app, mode);
      await expect(app.locator('[data-analysis-panel]')).toHaveAttribute('data-notice', '');
      const columns = Number(await plot.getAttribute('data-columns'));
      const points = Number(await plot.getAttribute('data-points'));
      if (mode.endsWith('Spectrogram')) {
        expect(columns).toBeGreaterThan(20);
      } else {
        expect(points, `${mode} of ${file}`).toBeGreaterThan(20);
      }
      // Formants lie over the wide-band spectrogram by default; F0 over nothing.
      if (mode === 'formant') expect(columns).toBeGreaterThan(20);
      if (mode === 'fzero') expect(columns).toBe(0);

      // Hovering the middle of the drawing reads the time, the frequency or level and the track.
      const area = app.locator('[data-plot-area]');
      const box = (await area.boundingBox())!;
      await app.mouse.move(box.x + 500, box.y + box.height / 2);
      const readout = app.locator('[data-readout]');
      await expect(readout).toContainText('時刻');
      await expect(readout).toContainText(mode === 'power' ? 'レベル' : '周波数');
      if (mode === 'fzero' && file === 'vowel') {
        await expect(readout).toContainText('F0');
        const hz = Number(/F0 ([\d.]+) Hz/.exec((await readout.textContent())!)![1]);
        expect(hz).toBeGreaterThan(140);
        expect(hz).toBeLessThan(190);
      }
      if (mode === 'formant') await expect(readout).toContainText('F1');
      await shot(app, `${file}-${mode}`);
    }
  }
});
