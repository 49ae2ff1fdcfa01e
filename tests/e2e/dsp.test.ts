// The signal processing menu on a real file: each dialog and each menu action changes the
// selected frames (and only those), and one undo gives back the samples sox wrote, exactly.
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { artifactsDir, makeWav } from './harness';
import type { Kelmiro } from './harness';
import type { Samples } from './samples';
import { menu, openFromHome, selectFrames, serverSamples, wavFileSamples } from './samples';

const RATE = 16000;
const FRAMES = RATE;
// The selection every case works on: [START, END).
const START = 4000;
const END = 8000;

interface Case {
  // The menu's path below "信号処理".
  items: string[];
  // Typed into the dialog's fields by label; no dialog when absent.
  fields?: Record<string, string>;
  // Frames the edit puts in the selection's place (the selection's length for in-place effects).
  inserted?: number;
  // What the new frames hold, checked per channel.
  holds?: (frames: Int16Array, original: Int16Array) => void;
}

// Stored values are whole numbers: within one of the computed ones.
function expectNear(values: (number | undefined)[], expected: number[]) {
  expected.forEach((v, i) => expect(Math.abs(values[i]! - v), `sample ${i}`).toBeLessThanOrEqual(1));
}

const inPlace = (items: string[], fields?: Record<string, string>, holds?: Case['holds']): Case => ({ items, fields, holds });

const CASES: Case[] = [
  { items: ['信号生成', 'ポーズ...'], fields: { 長さ: '25' }, inserted: 400, holds: (f) => expect(f.every((v) => v === 0)).toBe(true) },
  {
    items: ['信号生成', 'サイン波...'],
    fields: { 長さ: '50', 振幅: '80', 周波数: '1000' },
    inserted: 800,
    // 16 samples a period from 0; 80 dB is 10^4 on the 16-bit scale.
    holds: (f) => expectNear([f[0], f[4], f[12]], [0, 10000, -10000]),
  },
  {
    items: ['信号生成', 'パルス...'],
    fields: { 周波数: '1000' },
    inserted: 1600,
    holds: (f) => expect(f.filter((v) => v !== 0).length).toBe(100),
  },
  { items: ['信号生成', 'ノイズ...'], fields: { 振幅: '60' }, inserted: 1600, holds: (f) => expect(f.every((v) => Math.abs(v) <= 1000)).toBe(true) },
  { items: ['信号生成', '方形波...'], inserted: 1600, holds: (f) => expect(new Set(f)).toEqual(new Set([10000, -10000])) },
  { items: ['信号生成', '三角波...'], inserted: 1600, holds: (f) => expectNear([f[0], f[4], f[12]], [0, 10000, -10000]) },
  // Rises to full at half a period, then jumps to the negative full value.
  { items: ['信号生成', 'ノコギリ波...'], inserted: 1600, holds: (f) => expectNear([f[0], f[4], f[8]], [0, 5000, -10000]) },
  inPlace(['時間窓関数', 'フェードイン'], undefined, (f) => expect(f[0]).toBe(0)),
  inPlace(['時間窓関数', 'フェードアウト']),
  // The head ramps from silence over 100 ms (1600 frames); the middle keeps its samples.
  inPlace(['時間窓関数', 'テーパー...'], undefined, (f, o) => {
    expect(f[0]).toBe(0);
    expect(f.slice(1600, 2400)).toEqual(o.slice(1600, 2400));
  }),
  inPlace(['フィルタ', '半波整流'], undefined, (f) => expect(f.every((v) => v >= 0)).toBe(true)),
  inPlace(['フィルタ', '移動平均...'], { 窓関数: 'RECTANGULAR', 長さ: '9' }),
  inPlace(['フィルタ', 'ローパス...']),
  inPlace(['フィルタ', 'ハイパス...'], { エッジ周波数: '300', カットオフ周波数: '200' }),
  inPlace(['フィルタ', 'プリエンファシス...'], { 係数: '0.9' }),
  inPlace(['フィルタ', 'ディエンファシス...']),
  inPlace(['四則演算', '加算...'], { 加える値: '1000' }, (f, o) => expect(f[10]).toBe(o[10]! + 1000)),
  inPlace(['四則演算', '減算...'], { 引く値: '1000' }, (f, o) => expect(f[10]).toBe(o[10]! - 1000)),
  inPlace(['四則演算', '乗算...'], { 掛ける値: '0.5' }),
  inPlace(['四則演算', '除算...'], { 割る値: '4' }),
  inPlace(['リバース'], undefined, (f, o) => expect(f[0]).toBe(o[o.length - 1])),
  inPlace(['無音化'], undefined, (f) => expect(f.every((v) => v === 0)).toBe(true)),
  // The magnitudes as numbers: an Int16Array's own map would wrap |−32768| back to −32768.
  inPlace(['ノーマライズ...'], { 最大振幅: '100' }, (f) => expect(Math.max(...Array.from(f, Math.abs))).toBeGreaterThanOrEqual(32766)),
];

const nameOf = (items: string[]) => items.at(-1)!.replace('...', '');

async function undo(app: Page): Promise<void> {
  await menu(app, '編集', '元に戻す');
}

