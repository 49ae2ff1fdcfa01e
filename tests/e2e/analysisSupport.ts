// Helpers of the analysis panel's browser tests: speech made by espeak-ng, opening a file through
// the page's dialog, the bound operations the page calls, and waiting for a full redraw.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { expect } from './fixtures';
import { artifactsDir } from './harness';
import type { Kelmiro } from './harness';

// A long "a" sung flat at espeak-ng's highest pitch (about 166 Hz), 22.05 kHz mono.
export function sungVowel(folder: string): string {
  const path = join(folder, 'vowel.wav');
  execFileSync('espeak-ng', ['-v', 'en', '-s', '80', '-p', '99', '-w', path, '[[A::::::::::::::::::::]]']);
  return path;
}

// A spoken sentence of about two seconds, 22.05 kHz mono.
export function utterance(folder: string): string {
  const path = join(folder, 'utterance.wav');
  execFileSync('espeak-ng', ['-v', 'en', '-s', '150', '-w', path, 'We were away a year ago.']);
  return path;
}

const SAVE_SETTING: Record<string, string> = {
  general: 'SaveGeneralSettingToFile',
  narrowSpectrogram: 'SaveSpectrogramSettingToFile',
  wideSpectrogram: 'SaveSpectrogramSettingToFile',
  power: 'SavePowerSettingToFile',
  fzero: 'SaveFZeroSettingToFile',
  formant: 'SaveFormantSettingToFile',
  stsAnalysis: 'SaveSTSAnalysisSettingToFile',
  stsView: 'SaveSTSViewSettingToFile',
  segment: 'SaveSegmentSettingToFile',
};

// Saves a kind of setting as its defaults (from the program's table) with `changes`, for a page
// opened afterwards to read.
export async function saveSetting(kelmiro: Kelmiro, name: string, changes: Record<string, unknown>): Promise<void> {
  const table = await kelmiro.call<{ name: string; fields: { key: string; default: unknown }[] }[]>('GetSettingTable');
  const kind = table.find((k) => k.name === name)!;
  await kelmiro.call(SAVE_SETTING[name]!, { ...Object.fromEntries(kind.fields.map((f) => [f.key, f.default])), ...changes });
}

// Opens the page on the program as the `app` fixture does, for tests that prepare setting files
// before the page reads them.
export async function openPage(page: Page, kelmiro: Kelmiro): Promise<Page> {
  await page.goto(kelmiro.launchUrl);
  await expect(page.locator('html[data-events="open"]')).toBeAttached();
  await expect(page.locator('html[data-started="true"]')).toBeAttached();
  return page;
}

// The keys of the analysis menu's modes.
export const MODE_KEYS = [
  ['F11', 'narrowSpectrogram'],
  ['Shift+F11', 'wideSpectrogram'],
  ['F6', 'power'],
  ['F12', 'fzero'],
  ['F4', 'formant'],
] as const;

// Switches the panel to a mode with its key.
export async function showMode(app: Page, key: string, mode: string) {
  await app.keyboard.press(key);
  const panel = app.locator(`[data-analysis-panel="${mode}"]`);
  await expect(panel).toBeVisible();
  return panel;
}

// Opens a file of the program's home folder through the page's file dialog.
export async function openFile(app: Page, name: string): Promise<void> {
  await app.getByRole('button', { name: '音源ファイルを開く' }).first().click();
  const dialog = app.getByRole('dialog');
  await dialog.getByRole('option', { name: new RegExp(name.replace('.', '\\.')) }).dblclick();
  await expect(dialog).toBeHidden();
  // The analysis menu, whose keys the tests press, comes with the first open file.
  await expect(app.getByRole('menubar').getByRole('menuitem', { name: '分析' })).toBeVisible();
}

export interface Call {
  name: string;
  args: unknown[];
}

// Every bound operation the page calls from now on, in order.
export function recordCalls(app: Page): Call[] {
  const calls: Call[] = [];
  app.on('request', (request) => {
    const match = /\/call\/([^/?]+)$/.exec(request.url());
    if (match) calls.push({ name: decodeURIComponent(match[1]!), args: (request.postDataJSON() as unknown[]) ?? [] });
  });
  return calls;
}

// The panel's drawing once it shows what is now asked for.
export async function redrawn(app: Page, mode: string) {
  const plot = app.locator(`[data-analysis-plot="${mode}"]`);
  await expect(plot).toHaveAttribute('data-redrawn', 'yes');
  return plot;
}

// The selection as the file view's status line shows it, in frames: "(1234)".
export async function selection(app: Page): Promise<[number, number]> {
  const frames = async (label: string) =>
    Number(/\((-?\d+)\)/.exec(await app.locator(`[data-status="${label}"] .frames`).innerText())![1]);
  return [await frames('開始'), await frames('終了')];
}

export async function shot(app: Page, state: string): Promise<void> {
  await app.screenshot({ path: join(artifactsDir, `analysis-${state}.png`) });
}
