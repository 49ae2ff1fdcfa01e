// Start-up with setting files that the program cannot take as they are: the page still starts,
// falls back to the defaults of each kind it could not read and saves them; a file written by a
// later version with keys of its own still reads.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { expect, test } from '@playwright/test';
import { startKelmiro } from './harness';

test('damaged setting files give way to the defaults and the page starts', async ({ page }) => {
  const kelmiro = await startKelmiro();
  const errors: Error[] = [];
  page.on('pageerror', (error) => errors.push(error));
  try {
    const settings = join(dirname(dirname(kelmiro.logFile)), 'settings');
    mkdirSync(settings, { recursive: true });
    const file = (name: string) => join(settings, name);
    const read = (name: string) => () => readFileSync(file(name), 'utf8');
    writeFileSync(file('power.json'), '{"windowWidthMSec":');
    writeFileSync(file('formant.json'), '{"order":"sixteen"}');
    const newer = '{"anaMinHz":70,"addedLater":[1,2]}';
    writeFileSync(file('fzero.json'), newer);
    writeFileSync(file('audio-usage-date.txt'), '/a.wav\tyesterday\n');

    await page.goto(kelmiro.launchUrl);
    await expect(page.getByRole('menubar').getByRole('menuitem', { name: 'ファイル' })).toBeVisible();
    await expect.poll(read('power.json')).toBe('{"windowWidthMSec":25,"windowName":"HAMMING","shiftMSec":10,"maxDecibel":90}');
    await expect.poll(read('formant.json')).toContain('"order":16,');
    await expect.poll(read('audio-usage-date.txt')).toBe('');
    // Missing files are created with the defaults too.
    await expect.poll(read('segment.json')).toBe(
      '{"spanMSec":25,"minDataSpan":4,"skipLimitSpan":5,"marginMSec":250,"dataThresholdDb":55,"skipThresholdDb":45}',
    );
    expect(read('fzero.json')()).toBe(newer);
    expect(await kelmiro.call('GetFZeroSettingFromFile')).toMatchObject({ anaMinHz: 70, anaMaxHz: 0 });
    expect(errors).toEqual([]);
  } finally {
    await kelmiro.stop();
  }
});
