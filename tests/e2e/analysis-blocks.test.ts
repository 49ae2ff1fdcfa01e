// Block search selects the expected blocks of two tone bursts and scrolls to them; the
// short-time spectrum follows the cursor from one burst to the other.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { expect, test } from './fixtures';
import type { Kelmiro } from './harness';
import { openFile, openPage, recordCalls, redrawn, saveSetting, selection, shot } from './analysisSupport';

// 16 kHz, 16 bits, 4 s: silence but a 300 Hz burst from 0.5 to 1.5 s and a 1200 Hz burst from
// 2.5 to 3.5 s, both of amplitude 1000 (about 57 dB on the 16-bit scale).
function bursts(kelmiro: Kelmiro): string {
  const path = join(kelmiro.home, 'bursts.wav');
  const part = (name: string, hz: number) => {
    const file = join(kelmiro.home, name);
    execFileSync('sox', ['-D', '-n', '-r', '16000', '-c', '1', '-b', '16', file, 'synth', '1', 'sine', String(hz), 'vol', String(1000 / 32768), 'pad', '0.5', '0.5']);
    return file;
  };
  execFileSync('sox', [part('a-part.wav', 300), part('b-part.wav', 1200), '-t', 'wav', path]);
  return path;
}

test('block search selects the next and the previous block, and says when there is none', async ({ app, kelmiro }) => {
  bursts(kelmiro);
  await openFile(app, 'bursts.wav');
  const calls = recordCalls(app);
  const view = app.locator('section.file-view');
  // With the default setting the blocks carry 250 ms (4000 frames) of margin on each side.
  await app.keyboard.press('F3');
  await expect.poll(() => selection(app)).toEqual([4000, 28000]);
  await app.keyboard.press('F3');
  await expect.poll(() => selection(app)).toEqual([36000, 60000]);
  // The block is scrolled to the middle of the view: frame 48000 of 64000 lies at the middle.
  const scrolled = Number(await view.getAttribute('data-scroll-px'));
  const width = Number(await view.getAttribute('data-virtual-width'));
  const shown = await app.locator('[data-strip="analysis"]').evaluate((e) => e.clientWidth);
  expect(Math.abs(scrolled + shown / 2 - (48000 / 64000) * width)).toBeLessThanOrEqual(1);
  await redrawn(app, 'narrowSpectrogram');
  await shot(app, 'block-forward');
  await app.keyboard.press('F2');
  await expect.poll(() => selection(app)).toEqual([4000, 28000]);
  expect(calls.filter((c) => c.name.endsWith('Block')).map((c) => [c.name, c.args[1]])).toEqual([
    ['GetForwardBlock', 0],
    ['GetForwardBlock', 28000],
    ['GetBackwardBlock', 36000],
  ]);

  // Nothing after the second burst: the program's message, and the selection stays.
  await app.keyboard.press('F3');
  await expect.poll(() => selection(app)).toEqual([36000, 60000]);
  await app.keyboard.press('F3');
  const box = app.getByRole('alertdialog');
  await expect(box).toContainText('次のブロックが見つかりませんでした');
  await shot(app, 'block-none');
  await box.getByRole('button').first().click();
  expect(await selection(app)).toEqual([36000, 60000]);
});

test('the short-time spectrum follows the cursor', async ({ page, kelmiro }) => {
  bursts(kelmiro);
  // Without margins a block starts where its burst starts: the cursor lands on the tone.
  await saveSetting(kelmiro, 'segment', { marginMSec: 0 });
  const app = await openPage(page, kelmiro);
  await openFile(app, 'bursts.wav');
  await app.keyboard.press('F7');
  const sts = app.getByRole('dialog', { name: '短時間スペクトル' });
  await expect(sts).toBeVisible();
  // The cursor at 0 lies in silence.
  await expect(sts).toHaveAttribute('data-sts-frame', '0');

  const peakAt = async (frame: number) => {
    await expect(sts).toHaveAttribute('data-sts-frame', String(frame));
    return Number(await sts.getAttribute('data-peak-hz'));
  };
  // The blocks are the bursts exactly: [8000, 24000) and [40000, 56000).
  await app.keyboard.press('F3');
  expect(Math.abs((await peakAt(8000)) - 300)).toBeLessThan(30);
  await shot(app, 'sts-300');
  await app.keyboard.press('F3');
  expect(Math.abs((await peakAt(40000)) - 1200)).toBeLessThan(30);
  expect(await selection(app)).toEqual([40000, 56000]);
  await redrawn(app, 'narrowSpectrogram');
  await shot(app, 'sts-1200');
  await app.keyboard.press('F2');
  expect(Math.abs((await peakAt(8000)) - 300)).toBeLessThan(30);
  // The window closes with its key and with its button.
  await app.keyboard.press('F7');
  await expect(sts).toBeHidden();
  await app.keyboard.press('F7');
  await sts.getByRole('button', { name: '閉じる' }).click();
  await expect(sts).toBeHidden();
});
