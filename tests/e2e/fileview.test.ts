// The file view as a user meets it: open a file, zoom, select with the mouse and the keys, cut
// and undo (the samples read back through the server equal sox's original), switch the channel
// and type a range.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { artifactsDir, makeWav } from './harness';
import { readWav } from './wav';

const RATE = 16000;
const SECONDS = 2;

async function openFile(app: Page, name: string) {
  await app.getByRole('button', { name: '音源ファイルを開く' }).first().click();
  const dialog = app.getByRole('dialog');
  await dialog.getByRole('option', { name: new RegExp(name.replace('.', '\\.')) }).dblclick();
  await expect(dialog).toBeHidden();
  await expect(app.locator('canvas[data-channel="left"]')).toHaveAttribute('data-painted', 'yes');
  // The analysis menu, whose accelerators the edits use.
  await expect(app.getByRole('menubar').getByRole('menuitem', { name: '編集' })).toBeVisible();
}

// The frames a status item shows, "(1234)".
async function statusFrames(app: Page, label: string): Promise<number> {
  const text = await app.locator(`[data-status="${label}"] .frames`).innerText();
  return Number(/\((-?\d+)\)/.exec(text)![1]);
}

async function selection(app: Page) {
  return { start: await statusFrames(app, '開始'), end: await statusFrames(app, '終了') };
}

// Opens a page dialog by its accelerator, asking again while the back end still counts the last
// dialog as open (its close is on the way).
async function openDialog(app: Page, keys: string, title: string) {
  const dialog = app.getByRole('dialog');
  await expect(async () => {
    if (!(await dialog.isVisible())) await app.keyboard.press(keys);
    await expect(dialog.getByRole('heading')).toHaveText(title, { timeout: 1000 });
  }).toPass();
  return dialog;
}

const shot = (app: Page, state: string) => app.screenshot({ path: join(artifactsDir, `fileview-${state}.png`) });

