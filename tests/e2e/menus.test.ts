// The application menus in the page: accelerators and clicks reach the page as the items' events
// (a key pressed before the analysis menu has come too), the recent-files submenu opens its file,
// and quitting goes through the close gating.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { makeWav, startKelmiro } from './harness';

// Every accelerator of the analysis menu but quit: as the menu model spells it, the keys pressed,
// and the event the page must receive.
const ACCELERATORS: [string, string, string][] = [
  ['CmdOrCtrl+N', 'Control+KeyN', 'showNewAudioFileDialog'],
  ['CmdOrCtrl+O', 'Control+KeyO', 'openAudioFile'],
  ['CmdOrCtrl+Shift+O', 'Control+Shift+KeyO', 'openAudioFileBlow'],
  ['CmdOrCtrl+W', 'Control+KeyW', 'closeTab'],
  ['CmdOrCtrl+S', 'Control+KeyS', 'saveAudioFile'],
  ['CmdOrCtrl+Shift+S', 'Control+Shift+KeyS', 'saveAudioFileAsOtherFile'],
  ['Alt+N', 'Alt+KeyN', 'newMarkFile'],
  ['Alt+O', 'Alt+KeyO', 'openMarkFile'],
  ['Alt+S', 'Alt+KeyS', 'saveMarkFile'],
  ['CmdOrCtrl+P', 'Control+KeyP', 'printMode'],
  ['CmdOrCtrl+Z', 'Control+KeyZ', 'undo'],
  ['CmdOrCtrl+X', 'Control+KeyX', 'cutSamples'],
  ['CmdOrCtrl+C', 'Control+KeyC', 'copySamples'],
  ['CmdOrCtrl+V', 'Control+KeyV', 'pasteSamples'],
  ['Delete', 'Delete', 'deleteSamples'],
  ['CmdOrCtrl+A', 'Control+KeyA', 'selectAllSamples'],
  ['CmdOrCtrl+Shift+A', 'Control+Shift+KeyA', 'selectViewRegion'],
  ['CmdOrCtrl+Shift+D', 'Control+Shift+KeyD', 'showSelectedRegionDialog'],
  ['Alt+Z', 'Alt+KeyZ', 'zoomin'],
  ['Shift+Alt+Z', 'Shift+Alt+KeyZ', 'zoomout'],
  ['CmdOrCtrl+L', 'Control+KeyL', 'zoomOutToFit'],
  ['CmdOrCtrl+D', 'Control+KeyD', 'showRegionDialog'],
  ['CmdOrCtrl+1', 'Control+Digit1', 'panningLeft'],
  ['CmdOrCtrl+2', 'Control+Digit2', 'panningRight'],
  ['CmdOrCtrl+3', 'Control+Digit3', 'panningCenter'],
  ['F11', 'F11', 'analyzeNarrowSpectrogram'],
  ['Shift+F11', 'Shift+F11', 'analyzeWideSpectrogram'],
  ['F6', 'F6', 'analyzePower'],
  ['F12', 'F12', 'analyzeFzero'],
  ['F4', 'F4', 'analyzeFormant'],
  ['F7', 'F7', 'showSTSpectrumDialog'],
  ['F9', 'F9', 'addMark'],
  ['F10', 'F10', 'deleteMark'],
  ['CmdOrCtrl+F', 'Control+KeyF', 'showLabeledMarkSearchDialog'],
  ['CmdOrCtrl+,', 'Control+Comma', 'extendRegionToPreviousMark'],
  ['CmdOrCtrl+.', 'Control+Period', 'extendRegionToNextMark'],
  ['CmdOrCtrl+K', 'Control+KeyK', 'showExtractRegionDialog'],
  ['F5', 'F5', 'playOrStopAudio'],
  ['Shift+F5', 'Shift+F5', 'playFullAudio'],
  ['Alt+F5', 'Alt+F5', 'playAudioInView'],
  ['F3', 'F3', 'searchBlockForward'],
  ['F2', 'F2', 'searchBlockBackward'],
  ['CmdOrCtrl+R', 'Control+KeyR', 'goToZeroCross'],
  ['CmdOrCtrl+E', 'Control+KeyE', 'backToZeroCross'],
];

