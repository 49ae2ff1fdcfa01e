import { describe, expect, it } from 'vitest';
import { RecentFiles } from './recentFiles.svelte';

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
});
