// Samples of an open file as the server gives them (a playback blob of the whole file: the
// file's own 16-bit values), and of a WAV file on disk, one Int16Array per channel; and the
// page's ways to open a file, reach a menu item and select frames.
import { readFileSync } from 'node:fs';
import type { Page } from '@playwright/test';
import { expect } from './fixtures';
import type { Kelmiro } from './harness';

export interface Samples {
  rate: number;
  channels: Int16Array[];
}

// The channels of a 16-bit PCM WAV file's bytes.
export function parseWav(bytes: Buffer): Samples {
  let rate = 0;
  let count = 0;
  for (let at = 12; at + 8 <= bytes.length; ) {
    const id = bytes.toString('latin1', at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === 'fmt ') {
      count = bytes.readUInt16LE(at + 10);
      rate = bytes.readUInt32LE(at + 12);
      if (bytes.readUInt16LE(at + 22) !== 16) throw new Error('not 16-bit');
    } else if (id === 'data') {
      const frames = Math.floor(size / 2 / count);
      const channels = Array.from({ length: count }, () => new Int16Array(frames));
      for (let f = 0; f < frames; f++) {
        for (let c = 0; c < count; c++) channels[c]![f] = bytes.readInt16LE(at + 8 + (f * count + c) * 2);
      }
      return { rate, channels };
    }
    at += 8 + size + (size % 2);
  }
  throw new Error('no data chunk');
}

export function wavFileSamples(path: string): Samples {
  return parseWav(readFileSync(path));
}

// The whole open file through the blob route.
export async function serverSamples(kelmiro: Kelmiro, path: string, rate: number): Promise<Samples> {
  const frames = await kelmiro.call<number>('GetNumOfFrames', path);
  if (frames === 0) return { rate, channels: [] };
  const id = await kelmiro.call<string>('UpdateBlob', path, 0, frames / rate, 1);
  const response = await fetch(`${kelmiro.origin}/blob/${id}`, { headers: { Authorization: `Bearer ${kelmiro.token}` } });
  expect(response.status).toBe(200);
  return parseWav(Buffer.from(await response.arrayBuffer()));
}

// Opens a file of the program's home folder through the page's open dialog.
export async function openFromHome(app: Page, name: string): Promise<void> {
  await app.getByRole('button', { name: '音源ファイルを開く' }).first().click();
  const dialog = app.getByRole('dialog');
  await dialog.getByRole('option', { name: new RegExp(name.replace('.', '\\.')) }).dblclick();
  await expect(dialog).toBeHidden();
  await expect(app.getByRole('tab', { name })).toHaveAttribute('aria-selected', 'true');
}

// Clicks an item of the page's menu bar: the top menu, then any submenus, then the item. An
// item's name also holds its accelerator or submenu mark, after the label.
export async function menu(app: Page, ...labels: string[]): Promise<void> {
  const named = (label: string) => ({ name: new RegExp(`^\\s*${label.trim().replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}`) });
  const [top, ...rest] = labels;
  await app.getByRole('menubar').getByRole('menuitem', named(top!)).first().click();
  for (const [i, label] of rest.entries()) {
    const item = app.getByRole('menu').getByRole('menuitem', named(label)).first();
    if (i < rest.length - 1) await item.hover();
    else await item.click();
  }
}

// Selects [start, end) (a cursor when they are equal) through "指定範囲を選択...".
export async function selectFrames(app: Page, start: number, end: number): Promise<void> {
  await menu(app, '編集', '指定範囲を選択...');
  const dialog = app.getByRole('dialog');
  await dialog.getByLabel('単位').selectOption({ label: 'サンプル' });
  await dialog.getByLabel('開始').fill(String(start));
  await dialog.getByLabel('終了').fill(String(end));
  await dialog.getByRole('button', { name: 'OK' }).click();
  await expect(dialog).toBeHidden();
}
