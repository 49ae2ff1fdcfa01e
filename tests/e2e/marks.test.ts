// Marks as a labeller meets them: added with F9, moved by dragging, labelled in place, paired,
// saved as XK3 and read back with the audio; text labels and XK2 files opened; the unsaved-marks
// question on closing; extraction by marks in every mode; zero-cross moves.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { artifactsDir, makeWav } from './harness';

const RATE = 16000;
const shot = (app: Page, state: string) => app.screenshot({ path: join(artifactsDir, `marks-${state}.png`) });

async function openAudio(app: Page, name: string) {
  await app.getByRole('button', { name: '音源ファイルを開く' }).first().click();
  const dialog = app.getByRole('dialog');
  await dialog.getByRole('option', { name: new RegExp(name.replace('.', '\\.')) }).dblclick();
  await expect(dialog).toBeHidden();
  await expect(app.getByRole('tab', { name })).toHaveAttribute('aria-selected', 'true');
  // The mark keys work once the analysis menu has arrived.
  await expect(app.getByRole('menuitem', { name: 'マーク', exact: true })).toBeVisible();
}

// The frames of the manager's rows, in the order shown.
async function rowFrames(app: Page): Promise<number[]> {
  const cells = app.locator('[data-mark-manager] .spacer .row .frame');
  return (await cells.allTextContents()).map(Number);
}

const manager = (app: Page) => app.locator('[data-mark-manager]');
const row = (app: Page, frame: number) =>
  manager(app).locator('.spacer .row').filter({ has: app.locator('.frame', { hasText: new RegExp(`^${frame}$`) }) });

// Where a frame is on screen over the left channel.
async function frameX(app: Page, frame: number): Promise<{ x: number; y: number }> {
  const view = app.locator('section.file-view');
  const [scroll, width, frames] = await Promise.all(
    ['data-scroll-px', 'data-virtual-width', 'data-frames'].map(async (name) => Number(await view.getAttribute(name))),
  );
  const box = (await app.locator('[data-marks="left"]').boundingBox())!;
  return { x: box.x + (frame / frames!) * width! - scroll!, y: box.y + box.height / 2 };
}

async function dragMark(app: Page, from: number, to: number) {
  const start = await frameX(app, from);
  const end = await frameX(app, to);
  await app.mouse.move(start.x + 0.5, start.y);
  await app.mouse.down();
  await app.mouse.move(end.x + 0.5, end.y, { steps: 8 });
  await app.mouse.up();
}

