// Correcting F0: a rectangle drawn with the "F0 修正" tool recomputes the frames of its time range
// within its frequency range and leaves every other frame as it was; the voicing type of the
// selected block is set from the panel's menu. Both are read back from F0 files the program
// writes before and after.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from './fixtures';
import { openFile, recordCalls, redrawn, selection, shot, showMode, sungVowel } from './analysisSupport';

interface Frame {
  hz: number;
  type: number;
}

function readF0(path: string): Frame[] {
  return readFileSync(path, 'utf8')
    .trim()
    .split('\r\n')
    .map((line) => {
      const [, hz, type] = line.split('\t');
      return { hz: Number(hz), type: Number(type) };
    });
}

const roundHalfAway = (v: number) => (v < 0 ? -Math.round(-v) : Math.round(v));

test('an F0 rectangle recomputes only its range, and a block takes a voicing type', async ({ app, kelmiro }) => {
  test.setTimeout(180_000);
  const path = sungVowel(kelmiro.home);
  await openFile(app, 'vowel.wav');
  await showMode(app, 'F12', 'fzero');
  await redrawn(app, 'fzero');
  const setting = await kelmiro.call<{ shiftMSec: number; dispMinHz: number; dispMaxHz: number }>('GetFZeroSettingFromFile');
  const exportF0 = async (name: string) => {
    const file = join(kelmiro.home, name);
    await kelmiro.call('ExportFZeroFile', path, file, setting, -1);
    return readF0(file);
  };
  const before = await exportF0('before.txt');
  expect(before.filter((f) => f.type === 1).length).toBeGreaterThan(50);

  const calls = recordCalls(app);
  await app.getByRole('button', { name: 'F0 修正' }).click();
  const area = app.locator('[data-plot-area]');
  const box = (await area.boundingBox())!;
  const y = (hz: number) => box.y + (1 - (hz - setting.dispMinHz) / (setting.dispMaxHz - setting.dispMinHz)) * box.height;
  // Over the middle of the vowel, at twice to three times its pitch.
  await app.mouse.move(box.x + 300, y(500));
  await app.mouse.down();
  await app.mouse.move(box.x + 500, y(400), { steps: 5 });
  await app.mouse.move(box.x + 600, y(300), { steps: 5 });
  await shot(app, 'fzero-rectangle');
  await app.mouse.up();
  await expect.poll(() => calls.map((c) => c.name)).toContain('UpdateFzeroFrq');
  await redrawn(app, 'fzero');
  await shot(app, 'fzero-recomputed');

  const [, startSec, endSec, used] = calls.find((c) => c.name === 'UpdateFzeroFrq')!.args as [string, number, number, { anaMinHz: number; anaMaxHz: number }];
  expect(used.anaMinHz).toBeGreaterThanOrEqual(295);
  expect(used.anaMaxHz).toBeLessThanOrEqual(505);
  // The frames the range reaches: from two shifts after its start to one after its end.
  const fs = 22050;
  const r = roundHalfAway((setting.shiftMSec / 1000) * fs);
  const first = Math.floor(roundHalfAway(startSec * fs) / r) + 2;
  const last = Math.floor(roundHalfAway(endSec * fs) / r) + 1;
  const after = await exportF0('after.txt');
  expect(after).toHaveLength(before.length);
  let changed = 0;
  after.forEach((frame, key) => {
    if (key < first || key > last) {
      expect(frame, `frame ${key} outside the rectangle`).toEqual(before[key]);
    } else if (before[key]!.type !== -1) {
      // Every frame searched again lies in the rectangle's range.
      expect(frame.hz).toBeGreaterThanOrEqual(used.anaMinHz - 1);
      expect(frame.hz).toBeLessThanOrEqual(used.anaMaxHz + 1);
      if (frame.hz !== before[key]!.hz) changed++;
    }
  });
  expect(changed).toBeGreaterThan(10);

  // The block search selects the vowel; the menu sets its frames' type.
  await app.getByRole('button', { name: 'F0 修正' }).click();
  await app.keyboard.press('F3');
  await expect.poll(async () => (await selection(app))[1]).toBeGreaterThan(0);
  await app.getByRole('button', { name: '種類を設定 ▾' }).click();
  await app.getByRole('menuitem', { name: '単一バンド' }).click();
  await expect.poll(() => calls.map((c) => c.name)).toContain('UpdateFZeroUVType');
  await redrawn(app, 'fzero');
  await shot(app, 'fzero-voicing');
  const typed = await exportF0('typed.txt');
  const [start, end] = await selection(app);
  const reached = (key: number) => key >= Math.floor(start / r) + 2 && key <= Math.floor(end / r) + 1;
  expect(typed.filter((f, key) => reached(key) && f.type === 3).length).toBeGreaterThan(50);
  expect(typed.filter((f, key) => reached(key) && f.type !== 3 && f.type !== -1)).toEqual([]);
  // The frequencies stay.
  typed.forEach((f, key) => expect(f.hz).toBe(after[key]!.hz));
});