interface Seen {
  name: string;
  data: unknown;
}

declare global {
  interface Window {
    seenEvents: Seen[];
  }
}

// Records, inside the page, every event the back end sends it.
async function watchEvents(app: Page): Promise<void> {
  await app.evaluate(
    () =>
      new Promise<void>((resolve) => {
        window.seenEvents = [];
        const source = new EventSource('/events');
        source.onmessage = (message: MessageEvent<string>) => window.seenEvents.push(JSON.parse(message.data) as Seen);
        source.onopen = () => resolve();
      }),
  );
}

const seenCount = (app: Page, name: string) =>
  app.evaluate((n) => window.seenEvents.filter((e) => e.name === n).length, name);

interface MenuItem {
  id?: string;
  accelerator?: string;
  action?: { kind: string; name?: string };
  items?: MenuItem[];
}

function accelerators(items: MenuItem[]): string[] {
  return items.flatMap((item) =>
    item.items ? accelerators(item.items) : item.accelerator ? [item.accelerator] : [],
  );
}

test('every accelerator of the analysis menu reaches the page as its event', async ({ app, kelmiro }) => {
  await watchEvents(app);
  const menubar = app.getByRole('menubar');
  const showAnalysisMenu = async () => {
    await kelmiro.call('ChangeToAnalyzeMenu', []);
    await expect(menubar.getByRole('menuitem', { name: '分析', exact: true })).toBeVisible();
  };
  await showAnalysisMenu();

  // The table covers the model's accelerators exactly (quit apart).
  const model = await app.evaluate(
    () => window.seenEvents.filter((e) => e.name === 'shell:menu').at(-1)?.data as { menus: MenuItem[] },
  );
  expect(accelerators(model.menus).sort()).toEqual([...ACCELERATORS.map(([a]) => a), 'CmdOrCtrl+Q'].sort());

  for (const [, keys, event] of ACCELERATORS) {
    const before = await seenCount(app, event);
    await app.keyboard.press(keys);
    await expect.poll(() => seenCount(app, event), { message: `${keys} → ${event}` }).toBe(before + 1);
    const last = await app.evaluate((n) => window.seenEvents.filter((e) => e.name === n).at(-1), event);
    expect(last?.data, event).toBeNull();
    // Undo what the page did with the event: close its dialog, restore the menu.
    while (await app.locator('[aria-modal="true"]').count()) {
      await app.keyboard.press('Escape');
    }
    await showAnalysisMenu();
  }
});

test('the menus answer clicks, and the file-open menu has no analysis keys', async ({ app }) => {
  await watchEvents(app);
  const menubar = app.getByRole('menubar');
  await expect(menubar.getByRole('menuitem')).toHaveText(['Norvane Kelmiro 9', 'ファイル', 'ウィンドウ']);
  await menubar.getByRole('menuitem', { name: 'ファイル' }).click();
  await expect(app.getByRole('menuitem', { name: /音源ファイルを開く/ })).toContainText('Ctrl+O');
  await app.getByRole('menuitem', { name: /音源ファイルを開く/ }).click();
  await expect.poll(() => seenCount(app, 'openAudioFile')).toBe(1);
  await app.keyboard.press('Escape'); // the open dialog the page showed

  await app.keyboard.press('F11');
  await app.keyboard.press('Control+KeyO');
  await expect.poll(() => seenCount(app, 'openAudioFile')).toBe(2);
  expect(await seenCount(app, 'analyzeNarrowSpectrogram')).toBe(0);
});

