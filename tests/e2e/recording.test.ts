// Recording from the machine's default input, a private PulseAudio server's 440 Hz sine
// (scripts/with_pulseaudio.sh runs this file): the recording lands at the cursor as one edit, and
// one undo takes it out again. Without a server there is no device, and the dialog says so.
import { join } from 'node:path';
import { expect, test } from './fixtures';
import { artifactsDir, makeWav, startKelmiro } from './harness';
import { menu, openFromHome, selectFrames, serverSamples, wavFileSamples } from './samples';

const RATE = 44100;
const CURSOR = 22050;

// Zero crossings upwards in a run of samples.
function risingCrossings(samples: Int16Array): number {
  let count = 0;
  for (let i = 1; i < samples.length; i++) if (samples[i - 1]! < 0 && samples[i]! >= 0) count++;
  return count;
}

test('a recording of the sine source lands at the cursor, and one undo removes it', async ({ app, kelmiro }) => {
  test.skip(!process.env.PULSE_SERVER, 'needs the sound server of scripts/with_pulseaudio.sh');
  // A quiet 100 Hz tone, so that the recording's place shows.
  const path = makeWav(join(kelmiro.home, 'take.wav'), { seconds: 1, rate: RATE, channels: 1, effects: ['sine', '100', 'vol', '0.1'] });
  const original = wavFileSamples(path).channels[0]!;
  await openFromHome(app, 'take.wav');
  await selectFrames(app, CURSOR, CURSOR);

  await menu(app, 'ツール', '録音...');
  const dialog = app.getByRole('dialog');
  await expect(dialog.getByRole('heading')).toHaveText('録音');
  await expect(dialog).toContainText(/録音可能時間: (\d+ 時間 )?\d+ 分/);
  // The limit: one minute.
  await dialog.getByLabel('時間', { exact: true }).fill('0');
  await dialog.getByLabel('分', { exact: true }).fill('1');
  await app.screenshot({ path: join(artifactsDir, 'recording-setup.png') });
  await dialog.getByRole('button', { name: '録音開始' }).click();

  // The meter moves with the sine, and the clock runs.
  await expect(dialog.getByRole('meter', { name: '入力レベル' })).not.toHaveAttribute('aria-valuenow', '0');
  await expect(dialog.locator('[data-clock="elapsed"]')).not.toHaveText('0:00:00');
  await expect(dialog.locator('[data-clock="remaining"]')).not.toHaveText('0:01:00');
  await app.screenshot({ path: join(artifactsDir, 'recording-running.png') });
  await dialog.getByRole('button', { name: '完了' }).click();
  await expect(dialog).toBeHidden();

  let recorded = original;
  await expect
    .poll(async () => (recorded = (await serverSamples(kelmiro, path, RATE)).channels[0]!).length)
    .toBeGreaterThan(original.length);
  const inserted = recorded.length - original.length;
  // The file's own samples before the cursor and after the recording.
  expect(recorded.slice(0, CURSOR)).toEqual(original.slice(0, CURSOR));
  expect(recorded.slice(CURSOR + inserted)).toEqual(original.slice(CURSOR));
  // The recording itself: the 440 Hz sine (counted over its whole seconds).
  const take = recorded.slice(CURSOR, CURSOR + inserted);
  const seconds = Math.floor(inserted / RATE);
  expect(seconds).toBeGreaterThanOrEqual(1);
  expect(risingCrossings(take.slice(0, seconds * RATE)) / seconds).toBeGreaterThan(435);
  expect(risingCrossings(take.slice(0, seconds * RATE)) / seconds).toBeLessThan(445);

  await menu(app, '編集', '元に戻す');
  await expect.poll(async () => (await serverSamples(kelmiro, path, RATE)).channels[0]).toEqual(original);
});

test('without an input device the dialog says that recording cannot start', async ({ browser }) => {
  // A server that is not there: the device cannot be opened.
  const saved = process.env.PULSE_SERVER;
  process.env.PULSE_SERVER = 'unix:/nonexistent/pulse/native';
  const kelmiro = await startKelmiro();
  if (saved === undefined) delete process.env.PULSE_SERVER;
  else process.env.PULSE_SERVER = saved;
  const page = await browser.newPage();
  try {
    await page.goto(kelmiro.launchUrl);
    await expect(page.locator('html[data-started="true"]')).toBeAttached();
    makeWav(join(kelmiro.home, 'none.wav'), { seconds: 1, rate: RATE, channels: 1, effects: ['sine', '100'] });
    await openFromHome(page, 'none.wav');
    await menu(page, 'ツール', '録音...');
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('button', { name: '録音開始' }).click();
    await expect(dialog.getByRole('alert')).toHaveText('録音を開始できませんでした');
    await expect(dialog).toContainText('error: device initialization failed');
    await page.screenshot({ path: join(artifactsDir, 'recording-no-device.png') });
    // The limit can be chosen again, or the dialog closed; nothing was inserted.
    await dialog.getByRole('button', { name: 'キャンセル' }).click();
    await expect(dialog).toBeHidden();
    expect(await kelmiro.call<number>('GetNumOfFrames', join(kelmiro.home, 'none.wav'))).toBe(RATE);
  } finally {
    await page.close();
    await kelmiro.stop();
  }
});
