import { afterEach, describe, expect, it } from 'vitest';
import { ApiError, call, setFetch } from './client';
import { drainStream, waveformTile } from './routes';

interface Seen {
  url: string;
  init?: RequestInit;
}

// Answers requests from a list, recording each.
function scripted(responses: Response[]) {
  const seen: Seen[] = [];
  setFetch(async (url, init) => {
    seen.push({ url, init });
    const next = responses.shift();
    if (!next) throw new Error(`unexpected request ${url}`);
    return next;
  });
  return seen;
}

function int32Body(...values: number[]): ArrayBuffer {
  const view = new DataView(new ArrayBuffer(values.length * 4));
  values.forEach((v, i) => view.setInt32(i * 4, v, true));
  return view.buffer;
}

function int16Body(...values: number[]): ArrayBuffer {
  const view = new DataView(new ArrayBuffer(values.length * 2));
  values.forEach((v, i) => view.setInt16(i * 2, v, true));
  return view.buffer;
}

afterEach(() => setFetch((input, init) => globalThis.fetch(input, init)));

describe('call', () => {
  it('posts the arguments as a JSON array and returns the result', async () => {
    const seen = scripted([Response.json(1234)]);
    await expect(call<number>('GetNumOfFrames', 'a b/ç.wav')).resolves.toBe(1234);
    expect(seen[0]!.url).toBe('/call/GetNumOfFrames');
    expect(seen[0]!.init?.method).toBe('POST');
    expect(JSON.parse(String(seen[0]!.init?.body))).toEqual(['a b/ç.wav']);
  });

  it('sends an empty array for no arguments and gives null for no result', async () => {
    const seen = scripted([Response.json(null)]);
    await expect(call('AllowClose')).resolves.toBeNull();
    expect(seen[0]!.init?.body).toBe('[]');
  });

  it.each([
    [400, '{"error": "error: audio does not exist"}', 'error: audio does not exist'],
    [404, '{"error": "unknown operation: Nope"}', 'unknown operation: Nope'],
    [500, 'plain failure', 'plain failure'],
    [502, '', 'HTTP 502'],
  ])('turns status %d into an error carrying the text', async (status, body, text) => {
    scripted([new Response(body, { status })]);
    const error = await call('Nope').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect((error as ApiError).message).toBe(text);
    expect((error as ApiError).status).toBe(status);
  });
});

describe('drainStream', () => {
  it('fetches batches until an empty body and splits them into rows', async () => {
    const seen = scripted([
      new Response(int32Body(1, 2, 3, -4, 5, 6)),
      new Response(int32Body(7, 8, 0x7fffffff)),
      new Response(new ArrayBuffer(0)),
    ]);
    const batches: number[] = [];
    const rows = await drainStream('fzero', 3, (batch) => batches.push(batch.length));
    expect(rows.map((r) => Array.from(r))).toEqual([
      [1, 2, 3],
      [-4, 5, 6],
      [7, 8, 0x7fffffff],
    ]);
    expect(batches).toEqual([2, 1]);
    expect(seen.map((s) => s.url)).toEqual(['/stream/fzero', '/stream/fzero', '/stream/fzero']);
  });

  it('ends with the error of a failed batch', async () => {
    scripted([new Response(int32Body(1, 2)), new Response('stream failed', { status: 500 })]);
    await expect(drainStream('power', 2)).rejects.toThrow('stream failed');
  });

  it('refuses a body cut short in the middle of a row', async () => {
    scripted([new Response(int32Body(1, 2, 3, 4, 5))]);
    await expect(drainStream('power', 2)).rejects.toThrow(/not a whole number of rows/);
  });

  it('stops asking once the drawing it belongs to is no longer current', async () => {
    const seen = scripted([new Response(int32Body(9, 9)), new Response(int32Body(8, 8))]);
    let current = true;
    const rows = await drainStream('nspc', 2, () => (current = false), () => current);
    expect(rows).toHaveLength(1);
    expect(seen).toHaveLength(1);
  });
});

describe('waveformTile', () => {
  const params = { path: '/a.wav', startPx: 1000, endPx: 2001, totalWidth: 4500, height: 101, isLeft: true };
  const headers = { 'x-coord-size': '2', 'x-array-type': 'int16' };

  it('posts the request record and decodes little-endian points', async () => {
    const seen = scripted([new Response(int16Body(-1, 50, 0, 48, 0, 52), { headers })]);
    const tile = await waveformTile(params);
    expect(Array.from(tile!.values)).toEqual([-1, 50, 0, 48, 0, 52]);
    expect(seen[0]!.url).toBe('/waveform');
    expect(JSON.parse(String(seen[0]!.init?.body))).toEqual(params);
  });

  it.each([
    ['a refused tile', new Response('error: invalid value: divide by zero', { status: 500 })],
    ['another coordinate size', new Response(int16Body(1, 2, 3), { headers: { ...headers, 'x-coord-size': '3' } })],
    ['another array type', new Response(int16Body(1, 2), { headers: { ...headers, 'x-array-type': 'float32' } })],
    ['an empty body', new Response(new ArrayBuffer(0), { headers })],
  ])('draws nothing for %s', async (_, response) => {
    scripted([response]);
    await expect(waveformTile(params)).resolves.toBeNull();
  });
});