test('the recent-files submenu opens its file and then lists it first', async ({ page }) => {
  const folder = mkdtempSync(join(tmpdir(), 'kelmiro-recent-'));
  const first = makeWav(join(folder, 'first.wav'), { seconds: 0.5, rate: 16000, channels: 1, effects: ['sine', '440'] });
  const older = makeWav(join(folder, 'older.wav'), { seconds: 0.5, rate: 16000, channels: 1, effects: ['sine', '220'] });
  const kelmiro = await startKelmiro([first]);
  try {
    // A list from an earlier run, saved before the page loads it.
    await kelmiro.call('SaveAudioUsageDatesToFile', { [older]: 1000 });
    await page.goto(kelmiro.launchUrl);
    const menubar = page.getByRole('menubar');
    await expect(page.getByRole('tab', { name: 'first.wav' })).toBeVisible();

    await menubar.getByRole('menuitem', { name: 'ファイル' }).click();
    await page.getByRole('menuitem', { name: '最近使った音源ファイルを開く' }).hover();
    await expect(page.getByRole('menuitem', { name: `1 ${first}` })).toBeVisible();
    await page.getByRole('menuitem', { name: `2 ${older}` }).click();
    await expect(page.getByRole('tab', { name: 'older.wav' })).toBeVisible();

    // The analysis menu already shown is rebuilt with the new order.
    await menubar.getByRole('menuitem', { name: 'ファイル' }).click();
    await page.getByRole('menuitem', { name: '最近使った音源ファイルを開く' }).hover();
    await expect(page.getByRole('menuitem', { name: `1 ${older}` })).toBeVisible();
    await expect(page.getByRole('menuitem', { name: `2 ${first}` })).toBeVisible();
  } finally {
    await kelmiro.stop();
    rmSync(folder, { recursive: true, force: true });
  }
});

test('a key pressed before the analysis menu has come acts once it comes', async ({ page }) => {
  const folder = mkdtempSync(join(tmpdir(), 'kelmiro-early-key-'));
  const wav = makeWav(join(folder, 'early.wav'), { seconds: 0.5, rate: 16000, channels: 2, effects: ['sine', '440'] });
  const kelmiro = await startKelmiro([wav]);
  try {
    // The analysis menu is held back until the key has been pressed.
    let release = () => {};
    const released = new Promise<void>((resolve) => (release = resolve));
    await page.route('**/call/ChangeToAnalyzeMenu', async (route) => {
      await released;
      await route.continue();
    });
    await page.goto(kelmiro.launchUrl);
    const view = page.locator('section.file-view');
    await expect(view).toHaveAttribute('data-pan', '0');
    await expect(page.getByRole('menubar').getByRole('menuitem', { name: '分析', exact: true })).toHaveCount(0);
    await page.keyboard.press('Control+Digit1');
    release();
    await expect(page.getByRole('menubar').getByRole('menuitem', { name: '分析', exact: true })).toBeVisible();
    await expect(view).toHaveAttribute('data-pan', '-1');
  } finally {
    await kelmiro.stop();
    rmSync(folder, { recursive: true, force: true });
  }
});

test('the window items switch the page to and from full screen', async ({ app }) => {
  const menubar = app.getByRole('menubar');
  const fullScreen = () => app.evaluate(() => document.fullscreenElement !== null);
  await menubar.getByRole('menuitem', { name: 'ウィンドウ' }).click();
  await app.getByRole('menuitem', { name: '最大化' }).click();
  await expect.poll(fullScreen).toBe(true);
  await menubar.getByRole('menuitem', { name: 'ウィンドウ' }).click();
  await app.getByRole('menuitem', { name: '元のサイズに戻す' }).click();
  await expect.poll(fullScreen).toBe(false);
});

test('quitting from its key goes through the close gating and ends the program', async ({ app, kelmiro }) => {
  await kelmiro.call('ChangeToAnalyzeMenu', []);
  await expect(app.getByRole('menubar').getByRole('menuitem', { name: '分析', exact: true })).toBeVisible();
  await app.keyboard.press('Control+KeyQ');
  await expect(kelmiro.exited).resolves.toBe(0);
});