test('open, zoom, select by mouse and keys, cut and undo back to the original samples', async ({ app, kelmiro }) => {
  // Left: a rising sweep; right: a steady tone, so that every frame differs from its neighbours.
  const original = makeWav(join(kelmiro.home, 'sweep.wav'), {
    seconds: SECONDS,
    rate: RATE,
    channels: 2,
    effects: ['sine', '200-3000', 'sine', '440', 'vol', '0.7'],
  });
  await openFile(app, 'sweep.wav');
  const view = app.locator('.file-view');
  await expect(view).toHaveAttribute('data-frames', String(SECONDS * RATE));
  await shot(app, 'open');

  // Zoom: the button doubles the width; Ctrl+wheel zooms around the pointer.
  await app.getByRole('button', { name: '拡大' }).click();
  await expect(view).toHaveAttribute('data-virtual-width', '9000');
  const strip = app.locator('[data-strip="left"]');
  const box = (await strip.boundingBox())!;
  await app.mouse.move(box.x + 300, box.y + box.height / 2);
  const underPointer = await statusFrames(app, 'カーソル');
  await app.keyboard.down('Control');
  await app.mouse.wheel(0, -300);
  await app.keyboard.up('Control');
  await expect(view).toHaveAttribute('data-virtual-width', '18000');
  await app.mouse.move(box.x + 301, box.y + box.height / 2);
  await app.mouse.move(box.x + 300, box.y + box.height / 2);
  // The frame under the pointer stayed there, within a pixel of the old zoom.
  expect(Math.abs((await statusFrames(app, 'カーソル')) - underPointer)).toBeLessThanOrEqual(8);
  await expect(app.locator('canvas[data-channel="left"]')).toHaveAttribute('data-painted', 'yes');
  await shot(app, 'zoom');

  // The whole file, then a drag from 20 % to 60 % of the view selects those frames.
  await app.getByRole('button', { name: '全体', exact: true }).click();
  await expect(view).toHaveAttribute('data-virtual-width', String(Math.round(box.width)));
  const y = box.y + box.height / 2;
  await app.mouse.move(box.x + box.width * 0.2, y);
  await app.mouse.down();
  await app.mouse.move(box.x + box.width * 0.4, y, { steps: 4 });
  await app.mouse.move(box.x + box.width * 0.6, y, { steps: 4 });
  await app.mouse.up();
  const dragged = await selection(app);
  const frames = SECONDS * RATE;
  expect(Math.abs(dragged.start - frames * 0.2)).toBeLessThanOrEqual(frames / box.width);
  expect(Math.abs(dragged.end - frames * 0.6)).toBeLessThanOrEqual(frames / box.width);
  // Shift+click extends the nearer end.
  await app.keyboard.down('Shift');
  await app.mouse.click(box.x + box.width * 0.8, y);
  await app.keyboard.up('Shift');
  const extended = await selection(app);
  expect(extended.start).toBe(dragged.start);
  expect(Math.abs(extended.end - frames * 0.8)).toBeLessThanOrEqual(frames / box.width);
  await shot(app, 'select-mouse');

  // Keys: a click sets the cursor; Shift+→ five times selects 5 ms (the default step is 1 ms).
  await app.mouse.click(box.x + box.width * 0.25, y);
  const cursor = await selection(app);
  expect(cursor.end).toBe(cursor.start);
  for (let i = 0; i < 5; i++) await app.keyboard.press('Shift+ArrowRight');
  await expect.poll(() => selection(app)).toEqual({ start: cursor.start, end: cursor.start + 80 });
  await app.keyboard.press('ArrowLeft');
  await expect.poll(() => selection(app)).toEqual({ start: cursor.start - 16, end: cursor.start - 16 });
  for (let i = 0; i < 5; i++) await app.keyboard.press('Shift+ArrowRight');
  await shot(app, 'select-keys');

  // Cut (Ctrl+X): the file is 80 frames shorter, the cursor at the cut, the tab unsaved.
  const cutAt = cursor.start - 16;
  await app.keyboard.press('Control+X');
  await expect(view).toHaveAttribute('data-frames', String(frames - 80));
  expect(await selection(app)).toEqual({ start: cutAt, end: cutAt });
  await expect(app.getByRole('tab', { name: /sweep\.wav/ })).toContainText('●');
  await expect(app.locator('canvas[data-channel="left"]')).toHaveAttribute('data-painted', 'yes');
  await shot(app, 'cut');

  // Undo (Ctrl+Z): the frames come back, selected, and nothing is unsaved.
  await app.keyboard.press('Control+Z');
  await expect(view).toHaveAttribute('data-frames', String(frames));
  await expect.poll(() => selection(app)).toEqual({ start: cutAt, end: cutAt + 80 });
  await expect(app.getByRole('tab', { name: /sweep\.wav/ })).not.toContainText('●');
  await shot(app, 'undo');

  const folder = join(kelmiro.home, 'back');
  mkdirSync(folder);
  await kelmiro.call('SaveWavRange', original, folder, 'back.wav', 0, frames);
  const [before, after] = [readWav(original), readWav(join(folder, 'back.wav'))];
  expect(after.channels).toBe(2);
  expect(after.data.equals(before.data)).toBe(true);
});

