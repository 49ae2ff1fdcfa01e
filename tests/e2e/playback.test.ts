// Playback blobs as the browser's audio engine sees them: a blob made by UpdateBlob, fetched by
// the page with its cookie, decodes to the range's duration over the speed.
import { join } from 'node:path';
import { expect, test } from './fixtures';
import { makeWav } from './harness';

test('a 6 s range at speed 2 decodes to about 3 s, and each blob is fetched once', async ({ app, kelmiro }) => {
  const path = makeWav(join(kelmiro.home, 'tone.wav'), {
    seconds: 8,
    rate: 44100,
    channels: 2,
    effects: ['sine', '220', 'vol', '0.5'],
  });
  await kelmiro.call('AddAnalysis', path);

  const decode = (id: string) =>
    app.evaluate(async (blobId) => {
      const response = await fetch(`/blob/${blobId}`);
      if (response.status !== 200) return { status: response.status, seconds: 0, rate: 0, channels: 0 };
      const context = new AudioContext();
      const audio = await context.decodeAudioData(await response.arrayBuffer());
      await context.close();
      return { status: 200, seconds: audio.duration, rate: audio.sampleRate, channels: audio.numberOfChannels };
    }, id);

  const fast = await kelmiro.call<string>('UpdateBlob', path, 1, 7, 2);
  const played = await decode(fast);
  expect(played.status).toBe(200);
  expect(played.channels).toBe(2);
  // Within the 40 ms working buffer that ends a run at the old speed.
  expect(Math.abs(played.seconds - 3)).toBeLessThan(0.05);
  expect((await decode(fast)).status).toBe(404);

  const normal = await decode(await kelmiro.call<string>('UpdateBlob', path, 1, 7, 1));
  expect(normal.seconds).toBeCloseTo(6, 3);
});
