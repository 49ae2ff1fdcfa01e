import { describe, expect, it } from 'vitest';
import type { Axis } from './axes';
import { axisTicks, dbOfPowerRow, hzOfRow, shortTimeSpectrumAxes, spectrogramAxis, valueAtY, yOfValue } from './axes';
import { settingsFixture } from './settingsFixture';

const linear: Axis = { lo: 0, hi: 4000, log: false, unit: 'Hz' };
const log: Axis = { lo: 100, hi: 10000, log: true, unit: 'Hz' };

// The back end's row of a frequency in a drawing `height` rows tall (row 0 at the top).
function hz2Row(f: number, a: Axis, height: number): number {
  if (f <= a.lo) return height - 1;
  if (f >= a.hi) return 0;
  const fraction = a.log ? (Math.log10(f) - Math.log10(a.lo)) / (Math.log10(a.hi) - Math.log10(a.lo)) : (f - a.lo) / (a.hi - a.lo);
  return Math.floor(height * (1 - fraction));
}

describe('axis ticks', () => {
  it('step by 1, 2 or 5 times a power of ten, far enough apart, on a linear axis', () => {
    // 4000 Hz over 200 px with ticks at least 28 px apart: 560 Hz at least, so 1000 Hz steps.
    expect(axisTicks(linear, 200).map((t) => t.label)).toEqual(['0', '1000', '2000', '3000', '4000']);
    // Over 600 px: 186.7 Hz at least, so 200 Hz steps.
    const dense = axisTicks(linear, 600);
    expect(dense[1]!.value).toBe(200);
    expect(dense.at(-1)!.value).toBe(4000);
    expect(dense.every((t, i) => i === 0 || (t.fraction - dense[i - 1]!.fraction) * 600 >= 28)).toBe(true);
  });

  it('label fractional steps without rounding noise', () => {
    const ticks = axisTicks({ lo: 0, hi: 0.9, log: false, unit: 's' }, 300, 30);
    expect(ticks.map((t) => t.label)).toEqual(['0.0', '0.1', '0.2', '0.3', '0.4', '0.5', '0.6', '0.7', '0.8', '0.9']);
  });

  it('start inside the range when it does not begin on a step', () => {
    expect(axisTicks({ lo: 60, hi: 1000, log: false, unit: 'Hz' }, 200).map((t) => t.value)).toEqual([
      200, 400, 600, 800, 1000,
    ]);
  });

  it('mark decades, then 2 and 5, then every digit on a logarithmic axis as room allows', () => {
    expect(axisTicks(log, 100).map((t) => t.label)).toEqual(['100', '1000', '10000']);
    expect(axisTicks(log, 200).map((t) => t.value)).toEqual([100, 200, 500, 1000, 2000, 5000, 10000]);
    // 700 px a decade leaves 32 px between 9 and 10 hundred: every digit.
    expect(axisTicks(log, 1400)).toHaveLength(19);
    // The decade lies half way up.
    expect(axisTicks(log, 100)[1]!.fraction).toBeCloseTo(0.5);
  });

  it('give none for an empty or impossible axis', () => {
    expect(axisTicks({ lo: 5, hi: 5, log: false, unit: 'dB' }, 100)).toEqual([]);
    expect(axisTicks({ lo: 0, hi: 1000, log: true, unit: 'Hz' }, 100)).toEqual([]);
    expect(axisTicks(linear, 0)).toEqual([]);
  });
});

describe('pointer and rows to values', () => {
  it('maps the pointer height to a value and back, linearly and logarithmically', () => {
    expect(valueAtY(linear, 0, 200)).toBe(4000);
    expect(valueAtY(linear, 200, 200)).toBe(0);
    expect(valueAtY(linear, 50, 200)).toBe(3000);
    expect(valueAtY(log, 100, 200)).toBeCloseTo(1000);
    for (const axis of [linear, log]) expect(yOfValue(axis, valueAtY(axis, 37, 200), 200)).toBeCloseTo(37);
  });

  it('reads a drawing row as the frequency the back end put on it, within half a row', () => {
    const rows = 10000;
    for (const axis of [{ lo: 60, hi: 1000, log: false, unit: 'Hz' } as Axis, { ...log, lo: 60, hi: 1000 }]) {
      for (const f of [61, 166.3, 440, 999]) {
        const back = hzOfRow(axis, hz2Row(f, axis, rows), rows);
        const rowSpan = Math.abs(valueAtY(axis, hz2Row(f, axis, rows), rows) - valueAtY(axis, hz2Row(f, axis, rows) + 1, rows));
        expect(Math.abs(back - f)).toBeLessThanOrEqual(rowSpan / 2 + 1e-9);
      }
    }
  });

  it('reads a power row as the level on the displayed scale', () => {
    // Y(v) = floor((1 − M / max) · height): M = 45 of 90 dB lies on the middle row.
    expect(dbOfPowerRow(90, 5000, 10000)).toBe(45);
    expect(dbOfPowerRow(90, 0, 10000)).toBe(90);
  });
});

describe('axes of the back end\'s drawings', () => {
  it('span the whole bins a spectrogram image is made of', () => {
    // 1024 points at 16 kHz: 15.625 Hz bins; 4000 Hz is bin 256 exactly.
    expect(spectrogramAxis(settingsFixture().narrowSpectrogram, 16000)).toMatchObject({ lo: 0, hi: 4000 });
    // At 44.1 kHz 4000 Hz lies in bin 92.88: the image's top row is bin 92.
    expect(spectrogramAxis(settingsFixture().narrowSpectrogram, 44100).hi).toBeCloseTo((92 * 44100) / 1024);
  });

  it('place the short-time spectrum\'s bins and levels as its plot does', () => {
    const s = settingsFixture();
    s.stsAnalysis.fftPoints = 1024;
    expect(shortTimeSpectrumAxes(s.stsAnalysis, s.stsView, 16000)).toEqual({
      hz: { lo: 0, hi: 8000, log: false, unit: 'Hz' },
      db: { lo: 0, hi: 120, log: false, unit: 'dB' },
    });
    // A logarithmic axis from 0 Hz starts at the first bin.
    s.stsView.isLogScale = true;
    expect(shortTimeSpectrumAxes(s.stsAnalysis, s.stsView, 16000).hz.lo).toBe(15.625);
  });
});