test('the channel switch, and ranges typed in the dialogs', async ({ app, kelmiro }) => {
  makeWav(join(kelmiro.home, 'tone.wav'), { seconds: 4, rate: RATE, channels: 2, effects: ['sine', '300'] });
  await openFile(app, 'tone.wav');
  const view = app.locator('.file-view');

  // Ctrl+2 is "右チャンネル": the right strip stays bright, the left one is dimmed.
  await app.keyboard.press('Control+2');
  await expect(view).toHaveAttribute('data-pan', '1');
  await expect(app.getByRole('radio', { name: '右チャンネル' })).toHaveAttribute('aria-checked', 'true');
  await expect(app.locator('[data-strip="left"]')).toHaveClass(/inactive/);
  await expect(app.locator('[data-strip="right"]')).not.toHaveClass(/inactive/);
  await shot(app, 'pan-right');
  await app.getByRole('radio', { name: '両チャンネル' }).click();
  await expect(view).toHaveAttribute('data-pan', '0');

  // "指定範囲を選択..." (Shift+Ctrl+D): 0.5 … 1.25 s.
  const dialog = await openDialog(app, 'Shift+Control+D', '指定範囲を選択');
  await dialog.getByLabel('開始').fill('0.5');
  await dialog.getByLabel('終了').fill('1.25');
  await expect(dialog.getByRole('status')).toContainText('(12000 サンプル)');
  await shot(app, 'region-dialog');
  await dialog.getByLabel('終了').press('Enter');
  await expect(dialog).toBeHidden();
  await expect.poll(() => selection(app)).toEqual({ start: 8000, end: 20000 });

  // A range past the end cannot be taken.
  await openDialog(app, 'Shift+Control+D', '指定範囲を選択');
  await dialog.getByLabel('終了').fill('9');
  await expect(dialog.getByRole('button', { name: 'OK' })).toBeDisabled();
  await dialog.getByLabel('終了').press('Escape');
  await expect(dialog).toBeHidden();

  // "指定範囲を表示..." (Ctrl+D): 1 … 2 s fill the view.
  await openDialog(app, 'Control+D', '指定範囲を表示');
  await dialog.getByLabel('単位').selectOption('サンプル');
  await dialog.getByLabel('開始').fill('16000');
  await dialog.getByLabel('終了').fill('32000');
  await dialog.getByRole('button', { name: 'OK' }).click();
  // A quarter of the file fills the view, scrolled by a quarter.
  const visible = (await app.locator('[data-strip="ruler"]').boundingBox())!.width;
  await expect(view).toHaveAttribute('data-virtual-width', String(Math.round(visible * 4)));
  expect(Math.abs(Number(await view.getAttribute('data-scroll-px')) - visible)).toBeLessThanOrEqual(1);
  await shot(app, 'region-shown');
});

test('the wheel scrolls the view', async ({ app, kelmiro }) => {
  makeWav(join(kelmiro.home, 'tone.wav'), { seconds: 4, rate: RATE, channels: 1, effects: ['sine', '300'] });
  await openFile(app, 'tone.wav');
  const view = app.locator('.file-view');
  const box = (await app.locator('[data-strip="left"]').boundingBox())!;
  await app.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await app.mouse.wheel(0, 500);
  await expect.poll(async () => Number(await view.getAttribute('data-scroll-px'))).toBeGreaterThan(0);
  await expect(app.locator('canvas[data-channel="left"]')).toHaveAttribute('data-painted', 'yes');
  await shot(app, 'scrolled');
});

test('with "disableWaveformWheelScroll" the wheel leaves the view where it is', async ({ page: app, kelmiro }) => {
  makeWav(join(kelmiro.home, 'tone.wav'), { seconds: 4, rate: RATE, channels: 1, effects: ['sine', '300'] });
  // The page reads its settings when it starts.
  await kelmiro.call('SaveGeneralSettingToFile', {
    arrowKeyShiftMSec: 1,
    movePlayheadAfterPlayback: false,
    selectSameColorMarkOnly: true,
    disableWaveformWheelScroll: true,
  });
  await app.goto(kelmiro.launchUrl);
  await expect(app.locator('html[data-events="open"]')).toBeAttached();
  await openFile(app, 'tone.wav');
  const view = app.locator('.file-view');
  const box = (await app.locator('[data-strip="left"]').boundingBox())!;
  await app.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await app.mouse.wheel(0, 500);
  // Ctrl+wheel still zooms; the plain wheel before it moved nothing.
  await app.keyboard.down('Control');
  await app.mouse.wheel(0, -300);
  await app.keyboard.up('Control');
  await expect(view).toHaveAttribute('data-virtual-width', '9000');
  const scroll = Number(await view.getAttribute('data-scroll-px'));
  // Zoomed around the middle of an unscrolled view: the middle's frame stays in the middle.
  expect(Math.abs(scroll - box.width / 2)).toBeLessThanOrEqual(1);
});
