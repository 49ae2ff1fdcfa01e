import { describe, expect, it } from 'vitest';
import { VALUE_ROWS, formantsNear, nearestRow, readoutAt } from './readout';

const rows = (...r: number[][]) => r.map((v) => Int32Array.from(v));

describe('the nearest frame', () => {
  const frames = rows([10, 100, 1], [14, 200, 0], [20, 300, 1]);

  it('is the closest x within reach, the left one of two equally close', () => {
    expect(nearestRow(frames, 13, 5)![0]).toBe(14);
    expect(nearestRow(frames, 12, 5)![0]).toBe(10);
    expect(nearestRow(frames, 40, 5)).toBeNull();
  });

  it('gives every formant of the nearest column, lowest first', () => {
    const formants = rows([5, 900, 1], [5, 950, 0], [5, 600, 2], [9, 940, 0]);
    expect(formantsNear(formants, 6, 3)).toEqual([
      [0, 950],
      [1, 900],
      [2, 600],
    ]);
  });
});

describe('the readout under the pointer', () => {
  const base = {
    axis: { lo: 0, hi: 1000, log: false, unit: 'Hz' as const },
    x: 1005,
    y: 100,
    plotHeight: 200,
    virtualWidth: 4000,
    durationSec: 8,
    startPx: 1000,
    reach: 6,
    maxDecibel: 90,
  };

  it('reads the time and the frequency at the pointer, and the nearest F0 frame with its type', () => {
    // Row 8000 of 10000 on 0 … 1000 Hz: 199.95 Hz, the middle of the row.
    const items = readoutAt({ ...base, mode: 'fzero', rows: rows([4, 8000, 1]) });
    expect(items).toEqual([
      { label: '時刻', value: '2.010 s' },
      { label: '周波数', value: '500.0 Hz' },
      { label: 'F0', value: '199.9 Hz (有声)' },
    ]);
  });

  it('reads the level on the power display and the contour nearest the pointer', () => {
    const items = readoutAt({
      ...base,
      mode: 'power',
      axis: { lo: 0, hi: 90, log: false, unit: 'dB' },
      rows: rows([5, VALUE_ROWS / 2]),
    });
    expect(items.slice(1)).toEqual([
      { label: 'レベル', value: '45.0 dB' },
      { label: 'パワー', value: '45.0 dB' },
    ]);
    // Silence lies on the bottom edge: no level to read.
    expect(readoutAt({ ...base, mode: 'power', rows: rows([5, VALUE_ROWS]) })).toHaveLength(2);
  });

  it('reads every formant of the nearest column', () => {
    const items = readoutAt({ ...base, mode: 'formant', rows: rows([5, 3000, 0], [5, 1000, 1]) });
    expect(items.slice(2).map((i) => i.label)).toEqual(['F1', 'F2']);
  });
});
