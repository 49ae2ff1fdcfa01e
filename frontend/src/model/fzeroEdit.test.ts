import { describe, expect, it } from 'vitest';
import { settingsFixture } from './settingsFixture';
import { keysOfRange, recomputeSetting, rectangleRange, voicingColour, voicingShown } from './fzeroEdit';

describe('the F0 rectangle', () => {
  // 4 s over 4000 virtual pixels, a linear display of 0 … 1000 Hz 200 pixels tall.
  const display = { virtualWidth: 4000, durationSec: 4, height: 200, axis: { lo: 0, hi: 1000, log: false, unit: 'Hz' as const } };

  it('names the same time and frequency range whichever way it is drawn', () => {
    for (const [a, b] of [
      [{ x: 1000, y: 140 }, { x: 1500, y: 180 }],
      [{ x: 1500, y: 180 }, { x: 1000, y: 140 }],
    ]) {
      const range = rectangleRange(a!, b!, display);
      expect([range.startSec, range.endSec]).toEqual([1, 1.5]);
      expect(range.minHz).toBeCloseTo(100, 9);
      expect(range.maxHz).toBeCloseTo(300, 9);
    }
  });

  it('stops at the edges of the drawing', () => {
    expect(rectangleRange({ x: -50, y: -10 }, { x: 4200, y: 250 }, display)).toEqual({
      startSec: 0,
      endSec: 4,
      minHz: 0,
      maxHz: 1000,
    });
  });

  it('reads a logarithmic display logarithmically', () => {
    const range = rectangleRange({ x: 0, y: 0 }, { x: 10, y: 100 }, { ...display, axis: { ...display.axis, lo: 100, hi: 10000, log: true } });
    expect(range.minHz).toBeCloseTo(1000);
    expect(range.maxHz).toBeCloseTo(10000);
  });

  it('recomputes with its whole hertz, widened outwards, and only when two periods fit', () => {
    const setting = settingsFixture().fzero;
    const range = { startSec: 1, endSec: 1.5, minHz: 120.4, maxHz: 180.2 };
    expect(recomputeSetting(setting, range, 16000)).toEqual({ ...setting, anaMinHz: 120, anaMaxHz: 181 });
    // 200 … 201 Hz at 16 kHz: lags 80 and 80, no room for a search.
    expect(recomputeSetting(setting, { ...range, minHz: 200, maxHz: 201 }, 16000)).toBeNull();
    expect(recomputeSetting(setting, { ...range, endSec: 1 }, 16000)).toBeNull();
  });

  it('reaches the frame keys from two shifts after its start to one after its end', () => {
    // 16 kHz, 10 ms: a shift of 160 samples; 1.0 s is frame 100, 1.5 s frame 150.
    expect(keysOfRange(1, 1.5, 16000, 10)).toEqual({ first: 102, last: 151 });
    // Inside a frame: 1.004 s is sample 16064, frame 100.
    expect(keysOfRange(1.004, 1.004, 16000, 10)).toEqual({ first: 102, last: 101 });
  });
});

describe('voicing types', () => {
  it('take the setting\'s colours in the order voiced, unvoiced, not visible, single band, unknown', () => {
    const setting = settingsFixture().fzero;
    expect([1, 0, 2, 3, -1].map((type) => voicingColour(setting, type))).toEqual(['blue', 'red', 'green', 'pink', 'yellow']);
  });

  it('hide voiced or unvoiced frames as the setting asks and always show the hand-set types', () => {
    const only = { showVoice: false, showUNVoice: true };
    expect([1, 0, 2, 3, -1].map((type) => voicingShown(only, type))).toEqual([false, true, true, true, true]);
  });
});
