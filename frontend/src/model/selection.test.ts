import { describe, expect, it } from 'vitest';
import type { ArrowMode } from './selection';
import { arrowSelection, arrowStep, clampSelection, extendAnchor } from './selection';

describe('selection', () => {
  it('keeps a selection ordered and within the file', () => {
    expect(clampSelection({ start: 90, end: -3 }, 50)).toEqual({ start: 0, end: 50 });
  });

  it('extends from the end farther from a Shift+click', () => {
    const selection = { start: 100, end: 200 };
    expect(extendAnchor(selection, 300)).toBe(100);
    expect(extendAnchor(selection, 20)).toBe(200);
    expect(extendAnchor(selection, 120)).toBe(200);
  });

  it('steps "arrowKeyShiftMSec" milliseconds, at least one frame', () => {
    expect(arrowStep(1, 48000)).toBe(48);
    expect(arrowStep(10, 44100)).toBe(441);
    expect(arrowStep(0, 8000)).toBe(1);
  });

  it.each<[string, 'left' | 'right', ArrowMode, { start: number; end: number }]>([
    ['moves the cursor left from the start', 'left', 'move', { start: 90, end: 90 }],
    ['moves the cursor right from the end', 'right', 'move', { start: 210, end: 210 }],
    ['extends the start leftwards', 'left', 'extend', { start: 90, end: 200 }],
    ['extends the end rightwards', 'right', 'extend', { start: 100, end: 210 }],
    ['shrinks from the end', 'left', 'shrink', { start: 100, end: 190 }],
    ['shrinks from the start', 'right', 'shrink', { start: 110, end: 200 }],
  ])('the arrow keys: %s', (_, direction, mode, want) => {
    expect(arrowSelection({ start: 100, end: 200 }, direction, mode, 10, 1000)).toEqual(want);
  });

  it('stops the arrow keys at the file\'s ends and never inverts a selection', () => {
    expect(arrowSelection({ start: 3, end: 3 }, 'left', 'move', 10, 1000)).toEqual({ start: 0, end: 0 });
    expect(arrowSelection({ start: 5, end: 995 }, 'right', 'extend', 10, 1000)).toEqual({ start: 5, end: 1000 });
    expect(arrowSelection({ start: 100, end: 104 }, 'left', 'shrink', 10, 1000)).toEqual({ start: 100, end: 100 });
  });
});
