import { describe, expect, it } from 'vitest';
import { frameTimeText, rulerTicks } from './timeAxis';

describe('the time ruler', () => {
  it.each([
    // [virtual width, duration, step, decimals]: a 60 s file shown whole in 1000 px, a 1-hour
    // file at its opening width, one frame per pixel at 48 kHz, 64 pixels per frame.
    [1000, 60, 10, 0],
    [4500, 3600, 100, 0],
    [172_800_000, 3600, 0.002, 3],
    [172_800_000 * 64, 3600, 0.00005, 5],
  ])('labels %d px over %d s every %d s', (virtualWidth, duration, step, decimals) => {
    const ticks = rulerTicks(0, 1000, virtualWidth, duration);
    expect(ticks.step).toBeCloseTo(step, 12);
    expect(ticks.decimals).toBe(decimals);
    const gaps = ticks.major.slice(1).map((t, i) => t.x - ticks.major[i]!.x);
    expect(Math.min(...gaps)).toBeGreaterThanOrEqual(90);
  });

  it('places ticks at their times when scrolled, with minor ticks between', () => {
    // 10 px per second, scrolled to 25 s.
    const ticks = rulerTicks(250, 300, 1000, 100);
    expect(ticks.step).toBe(10);
    expect(ticks.major.map((t) => [t.seconds, t.x])).toEqual([
      [30, 50],
      [40, 150],
      [50, 250],
    ]);
    expect(ticks.minor.filter((x) => x > 50 && x < 150)).toEqual([70, 90, 110, 130]);
  });

  it('stops at the end of the file', () => {
    const ticks = rulerTicks(0, 1000, 500, 5);
    expect(ticks.major.at(-1)!.seconds).toBe(5);
  });
});

describe('times as text', () => {
  it('tells every frame apart', () => {
    expect(frameTimeText(48001, 48000)).toBe('1.00002');
    expect(frameTimeText(4410, 44100)).toBe('0.10000');
    expect(frameTimeText(3, 8000)).toBe('0.0004');
  });
});