test('marks are added, moved, labelled and paired, saved as XK3 and read back with the audio', async ({ app, kelmiro }) => {
  const frames = 2 * RATE;
  makeWav(join(kelmiro.home, 'tone.wav'), { seconds: 2, rate: RATE, channels: 1, effects: ['sine', '200', 'vol', '0.5'] });
  await openAudio(app, 'tone.wav');

  // F9 adds a mark at the cursor (frame 0); a new untitled list opens the manager.
  await app.keyboard.press('F9');
  await expect(manager(app)).toBeVisible();
  await expect(manager(app).locator('h2')).toContainText('無題');
  await expect.poll(() => rowFrames(app)).toEqual([0]);

  // Dragged away, the cursor's place is free for the next one.
  await dragMark(app, 0, 1500);
  await expect.poll(async () => (await rowFrames(app))[0]).toBeGreaterThan(1400);
  const first = (await rowFrames(app))[0]!;
  await app.keyboard.press('F9');
  await dragMark(app, 0, 3000);
  await app.keyboard.press('F9');
  await dragMark(app, 0, 4500);
  await expect.poll(async () => (await rowFrames(app)).length).toBe(3);
  const [, second, third] = await rowFrames(app);

  // A double click on a mark edits its label in place.
  for (const [frame, label] of [
    [first, 'あ'],
    [second, 'い'],
    [third, 'う'],
  ] as const) {
    const at = await frameX(app, frame!);
    await app.mouse.dblclick(at.x + 0.5, at.y);
    const editor = app.getByRole('textbox', { name: 'マークのラベル' });
    await expect(editor).toBeFocused();
    await editor.fill(label);
    await app.keyboard.press('Enter');
    await expect(row(app, frame!).locator('.label')).toHaveText(label);
  }
  await shot(app, 'labelled');

  // Click and Shift+click select two marks; pairing makes one range of them.
  const a = await frameX(app, first);
  const b = await frameX(app, second!);
  await app.mouse.click(a.x + 0.5, a.y);
  await app.keyboard.down('Shift');
  await app.mouse.click(b.x + 0.5, b.y);
  await app.keyboard.up('Shift');
  await expect(manager(app).locator('.row.selected')).toHaveCount(2);
  await manager(app).getByRole('button', { name: 'ペアリング', exact: true }).click();
  await expect.poll(() => rowFrames(app)).toEqual([first, third]);
  await expect(row(app, first).locator('.length')).toHaveText(String(second! - first));
  await shot(app, 'paired');

  // Saving an untitled list asks for a path: the audio's folder and name, ".xk3".
  await manager(app).getByRole('button', { name: '保存' }).click();
  const dialog = app.getByRole('dialog');
  await expect(dialog.getByRole('heading')).toHaveText('マークファイルに名前をつけて保存する');
  await expect(dialog.getByLabel('ファイル名')).toHaveValue('tone');
  await expect(dialog.getByLabel('ファイル名')).toBeFocused();
  await app.keyboard.press('Enter');
  await expect(manager(app).locator('h2')).toContainText('tone.xk3');
  await expect(manager(app).locator('.unsaved')).toHaveCount(0);
  expect(existsSync(join(kelmiro.home, 'tone.xk3'))).toBe(true);

  // Closed and opened again, the audio brings its marks back.
  await app.keyboard.press('Control+w');
  await expect(app.getByRole('tab')).toHaveCount(0);
  await openAudio(app, 'tone.wav');
  await expect(manager(app)).toBeVisible();
  await expect.poll(() => rowFrames(app)).toEqual([first, third]);
  await expect(row(app, first).locator('.label')).toHaveText('あ');
  await expect(row(app, first).locator('.length')).toHaveText(String(second! - first));
  await expect(row(app, third!).locator('.label')).toHaveText('う');
  await shot(app, 'reopened');
});

// Opens a mark file through the manager's button and the open dialog, choosing its filter.
async function openMarkFile(app: Page, name: string, filter: string) {
  await app.keyboard.press('Alt+o');
  const dialog = app.getByRole('dialog');
  await expect(dialog.getByRole('heading')).toHaveText('マークファイルを開く');
  await dialog.getByLabel('ファイルの種類').selectOption({ label: filter });
  await dialog.getByRole('option', { name: new RegExp(name.replace('.', '\\.')) }).dblclick();
  await expect(dialog).toBeHidden();
}

test('a text label file and an XK2 file are opened as mark files', async ({ app, kelmiro }) => {
  makeWav(join(kelmiro.home, 'voice.wav'), { seconds: 1, rate: RATE, channels: 1, effects: ['sine', '300'] });
  // Tab-separated: unused, frame, label, group label; CR LF or LF line ends.
  writeFileSync(join(kelmiro.home, 'voice.txt'), '\t800\tさ\tColor2\r\nx\t2400\tし\tColor3\n');
  // XK2 for mono 16-bit 16 kHz audio: one group "G" (colour 2), one locked left-channel mark "A" at 500.
  const xk2 = Buffer.from([
    ...Buffer.from('XMRK'), 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0x80, 0x3e, 0, 0, 0x10, 0,
    2, 0, 0, 0, 1, 1, 0x47,
    0xff, 0xff, 1, 0, 0xf4, 1, 0, 0, 0, 0, 0, 0, 1, 0x41,
  ]);
  writeFileSync(join(kelmiro.home, 'voice.xk2'), xk2);
  await openAudio(app, 'voice.wav');
  // No sibling XK3: no marks, no manager.
  await expect(manager(app)).toHaveCount(0);

  await openMarkFile(app, 'voice.txt', 'テキスト (*.mrk;*.lbl;*.txt;*)');
  await expect(manager(app)).toBeVisible();
  await expect.poll(() => rowFrames(app)).toEqual([800, 2400]);
  await expect(row(app, 800).locator('.label')).toHaveText('さ');
  await expect(row(app, 800).getByLabel('グループ')).toHaveValue('1');
  await expect(row(app, 2400).getByLabel('グループ')).toHaveValue('2');
  await shot(app, 'text-labels');

  // Saving writes XK3, so it goes to a new name and the label file keeps its text.
  const labels = readFileSync(join(kelmiro.home, 'voice.txt'));
  await app.keyboard.press('Alt+s');
  const save = app.getByRole('dialog');
  await expect(save.getByRole('heading')).toHaveText('マークファイルに名前をつけて保存する');
  await expect(save.getByLabel('ファイル名')).toHaveValue('voice');
  await app.keyboard.press('Enter');
  await expect(manager(app).locator('h2')).toContainText('voice.xk3');
  expect(readFileSync(join(kelmiro.home, 'voice.txt')).equals(labels)).toBe(true);
  expect(existsSync(join(kelmiro.home, 'voice.xk3'))).toBe(true);

  await openMarkFile(app, 'voice.xk2', 'XK2 (*.xk2)');
  await expect.poll(() => rowFrames(app)).toEqual([500]);
  await expect(row(app, 500).locator('.label')).toHaveText('LA');
  await expect(row(app, 500).getByLabel('ロック')).toBeChecked();
  await expect(manager(app).locator('.chip')).toHaveText(['G']);
  await expect(manager(app).locator('h2')).toContainText('voice.xk2');
  await shot(app, 'xk2');
});

