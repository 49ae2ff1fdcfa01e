import { afterEach, describe, expect, it } from 'vitest';
import { setFetch } from '../api/client';
import { RecentFiles } from './recentFiles';

afterEach(() => setFetch((input, init) => globalThis.fetch(input, init)));

describe('the recent-files list', () => {
  it('lists the paths newest first', () => {
    const recent = new RecentFiles();
    recent.touch('/b.wav', 2000);
    recent.touch('/a.wav', 1000);
    recent.touch('/c.wav', 2000);
    recent.touch('/a.wav', 3000);
    expect(recent.paths()).toEqual(['/a.wav', '/b.wav', '/c.wav']);
    recent.remove('/b.wav');
    expect(recent.paths()).toEqual(['/a.wav', '/c.wav']);
  });

  it('starts empty when the file cannot be read, and saves that at once', async () => {
    const saved: unknown[] = [];
    setFetch(async (url, init) => {
      if (url === '/call/GetAudioUsageDatesFromFile') {
        return Response.json({ error: 'parsing "x": invalid syntax' }, { status: 400 });
      }
      saved.push(JSON.parse(String(init?.body)));
      return Response.json(null);
    });
    const recent = new RecentFiles();
    await recent.load();
    expect(recent.paths()).toEqual([]);
    expect(saved).toEqual([[{}]]);
  });
});
