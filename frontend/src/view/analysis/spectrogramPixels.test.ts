import { describe, expect, it } from 'vitest';
import { spectrogramPixels } from './spectrogramPixels';

describe('spectrogram pixels', () => {
  it('lay each column out top to bottom at its x', () => {
    const columns = [Int32Array.of(0xff0300, 0x000000), Int32Array.of(0x00ffff, 0xffffff)];
    expect(Array.from(spectrogramPixels(columns, 2))).toEqual([
      // row 0: column 0, column 1
      255, 3, 0, 255, 0, 255, 255, 255,
      // row 1
      0, 0, 0, 255, 255, 255, 255, 255,
    ]);
  });
});
