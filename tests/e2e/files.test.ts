// Files in the page: the home screen with the recent files, opening, new files, saving with its
// questions, the sampling-rate conversion, and quitting with unsaved files.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { artifactsDir, makeWav, startKelmiro } from './harness';
import type { Kelmiro } from './harness';

const shot = (app: Page, state: string) => app.screenshot({ path: `${artifactsDir}/files-${state}.png` });
const tab = (app: Page, name: string | RegExp) => app.getByRole('tab', { name });
// A painted waveform strip (not the spectrogram below it).
const painted = (app: Page) =>
  app.locator('[data-channel][data-painted="yes"], [data-channel] [data-painted="yes"]').first();
// The keys of saving and closing belong to the analysis menu, which the program installs just
// after a file opens: wait for it before pressing them.
const analysisMenu = (app: Page) =>
  expect(app.getByRole('menubar').getByRole('menuitem', { name: '編集', exact: true })).toBeVisible();
const two = (n: number) => String(n).padStart(2, '0');
const shown = (ms: number) => {
  const d = new Date(ms);
  return `${d.getFullYear()}/${two(d.getMonth() + 1)}/${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}`;
};
const sine = (path: string, rate = 16000) => makeWav(path, { seconds: 1, rate, channels: 1, effects: ['sine', '440'] });

// Opens a file of the home folder through the open dialog.
async function openThroughDialog(app: Page, name: string): Promise<void> {
  const dialog = app.getByRole('dialog');
  await expect(dialog.getByRole('heading')).toHaveText('音源ファイルを開く');
  await dialog.getByRole('option', { name: new RegExp(name) }).dblclick();
  await expect(tab(app, name)).toBeVisible();
  await analysisMenu(app);
}

// A folder of the test's own for files made before the program starts.
const folders: string[] = [];
function newFolder(): string {
  const folder = mkdtempSync(join(tmpdir(), 'kelmiro-files-'));
  folders.push(folder);
  return folder;
}
test.afterAll(() => folders.forEach((folder) => rmSync(folder, { recursive: true, force: true })));

// Runs the program with files to open at start; `before` runs before the page loads.
async function withProgram(
  page: Page,
  startupFiles: string[],
  body: (kelmiro: Kelmiro) => Promise<void>,
  before?: (kelmiro: Kelmiro) => Promise<void>,
) {
  const kelmiro = await startKelmiro(startupFiles);
  try {
    await before?.(kelmiro);
    await page.goto(kelmiro.launchUrl);
    await expect(page.locator('html[data-started="true"]')).toBeAttached();
    await body(kelmiro);
  } finally {
    await kelmiro.stop();
  }
}