test('the manager finds labels, edits a label, a place and a lock, hides a group, and deletes after asking', async ({ app, kelmiro }) => {
  makeWav(join(kelmiro.home, 'list.wav'), { seconds: 1, rate: RATE, channels: 1, effects: ['sine', '300'] });
  writeFileSync(join(kelmiro.home, 'list.txt'), 'x\t800\tさ\tColor2\nx\t1600\tし\tColor3\nx\t2000\tす\tColor2\n');
  await openAudio(app, 'list.wav');
  await openMarkFile(app, 'list.txt', 'テキスト (*.mrk;*.lbl;*.txt;*)');
  const layer = app.locator('[data-marks="left"]');
  await expect(layer).toHaveAttribute('data-drawn', '3');

  // "ラベルを検索" (Ctrl+F) brings the hidden manager back with its search; Enter takes the first
  // mark found.
  await manager(app).getByRole('button', { name: 'マーク一覧を隠す' }).click();
  await expect(manager(app)).toHaveCount(0);
  await app.keyboard.press('Control+f');
  const search = manager(app).getByRole('searchbox', { name: 'ラベルを検索' });
  await expect(search).toBeFocused();
  await search.fill('し');
  await expect.poll(() => rowFrames(app)).toEqual([1600]);
  await app.keyboard.press('Enter');
  await expect(row(app, 1600)).toHaveAttribute('aria-selected', 'true');
  await search.fill('');

  // Enter in the list edits the selected mark's label.
  await row(app, 800).locator('.time').click();
  await app.keyboard.press('Enter');
  const editor = manager(app).getByRole('textbox', { name: 'マークのラベル' });
  await expect(editor).toBeFocused();
  await editor.fill('さあ');
  await app.keyboard.press('Enter');
  await expect(row(app, 800).locator('.label')).toHaveText('さあ');

  // The property dialog refuses a place another mark holds, then moves and locks.
  await row(app, 2000).locator('.time').click();
  await manager(app).getByRole('button', { name: 'プロパティ…' }).click();
  const dialog = app.getByRole('dialog');
  await expect(dialog.getByRole('heading')).toHaveText('マークのプロパティ');
  await expect(dialog.getByLabel('ラベル')).toHaveValue('す');
  await dialog.getByLabel('位置 (フレーム)').fill('800');
  await expect(dialog).toContainText('この位置には同じチャンネルのマークがあります');
  await expect(dialog.getByRole('button', { name: 'OK' })).toBeDisabled();
  await dialog.getByLabel('位置 (フレーム)').fill('2100');
  await dialog.getByLabel('ロック').check();
  await shot(app, 'property');
  await dialog.getByRole('button', { name: 'OK' }).click();
  await expect.poll(() => rowFrames(app)).toEqual([800, 1600, 2100]);
  await expect(row(app, 2100).getByLabel('ロック')).toBeChecked();

  // Hidden groups are not drawn.
  await manager(app).getByRole('button', { name: '設定…' }).click();
  await expect(dialog.getByRole('heading')).toHaveText('カラー別表示設定');
  await dialog.getByLabel('Color2 を表示').uncheck();
  await dialog.getByRole('button', { name: 'OK' }).click();
  await expect(layer).toHaveAttribute('data-drawn', '1');
  await shot(app, 'group-hidden');

  // Delete in the list deletes the selected mark after the question.
  await row(app, 1600).locator('.time').click();
  await app.keyboard.press('Delete');
  const question = app.getByRole('alertdialog');
  await expect(question).toContainText('マーク「し」 を削除しますか？');
  await question.getByRole('button', { name: 'はい' }).click();
  await expect.poll(() => rowFrames(app)).toEqual([800, 2100]);
});

