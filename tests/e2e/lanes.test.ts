// Lanes and tabs: a tab dragged to another lane, files dropped from outside onto a lane.
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import type { Locator, Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { artifactsDir, makeWav, startKelmiro } from './harness';
import type { Kelmiro } from './harness';

const shot = (app: Page, state: string) => app.screenshot({ path: `${artifactsDir}/lanes-${state}.png` });
const lane = (app: Page, index: number) => app.locator(`[data-lane="${index}"]`);
// A painted waveform strip (not the spectrogram below it).
const painted = (where: Locator) =>
  where.locator('[data-channel][data-painted="yes"], [data-channel] [data-painted="yes"]').first();
const droppedFolder = (kelmiro: Kelmiro) => join(dirname(dirname(kelmiro.logFile)), 'dropped');

let folder: string;
let kelmiro: Kelmiro;
let a: string;
let b: string;

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), 'kelmiro-lanes-'));
  const wav = (name: string, hz: string) =>
    makeWav(join(folder, name), { seconds: 1, rate: 16000, channels: 1, effects: ['sine', hz] });
  a = wav('a.wav', '440');
  b = wav('b.wav', '220');
  kelmiro = await startKelmiro([a, b]);
  await page.goto(kelmiro.launchUrl);
  await expect(page.getByRole('tab', { name: 'b.wav' })).toBeVisible();
});

test.afterEach(async () => {
  await kelmiro.stop();
  rmSync(folder, { recursive: true, force: true });
});

test('a tab dragged onto an empty lane is shown there, beside the other', async ({ page }) => {
  await expect(lane(page, 1)).toHaveCount(0);
  const title = page.getByRole('tab', { name: 'b.wav' });
  const box = (await title.boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2 + 30, box.y + box.height / 2 + 10, { steps: 3 });
  // While dragging, the empty lanes are places to drop.
  const target = lane(page, 1).getByText('ここにドロップ');
  await expect(target).toBeVisible();
  const drop = (await target.boundingBox())!;
  await page.mouse.move(drop.x + drop.width / 2, drop.y + drop.height / 2, { steps: 5 });
  await expect(lane(page, 1)).toHaveClass(/target/);
  await shot(page, 'dragging-tab');
  await page.mouse.up();

  await expect(lane(page, 1).getByRole('tab')).toHaveText(['b.wav']);
  await expect(lane(page, 0).getByRole('tab')).toHaveText(['a.wav']);
  await expect(lane(page, 2)).toHaveCount(0);
  await expect(painted(lane(page, 0))).toBeAttached();
  await expect(painted(lane(page, 1))).toBeAttached();
  await shot(page, 'two-lanes');

  // From the keyboard: Alt+Shift+↑ moves it back up, ← shows the tab before it.
  await lane(page, 1).getByRole('tab').focus();
  await page.keyboard.press('Alt+Shift+ArrowUp');
  await expect(lane(page, 0).getByRole('tab')).toHaveText(['a.wav', 'b.wav']);
  await expect(lane(page, 1)).toHaveCount(0);
  await page.getByRole('tab', { name: 'b.wav' }).focus();
  await page.keyboard.press('ArrowLeft');
  await expect(page.getByRole('tab', { name: 'a.wav' })).toBeFocused();
  await expect(page.getByRole('tab', { name: 'a.wav' })).toHaveAttribute('aria-selected', 'true');
});

// Drops files made of `files` (name and bytes) at the middle of lane `index`, as the browser
// does with files dragged in from the desktop.
async function dropFiles(app: Page, index: number, files: { name: string; bytes: number[] }[]): Promise<void> {
  await app.evaluate(async ({ index, files }) => {
    const transfer = new DataTransfer();
    for (const f of files) transfer.items.add(new File([new Uint8Array(f.bytes)], f.name));
    const fire = (type: string, target: EventTarget, x = 0, y = 0) =>
      target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer, clientX: x, clientY: y }));
    fire('dragenter', document.body);
    // The empty lanes appear as places to drop once files are dragged in.
    await new Promise(requestAnimationFrame);
    const laneBox = document.querySelector(`[data-lane="${index}"]`)!.getBoundingClientRect();
    const [x, y] = [laneBox.left + laneBox.width / 2, laneBox.top + laneBox.height / 2];
    const under = document.elementFromPoint(x, y)!;
    fire('dragover', under, x, y);
    fire('drop', under, x, y);
  }, { index, files });
}

test('a WAV file dropped on a lane is stored, opened there and said where; one that is not WAV is refused', async ({ page }) => {
  const bytes = Array.from(readFileSync(b));
  await dropFiles(page, 1, [{ name: '発話 1.wav', bytes }]);
  const stored = join(droppedFolder(kelmiro), '発話 1.wav');
  await expect(page.getByRole('status')).toContainText(`ドロップされたファイルを ${stored} に保存しました`);
  await expect(lane(page, 1).getByRole('tab')).toHaveText(['発話 1.wav']);
  await expect(painted(lane(page, 1))).toBeAttached();
  expect(readFileSync(stored)).toEqual(readFileSync(b));
  await shot(page, 'dropped-wav');

  // The same name again is stored beside it, not over it.
  await dropFiles(page, 0, [{ name: '発話 1.wav', bytes }]);
  await expect(lane(page, 0).getByRole('tab')).toHaveText(['a.wav', 'b.wav', '発話 1 (1).wav']);

  await dropFiles(page, 0, [{ name: 'fake.wav', bytes: Array.from(Buffer.from('ID3 not a wave file')) }]);
  const box = page.getByRole('alertdialog');
  await expect(box).toContainText('fake.wav は WAV ファイルではないため開けません。');
  await shot(page, 'dropped-not-wav');
  await page.keyboard.press('Enter');
  await expect(box).toHaveCount(0);
  expect(readdirSync(droppedFolder(kelmiro)).sort()).toEqual(['発話 1 (1).wav', '発話 1.wav']);
  expect(existsSync(join(droppedFolder(kelmiro), 'fake.wav'))).toBe(false);
});