test('the home screen lists the recent files newest first; × forgets one and a click opens one, saying so meanwhile', async ({ page }) => {
  const older = Date.parse('2024-05-01T09:05:00');
  const newer = Date.parse('2024-06-02T18:30:00');
  // A file of an earlier run, and one that is gone since.
  const folder = newFolder();
  const a = sine(join(folder, 'a.wav'));
  const gone = join(folder, 'gone.wav');
  await withProgram(
    page,
    [],
    async (kelmiro) => {
      const rows = page.getByRole('table').getByRole('row');
      await expect(page.getByRole('heading', { name: '最近使ったファイル' })).toBeVisible();
      await expect(rows).toHaveCount(3);
      await expect(rows.nth(1)).toContainText('a.wav');
      await expect(rows.nth(1)).toContainText(shown(newer));
      await expect(rows.nth(2)).toContainText('gone.wav');
      await expect(rows.nth(2)).toContainText(shown(older));
      await shot(page, 'home');

      await page.getByRole('menubar').getByRole('menuitem', { name: 'Norvane Kelmiro 9', exact: true }).click();
      await page.getByRole('menuitem', { name: 'Norvane Kelmiro 9 について' }).click();
      const about = page.getByRole('dialog', { name: 'Norvane Kelmiro 9 について' });
      await expect(about).toContainText('バージョン 9.2.0');
      await shot(page, 'about');
      await page.keyboard.press('Escape');
      await expect(about).toHaveCount(0);

      await page.getByRole('button', { name: 'gone.wav を一覧から削除' }).click();
      await expect(rows).toHaveCount(2);
      await expect.poll(() => kelmiro.call('GetAudioUsageDatesFromFile')).toEqual({ [a]: newer });

      // While the back end reads the file (held back here) the window says what it is doing;
      // the file has no sibling mark file: it opens with no message.
      let release = () => {};
      const released = new Promise<void>((resolve) => (release = resolve));
      await page.route('**/call/AddAnalysis', async (route) => {
        await released;
        await route.continue();
      });
      await page.getByTitle(a, { exact: true }).click();
      await expect(page.getByRole('alertdialog', { name: 'a.wav を開いています' })).toBeVisible();
      await shot(page, 'busy');
      release();
      await expect(tab(page, 'a.wav')).toBeVisible();
      await expect(painted(page)).toBeAttached();
      await expect(page.getByRole('alertdialog')).toHaveCount(0);
      await shot(page, 'opened-without-marks');
    },
    async (kelmiro) => {
      await kelmiro.call('SaveAudioUsageDatesToFile', { [a]: newer, [gone]: older });
    },
  );
});

test('a new file asks for a path on its first save; saved as another name it reopens alike', async ({ app, kelmiro }) => {
  await app.getByRole('button', { name: '音源ファイルを新規作成' }).click();
  const dialog = app.getByRole('dialog', { name: '新規音源ファイル' });
  await expect(dialog.getByLabel('サンプルビット')).toHaveValue('16');
  await expect(dialog.getByLabel('サンプリングレート')).toHaveValue('11025');
  await expect(dialog.getByLabel('ステレオ')).toBeChecked();
  await shot(app, 'new-file-dialog');
  await dialog.getByLabel('サンプリングレート').selectOption('8000');
  await dialog.getByLabel('モノラル').check();
  await app.keyboard.press('Enter');
  const untitled = tab(app, /^無題/);
  await expect(untitled).toBeVisible();
  await analysisMenu(app);
  const key = (await untitled.getAttribute('title'))!;
  // Half a second of tone at half of full scale (84 dB of the 90.3 dB full scale), put in by a script.
  await kelmiro.call('GenerateSignal', key, 0, 0, 500, 84, 440, 'sin', -1);

  await app.keyboard.press('Control+KeyS');
  const save = app.getByRole('dialog', { name: '名前をつけて保存する' });
  await expect(save.getByLabel('ファイル名')).toHaveValue(key);
  await shot(app, 'untitled-save-asks-path');
  await save.getByLabel('ファイル名').fill('tone');
  await app.keyboard.press('Enter');
  const tone = join(kelmiro.home, 'tone.wav');
  await expect(tab(app, 'tone.wav')).toBeVisible();
  expect(execFileSync('soxi', ['-s', tone]).toString().trim()).toBe('4000');
  expect(execFileSync('soxi', ['-r', tone]).toString().trim()).toBe('8000');

  // Closed, it is first among the recent files, and opens from there.
  await app.keyboard.press('Control+KeyW');
  await expect(tab(app, 'tone.wav')).toHaveCount(0);
  await app.getByTitle(tone, { exact: true }).click();
  await expect(tab(app, 'tone.wav')).toBeVisible();
  await analysisMenu(app);
  await app.keyboard.press('Control+Shift+KeyS');
  await save.getByLabel('ファイル名').fill('tone-copy');
  await app.keyboard.press('Enter');
  await expect(tab(app, 'tone-copy.wav')).toBeVisible();
  expect(readFileSync(join(kelmiro.home, 'tone-copy.wav'))).toEqual(readFileSync(tone));
  expect(await kelmiro.call('GetNumOfFrames', join(kelmiro.home, 'tone-copy.wav'))).toBe(4000);
  await expect(painted(app)).toBeAttached();
  await shot(app, 'saved-as-and-reopened');
});