// Samples read back until they differ from `before` (the edit is under way until then).
async function changedFrom(kelmiro: Kelmiro, path: string, before: Samples): Promise<Samples> {
  let now = before;
  await expect
    .poll(async () => {
      now = await serverSamples(kelmiro, path, RATE);
      return now.channels.some((c, i) => !equal(c, before.channels[i]!));
    })
    .toBe(true);
  return now;
}

function equal(a: Int16Array, b: Int16Array): boolean {
  return a.length === b.length && a.every((v, i) => v === b[i]);
}

test('each signal processing dialog and action changes the selection, and one undo restores it exactly', async ({ app, kelmiro }) => {
  test.setTimeout(600_000);
  // A sine on the left and noise on the right, at half of full scale.
  const path = makeWav(join(kelmiro.home, 'speech.wav'), {
    seconds: 1,
    rate: RATE,
    channels: 2,
    effects: ['sine', '440', 'whitenoise', 'vol', '0.5'],
  });
  const original = wavFileSamples(path);
  await openFromHome(app, 'speech.wav');
  expect(await serverSamples(kelmiro, path, RATE)).toEqual(original);

  for (const { items, fields, inserted = END - START, holds } of CASES) {
    const name = nameOf(items);
    await test.step(name, async () => {
      await selectFrames(app, START, END);
      await menu(app, '信号処理', ...items);
      if (fields !== undefined || items.at(-1)!.endsWith('...')) {
        const dialog = app.getByRole('dialog');
        await expect(dialog.getByRole('heading')).toHaveText(name);
        for (const [label, value] of Object.entries(fields ?? {})) {
          const field = dialog.getByLabel(label, { exact: true });
          if ((await field.evaluate((e) => e.tagName)) === 'SELECT') await field.selectOption(value);
          else await field.fill(value);
        }
        await app.screenshot({ path: join(artifactsDir, `dsp-${name}.png`) });
        await dialog.getByRole('button', { name: 'OK' }).click();
        await expect(dialog).toBeHidden();
      }

      const edited = await changedFrom(kelmiro, path, original);
      for (const [c, channel] of edited.channels.entries()) {
        const before = original.channels[c]!;
        expect(channel.length, `${name}: length`).toBe(FRAMES - (END - START) + inserted);
        // Only the selection changed: the frames before it and after it are the file's own.
        expect(equal(channel.slice(0, START), before.slice(0, START)), `${name}: head`).toBe(true);
        expect(equal(channel.slice(START + inserted), before.slice(END)), `${name}: tail`).toBe(true);
        holds?.(channel.slice(START, START + inserted), before.slice(START, END));
      }

      await undo(app);
      await expect.poll(async () => serverSamples(kelmiro, path, RATE), { message: `${name}: undo` }).toEqual(original);
    });
  }
});

test('every field is checked before the call, with the reason beside it', async ({ app, kelmiro }) => {
  const path = makeWav(join(kelmiro.home, 'tone.wav'), { seconds: 1, rate: RATE, channels: 1, effects: ['sine', '300'] });
  await openFromHome(app, 'tone.wav');
  await menu(app, '信号処理', 'フィルタ', 'ローパス...');
  const dialog = app.getByRole('dialog');
  const ok = dialog.getByRole('button', { name: 'OK' });
  // Half the sampling rate is the highest frequency.
  await dialog.getByLabel('カットオフ周波数', { exact: true }).fill('8001');
  await expect(dialog.getByRole('alert')).toHaveText('1〜8000 Hz の範囲で入力してください');
  await expect(dialog.getByLabel('カットオフ周波数', { exact: true })).toHaveAttribute('aria-invalid', 'true');
  await expect(ok).toBeDisabled();
  await dialog.getByLabel('カットオフ周波数', { exact: true }).fill('1000');
  await expect(dialog.getByRole('alert')).toHaveText('エッジ周波数と異なる値を入力してください');
  await app.screenshot({ path: join(artifactsDir, 'dsp-refused-field.png') });
  // The arrow keys step the value back into the range; Enter then applies the filter.
  await dialog.getByLabel('カットオフ周波数', { exact: true }).press('ArrowUp');
  await expect(dialog.getByLabel('カットオフ周波数', { exact: true })).toHaveValue('1001');
  await expect(dialog.getByRole('alert')).toHaveCount(0);
  await dialog.getByLabel('カットオフ周波数', { exact: true }).press('Enter');
  await expect(dialog).toBeHidden();
  // Nothing was selected: the whole file was filtered.
  const original = wavFileSamples(path);
  const filtered = await changedFrom(kelmiro, path, original);
  const [after, before] = [filtered.channels[0]!, original.channels[0]!];
  expect(equal(after.slice(0, 100), before.slice(0, 100))).toBe(false);
  expect(equal(after.slice(-100), before.slice(-100))).toBe(false);

  // Escape cancels a dialog without a call.
  await menu(app, '信号処理', 'ノーマライズ...');
  await expect(dialog.getByRole('heading')).toHaveText('ノーマライズ');
  await app.keyboard.press('Escape');
  await expect(dialog).toBeHidden();
  expect(await serverSamples(kelmiro, path, RATE)).toEqual(filtered);
});
