// Playing a range from the file view: the page asks for the range's pieces in order (6 s each,
// the last one cut at the end), fetches and decodes each, moves the playhead, and on stop
// closes the output and sends the clear request.
import { join } from 'node:path';
import type { Request } from '@playwright/test';
import { expect, test } from './fixtures';
import { artifactsDir, makeWav } from './harness';

test('a selected range plays as its pieces, and the stop clears the blobs', async ({ app, kelmiro }) => {
  makeWav(join(kelmiro.home, 'long.wav'), { seconds: 16, rate: 16000, channels: 1, effects: ['sine', '220'] });

  // Every blob the page decodes, in order, with its duration.
  await app.evaluate(() => {
    const decoded: number[] = [];
    (window as unknown as { decoded: number[] }).decoded = decoded;
    const decode = AudioContext.prototype.decodeAudioData;
    AudioContext.prototype.decodeAudioData = async function (this: AudioContext, data: ArrayBuffer) {
      const buffer = await decode.call(this, data);
      decoded.push(buffer.duration);
      return buffer;
    } as typeof decode;
  });
  const requests: Request[] = [];
  app.on('request', (request) => {
    if (/\/(call\/UpdateBlob|blob\/)/.test(request.url())) requests.push(request);
  });

  await app.getByRole('button', { name: '音源ファイルを開く' }).first().click();
  await app.getByRole('dialog').getByRole('option', { name: /long\.wav/ }).dblclick();
  const view = app.locator('.file-view');
  await expect(view).toHaveAttribute('data-frames', String(16 * 16000));
  await expect(app.getByRole('menubar').getByRole('menuitem', { name: '編集' })).toBeVisible();

  await app.keyboard.press('Shift+Control+D');
  const dialog = app.getByRole('dialog');
  await dialog.getByLabel('開始').fill('1');
  await dialog.getByLabel('終了').fill('13.5');
  await dialog.getByLabel('終了').press('Enter');
  await expect(dialog).toBeHidden();
  await expect(app.locator('[data-status="終了"] .frames')).toHaveText('(216000)');

  await app.getByRole('button', { name: '再生', exact: true }).click();
  await expect(view).toHaveAttribute('data-playing', 'true');
  const decoded = () => app.evaluate(() => (window as unknown as { decoded: number[] }).decoded);
  await expect.poll(async () => (await decoded()).length).toBe(3);
  const durations = await decoded();
  expect(durations[0]).toBeCloseTo(6, 3);
  expect(durations[1]).toBeCloseTo(6, 3);
  expect(durations[2]).toBeCloseTo(0.5, 3);

  // The pieces in order, each blob fetched right after it was made.
  const sequence = await Promise.all(
    requests.map(async (request) => {
      if (request.url().includes('/call/UpdateBlob')) {
        const id = (await (await request.response())!.json()) as string;
        return { made: id, args: (JSON.parse(request.postData()!) as unknown[]).slice(1) };
      }
      return { fetched: request.url().split('/blob/')[1] };
    }),
  );
  expect(sequence.map((s) => ('args' in s ? s.args : 'fetch'))).toEqual([
    [1, 7, 1],
    'fetch',
    [7, 13, 1],
    'fetch',
    [13, 13.5, 1],
    'fetch',
  ]);
  for (let i = 0; i < 6; i += 2) expect(sequence[i + 1]).toEqual({ fetched: (sequence[i] as { made: string }).made });

  // The playhead moves on with the output's clock.
  const playhead = app.locator('[data-status="再生位置"] .frames');
  await expect.poll(async () => Number(/\d+/.exec(await playhead.innerText())![0])).toBeGreaterThan(16000 + 1600);
  await app.screenshot({ path: join(artifactsDir, 'playback-playing.png') });

  // Space stops, though the play button still has the focus: it does not press the button too.
  requests.length = 0;
  await app.keyboard.press('Space');
  await expect(view).toHaveAttribute('data-playing', 'false');
  await expect.poll(() => requests.map((r) => new URL(r.url()).pathname)).toEqual(['/blob/clear']);
  await expect(app.locator('[data-status="再生位置"]')).toHaveCount(0);
  await app.screenshot({ path: join(artifactsDir, 'playback-stopped.png') });
});