test('saving as onto the file’s own path shows "不正なファイルパスです" and writes nothing', async ({ app, kelmiro }) => {
  const path = sine(join(kelmiro.home, 'a.wav'));
  const before = readFileSync(path);
  await app.getByRole('button', { name: '音源ファイルを開く' }).click();
  await openThroughDialog(app, 'a.wav');

  await app.keyboard.press('Control+Shift+KeyS');
  const save = app.getByRole('dialog', { name: '名前をつけて保存する' });
  await expect(save.getByLabel('ファイル名')).toHaveValue('a.wav');
  await app.keyboard.press('Enter');
  const box = app.getByRole('alertdialog');
  await expect(box).toContainText('はすでに存在しています');
  await box.getByRole('button', { name: 'はい' }).click();
  await expect(box).toContainText('不正なファイルパスです');
  await expect(box.getByRole('heading')).toHaveText('エラー');
  await shot(app, 'save-as-own-path');
  await app.keyboard.press('Enter');
  await expect(box).toHaveCount(0);
  expect(readFileSync(path)).toEqual(before);
  await expect(tab(app, 'a.wav')).toBeVisible();
});

test('a converted file stays unsaved; cancelling the quit question keeps every file open', async ({ page }) => {
  const folder = newFolder();
  const [a, b] = [sine(join(folder, 'a.wav')), sine(join(folder, 'b.wav'))];
  await withProgram(page, [a, b], async (kelmiro) => {
    await expect(tab(page, 'b.wav')).toBeVisible();
    await tab(page, 'a.wav').click();
    const menubar = page.getByRole('menubar');
    await menubar.getByRole('menuitem', { name: '信号処理' }).click();
    await page.getByRole('menuitem', { name: 'サンプリングレートの変更...' }).click();
    const dialog = page.getByRole('dialog', { name: 'サンプリングレートの変更' });
    await expect(dialog.getByLabel('変更後のサンプリングレート')).toHaveValue('12000');
    await expect(dialog.getByLabel('カットオフ周波数 (%)')).toHaveValue('80');
    await expect(dialog.getByLabel('通過域リプル (dB)')).toHaveValue('0.01');
    await expect(dialog.getByLabel('阻止域減衰量 (dB)')).toHaveValue('60');
    await dialog.getByLabel('変更後のサンプリングレート').selectOption('8000');
    await shot(page, 'rate-dialog');
    await dialog.getByRole('button', { name: 'OK' }).click();
    await expect(tab(page, 'a.wav')).toHaveAttribute('title', /未保存/);
    const frames = await kelmiro.call<number>('GetNumOfFrames', a);
    // Half as many frames, less the filter's delay.
    expect(Math.abs(frames - 8000)).toBeLessThan(80);
    await expect(painted(page)).toBeAttached();
    await shot(page, 'unsaved-after-conversion');

    await page.keyboard.press('Control+KeyQ');
    const question = page.getByRole('dialog', { name: '警告' });
    await expect(question).toContainText('音源ファイル a.wav の変更を保存しますか？');
    await shot(page, 'quit-question');
    await question.getByRole('button', { name: 'キャンセル' }).click();
    await expect(question).toHaveCount(0);
    await expect(tab(page, 'a.wav')).toBeVisible();
    await expect(tab(page, 'b.wav')).toBeVisible();
    expect(await kelmiro.call('GetNumOfFrames', b)).toBe(16000);
    expect(readFileSync(kelmiro.logFile, 'utf8')).not.toContain('forced quit');

    // Asked again, "保存しない" lets the program end.
    await page.keyboard.press('Control+KeyQ');
    await question.getByRole('button', { name: '保存しない' }).click();
    await expect(kelmiro.exited).resolves.toBe(0);
    // Nothing was written.
    expect(execFileSync('soxi', ['-r', a]).toString().trim()).toBe('16000');
  });
});