test('closing a file with unsaved marks asks first; "キャンセル" keeps it, "保存しない" closes it', async ({ app, kelmiro }) => {
  makeWav(join(kelmiro.home, 'a.wav'), { seconds: 1, rate: RATE, channels: 1, effects: ['sine', '300'] });
  await openAudio(app, 'a.wav');
  await app.keyboard.press('F9');
  await expect.poll(() => rowFrames(app)).toEqual([0]);
  for (const answer of ['キャンセル', '保存しない']) {
    await app.keyboard.press('Control+w');
    const dialog = app.getByRole('dialog');
    await expect(dialog.getByRole('heading')).toHaveText('警告');
    await expect(dialog).toContainText('マークファイル 無題 の変更を保存しますか？');
    if (answer === 'キャンセル') await shot(app, 'unsaved-question');
    await dialog.getByRole('button', { name: answer }).click();
    await expect(dialog).toBeHidden();
  }
  await expect(app.getByRole('tab')).toHaveCount(0);
});

// The frame count of a WAV file, as sox reads it.
const soxFrames = (path: string) => Number(execFileSync('soxi', ['-s', path]).toString().trim());

test('extraction by marks writes the pieces of each mode, and asks before writing over a file', async ({ app, kelmiro }) => {
  const out = join(kelmiro.home, 'out');
  execFileSync('mkdir', [out]);
  makeWav(join(kelmiro.home, 'long.wav'), { seconds: 3, rate: RATE, channels: 1, effects: ['sine', '300'] });
  writeFileSync(join(kelmiro.home, 'long.txt'), 'x\t8000\ta\tColor1\nx\t16000\tb\tColor1\nx\t24000\tc\tColor1\nx\t40000\td\tColor1\n');
  await openAudio(app, 'long.wav');
  await openMarkFile(app, 'long.txt', 'テキスト (*.mrk;*.lbl;*.txt;*)');
  await expect.poll(() => rowFrames(app)).toEqual([8000, 16000, 24000, 40000]);

  // a and b paired into one range for the third mode.
  await row(app, 8000).locator('.time').click();
  await app.keyboard.down('Shift');
  await row(app, 16000).locator('.time').click();
  await app.keyboard.up('Shift');
  await manager(app).getByRole('button', { name: 'ペアリング', exact: true }).click();
  await expect.poll(() => rowFrames(app)).toEqual([8000, 24000, 40000]);

  const extract = async (mode: string, margin: string, prefix: string, pickFolder: boolean) => {
    await app.keyboard.press('Control+k');
    const dialog = app.getByRole('dialog');
    await expect(dialog.getByRole('heading')).toHaveText('波形切り出し');
    await dialog.getByLabel(mode).check();
    if (margin !== '') await dialog.getByLabel('マージン (ミリ秒)').fill(margin);
    await dialog.getByRole('button', { name: '次へ' }).click();
    await expect(dialog.getByLabel('ファイル名')).toHaveValue('long');
    await dialog.getByLabel('ファイル名').fill(prefix);
    await expect(dialog.getByLabel('形式')).toHaveText('WAVEファイル');
    if (pickFolder) {
      await dialog.getByRole('button', { name: '選択' }).click();
      const folders = app.getByRole('dialog');
      await expect(folders.getByRole('heading')).toHaveText('保存先フォルダを選択する');
      await folders.getByRole('option', { name: /out/ }).click();
      await folders.getByRole('button', { name: '選択' }).click();
      await expect(app.getByRole('heading', { name: '波形切り出し' })).toBeVisible();
      await expect(dialog.getByLabel('保存先フォルダ')).toHaveValue(out);
    } else {
      await dialog.getByLabel('保存先フォルダ').fill(out);
    }
    await dialog.getByRole('button', { name: '次へ' }).click();
    await expect(dialog.getByRole('listitem').filter({ hasText: '確認' })).toHaveAttribute('aria-current', 'step');
    return dialog;
  };

  let dialog = await extract('マークを境にすべて切り出し', '10', 'b', true);
  await expect(dialog.locator('tbody tr')).toHaveCount(3);
  await shot(app, 'extract-confirm');
  await dialog.getByRole('button', { name: '実行' }).click();
  await expect(dialog).toBeHidden();
  // 10 ms is 160 frames: every cut lies that much before its mark, the last piece runs to the end.
  await expect.poll(() => existsSync(join(out, 'b_3.wav'))).toBe(true);
  expect([1, 2, 3].map((k) => soxFrames(join(out, `b_${k}.wav`)))).toEqual([16000, 16000, 8160]);

  dialog = await extract('隣り合うマークの間を切り出し', '0', 'n', false);
  await dialog.getByRole('button', { name: '実行' }).click();
  await expect.poll(() => existsSync(join(out, 'n_3.wav'))).toBe(true);
  expect([soxFrames(join(out, 'n_1.wav')), soxFrames(join(out, 'n_3.wav'))]).toEqual([16000, 8000]);
  expect(existsSync(join(out, 'n_2.wav'))).toBe(false);

  dialog = await extract('ペアリングされたマーク範囲を切り出し', '', 'r', false);
  await dialog.getByRole('button', { name: '実行' }).click();
  await expect.poll(() => existsSync(join(out, 'r_1.wav'))).toBe(true);
  expect(soxFrames(join(out, 'r_1.wav'))).toBe(8000);

  // The same names again: the existing pieces are named and nothing is written on "いいえ".
  const before = readFileSync(join(out, 'b_1.wav'));
  dialog = await extract('マークを境にすべて切り出し', '0', 'b', false);
  await expect(dialog.locator('tbody tr .warn', { hasText: '上書き' })).toHaveCount(3);
  await dialog.getByRole('button', { name: '実行' }).click();
  const question = app.getByRole('alertdialog');
  await expect(question).toContainText('次のファイルはすでに存在しています。');
  await expect(question).toContainText('b_1.wav');
  await shot(app, 'extract-overwrite');
  await question.getByRole('button', { name: 'いいえ' }).click();
  await expect(question).toBeHidden();
  expect(readFileSync(join(out, 'b_1.wav')).equals(before)).toBe(true);
});

