// The road from a click to pixels: the open button raises the back end's file dialog, the page
// answers it, opens the file and draws each channel's waveform from the waveform route.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { artifactsDir, makeWav, startKelmiro } from './harness';

// Rows of a channel's canvas that hold drawn pixels: [first, last] in device pixels, and the
// height.
async function drawnRows(app: Page, channel: 'left' | 'right') {
  const canvas = app.locator(`canvas[data-channel="${channel}"]`);
  await expect(canvas).toHaveAttribute('data-painted', 'yes');
  return canvas.evaluate((element: HTMLCanvasElement) => {
    const { width, height } = element;
    const pixels = element.getContext('2d')!.getImageData(0, 0, width, height).data;
    let first = -1;
    let last = -1;
    let painted = 0;
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        if (pixels[(y * width + x) * 4 + 3]! > 0) {
          if (first < 0) first = y;
          last = y;
          painted++;
        }
      }
    }
    return { first, last, height, painted, width };
  });
}

test('an opened sine is drawn per channel, and again after zooming in', async ({ app, kelmiro }) => {
  // Left: a 50 Hz sine at 90 % of full scale; right: silence.
  makeWav(join(kelmiro.home, 'sine.wav'), {
    seconds: 2,
    rate: 16000,
    channels: 2,
    effects: ['sine', '50', 'vol', '0.9', 'remix', '1', '0'],
  });

  await app.getByRole('button', { name: '音源ファイルを開く' }).first().click();
  const dialog = app.getByRole('dialog');
  await expect(dialog.getByRole('heading')).toHaveText('音源ファイルを開く');
  await expect(dialog.getByLabel('ファイルの種類')).toHaveText('Wave (*.wav)');
  await dialog.getByRole('option', { name: /sine\.wav/ }).dblclick();
  await expect(dialog).toBeHidden();

  await expect(app.getByRole('tab', { name: 'sine.wav' })).toHaveAttribute('aria-selected', 'true');
  // A new file is 4500 px wide.
  const view = app.locator('.file-view');
  await expect(view).toHaveAttribute('data-virtual-width', '4500');

  const sine = await drawnRows(app, 'left');
  // 0.9 of full scale reaches about 5 % from the top and the bottom of the lane.
  expect(sine.first / sine.height).toBeGreaterThan(0.02);
  expect(sine.first / sine.height).toBeLessThan(0.1);
  expect(sine.last / sine.height).toBeGreaterThan(0.9);
  expect(sine.last / sine.height).toBeLessThan(0.98);
  // Every column of the tile carries the line.
  expect(sine.painted).toBeGreaterThan(sine.width);

  const silence = await drawnRows(app, 'right');
  // Only the flat line through the middle row.
  expect((silence.last - silence.first) / silence.height).toBeLessThan(0.03);
  expect(Math.abs((silence.first + silence.last) / 2 / silence.height - 0.5)).toBeLessThan(0.02);

  await app.screenshot({ path: join(artifactsDir, 'waveform-sine.png') });

  await app.getByRole('button', { name: '拡大' }).click();
  await expect(view).toHaveAttribute('data-virtual-width', '9000');
  const zoomed = await drawnRows(app, 'left');
  expect(zoomed.first / zoomed.height).toBeLessThan(0.1);
  expect(zoomed.last / zoomed.height).toBeGreaterThan(0.9);
});

test('files named on the command line open at start-up', async ({ browser }) => {
  const folder = mkdtempSync(join(tmpdir(), 'kelmiro-e2e-args-'));
  const path = makeWav(join(folder, 'mono.wav'), { seconds: 1, rate: 8000, channels: 1, effects: ['sine', '300'] });
  const kelmiro = await startKelmiro([path]);
  const page = await browser.newPage();
  try {
    await page.goto(kelmiro.launchUrl);
    await expect(page.getByRole('tab', { name: 'mono.wav' })).toBeVisible();
    await expect(page.locator('canvas[data-channel]')).toHaveCount(1);
    await expect(page.locator('canvas[data-channel="left"]')).toHaveAttribute('data-painted', 'yes');
  } finally {
    await page.close();
    await kelmiro.stop();
    rmSync(folder, { recursive: true, force: true });
  }
});
