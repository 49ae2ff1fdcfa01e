import { describe, expect, it } from 'vitest';
import { frameToPx, pxToFrame, roundHalfAway, scrollAfterZoom, secondsToFrame, pxToSeconds } from './coords';

describe('roundHalfAway', () => {
  it.each([
    [0.5, 1],
    [-0.5, -1],
    [1.5, 2],
    [-1.5, -2],
    [2.4999, 2],
    [-2.5, -3],
  ])('%d → %d', (v, want) => expect(roundHalfAway(v)).toBe(want));
});

describe('frames, seconds and pixels', () => {
  it('maps frames to pixels and back on the virtual width', () => {
    // 48000 frames over 4500 px: 10.67 frames per pixel.
    expect(frameToPx(48000, 48000, 4500)).toBe(4500);
    expect(frameToPx(24000, 48000, 4500)).toBe(2250);
    for (const frame of [0, 1, 12345, 47999]) {
      const back = pxToFrame(frameToPx(frame, 48000, 4500), 48000, 4500);
      expect(back).toBe(frame);
    }
  });

  it('clamps pixels outside the file to its ends', () => {
    expect(pxToFrame(-10, 1000, 500)).toBe(0);
    expect(pxToFrame(900, 1000, 500)).toBe(1000);
  });

  it('treats an empty file and a zero width without dividing by zero', () => {
    expect(frameToPx(0, 0, 4500)).toBe(0);
    expect(pxToFrame(10, 1000, 0)).toBe(0);
    expect(pxToSeconds(10, 0, 5)).toBe(0);
  });

  it('rounds seconds to frames half away from zero', () => {
    // 0.5 frame at 1 Hz steps: 2.5 s → 3 frames, not banker's 2.
    expect(secondsToFrame(2.5, 1)).toBe(3);
    expect(secondsToFrame(0.1, 44100)).toBe(4410);
  });

  it('gives the offset of the visible part in seconds', () => {
    expect(pxToSeconds(1125, 4500, 10)).toBe(2.5);
  });
});

describe('scrollAfterZoom', () => {
  it('keeps the frame under the anchor in place', () => {
    // Anchor at 300 px of the visible part, scrolled to 1000 of 4000: virtual pixel 1300.
    const scroll = scrollAfterZoom(1000, 300, 4000, 8000, 600);
    expect((scroll + 300) / 8000).toBeCloseTo(1300 / 4000, 12);
  });

  it('stays within the scrollable range', () => {
    expect(scrollAfterZoom(0, 0, 4000, 2000, 600)).toBe(0);
    expect(scrollAfterZoom(3400, 600, 4000, 2000, 600)).toBe(1400);
    // Zoomed out below the visible width: nothing to scroll.
    expect(scrollAfterZoom(3400, 300, 4000, 500, 600)).toBe(0);
  });
});