// The 16-bit samples of a mono WAV file.
function samplesOf(path: string): Int16Array {
  const bytes = readFileSync(path);
  let at = 12;
  while (bytes.toString('latin1', at, at + 4) !== 'data') at += 8 + bytes.readUInt32LE(at + 4);
  const data = bytes.subarray(at + 8, at + 8 + bytes.readUInt32LE(at + 4));
  return new Int16Array(data.buffer.slice(data.byteOffset, data.byteOffset + data.length));
}

test('zero-cross moves a selected mark onto a sign change, forward and back', async ({ app, kelmiro }) => {
  const path = makeWav(join(kelmiro.home, 'z.wav'), { seconds: 1, rate: RATE, channels: 1, effects: ['sine', '210', 'vol', '0.5'] });
  const samples = samplesOf(path);
  const atSignChange = (f: number) =>
    (samples[f]! > 0) !== (samples[f + 1]! > 0) || (samples[f - 1]! > 0) !== (samples[f]! > 0);
  await openAudio(app, 'z.wav');
  await app.keyboard.press('F9');
  await dragMark(app, 0, 1000);
  await expect.poll(async () => (await rowFrames(app))[0]).toBeGreaterThan(900);
  const start = (await rowFrames(app))[0]!;
  expect(atSignChange(start)).toBe(false);

  await app.keyboard.press('Control+r');
  await expect.poll(async () => (await rowFrames(app))[0]).not.toBe(start);
  const forward = (await rowFrames(app))[0]!;
  expect(forward).toBeGreaterThan(start);
  expect(forward - start).toBeLessThan(RATE / 210);
  expect(atSignChange(forward)).toBe(true);
  await shot(app, 'zero-cross');

  await app.keyboard.press('Control+e');
  await expect.poll(async () => (await rowFrames(app))[0]).not.toBe(forward);
  const back = (await rowFrames(app))[0]!;
  expect(back).toBeLessThan(forward);
  expect(atSignChange(back)).toBe(true);
});
