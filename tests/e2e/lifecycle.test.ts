// The page's side of the window's life: the close handshake with the program, and its errors
// going to the program's log file.
import { readFileSync } from 'node:fs';
import { expect, test } from './fixtures';

const within = <T>(promise: Promise<T>, ms: number) =>
  Promise.race([promise, new Promise<never>((_, reject) => setTimeout(() => reject(new Error(`not within ${ms} ms`)), ms))]);

test('a quit from the menu is acknowledged by the page and ends the program without forcing', async ({ app, kelmiro }) => {
  await kelmiro.call('ChangeToAudioReadMenu');
  const response = await fetch(`${kelmiro.origin}/shell/menu/quit`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${kelmiro.token}` },
  });
  expect(response.status).toBe(200);
  // The page answers "quit" with ReportQuitEvent, AllowClose and the close request.
  expect(await within(kelmiro.exited, 10_000)).toBe(0);
  expect(readFileSync(kelmiro.logFile, 'utf8')).not.toContain('forced quit');
});

test('closing the page asks the program to close', async ({ app, kelmiro }) => {
  await app.close({ runBeforeUnload: true });
  // A page going away acknowledges nothing: the program quits on its own after its one second.
  expect(await within(kelmiro.exited, 10_000)).toBe(0);
  expect(readFileSync(kelmiro.logFile, 'utf8')).toContain('forced quit');
});

test('console errors and unhandled rejections reach the log as JSON lines', async ({ app, kelmiro, pageErrors }) => {
  await app.evaluate(() => {
    console.error('波形の描画に失敗', { tile: 3 });
    void Promise.reject(new Error('再生の準備に失敗'));
  });
  const lines = () =>
    readFileSync(kelmiro.logFile, 'utf8')
      .split('\n')
      .filter((line) => line.includes('失敗'))
      .map((line) => JSON.parse(line) as Record<string, string>);
  await expect.poll(() => lines().length).toBe(2);
  const [error, rejection] = [lines().find((l) => 'error' in l)!, lines().find((l) => 'reason' in l)!];
  expect(Object.keys(error)).toEqual(['time', 'error']);
  expect(error.error).toBe('波形の描画に失敗 {"tile":3}');
  expect(Object.keys(rejection)).toEqual(['time', 'reason']);
  expect(rejection.reason).toContain('Error: 再生の準備に失敗');
  expect(Date.parse(error.time!)).not.toBeNaN();
  // The browser may also count the rejection as an uncaught error of the page: it was meant.
  pageErrors.splice(0, pageErrors.length, ...pageErrors.filter((e) => !e.message.includes('再生の準備に失敗')));
});
