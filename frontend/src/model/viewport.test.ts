import { describe, expect, it } from 'vitest';
import type { ViewGeometry } from './coords';
import { frameToViewX, viewXToFrame, visibleFrames } from './coords';
import { clampScroll, fit, followPlayhead, scrollToShow, settle, showFrames, zoomBy } from './viewport';

// 60 s at 48 kHz in a 1000 px view.
const hour = (over: Partial<ViewGeometry> = {}): ViewGeometry => ({
  frameCount: 2_880_000,
  virtualWidth: 4500,
  scrollPx: 0,
  visibleWidth: 1000,
  ...over,
});

describe('the pointer and the frames of a file view', () => {
  it('maps a point of the visible part to its frame and back, scrolled', () => {
    const g = hour({ scrollPx: 1200 });
    // 640 frames per pixel: pixel 1200 + 300 is frame 960000.
    expect(viewXToFrame(300, g)).toBe(960_000);
    expect(frameToViewX(960_000, g)).toBe(300);
    expect(visibleFrames(g)).toEqual({ start: 768_000, end: 1_408_000 });
  });

  it('clamps points outside the file to its ends', () => {
    expect(viewXToFrame(-50, hour())).toBe(0);
    expect(viewXToFrame(1100, hour({ scrollPx: 3500 }))).toBe(2_880_000);
  });
});

describe('zoom and scroll', () => {
  it('zooms around an anchor, keeping its frame under it', () => {
    const g = hour({ scrollPx: 1000 });
    const before = viewXToFrame(250, g);
    const zoomed = zoomBy(g, 2, 250);
    expect(zoomed.virtualWidth).toBe(9000);
    expect(Math.abs(viewXToFrame(250, { ...g, ...zoomed }) - before)).toBeLessThanOrEqual(640);
  });

  it('stops at the whole file and at 64 pixels per frame', () => {
    expect(zoomBy(hour(), 1 / 64, 0)).toEqual({ virtualWidth: 1000, scrollPx: 0 });
    expect(zoomBy(hour({ frameCount: 100 }), 1e6, 0).virtualWidth).toBe(6400);
    expect(fit(hour({ scrollPx: 700 }))).toEqual({ virtualWidth: 1000, scrollPx: 0 });
  });

  it('scrolls in whole pixels within the file', () => {
    expect(clampScroll(-5, 4500, 1000)).toBe(0);
    expect(clampScroll(3600.4, 4500, 1000)).toBe(3500);
    expect(clampScroll(100.6, 4500, 1000)).toBe(101);
    // The window grew past the file's width: back to the whole file.
    expect(settle(hour({ visibleWidth: 5000, scrollPx: 200 }))).toEqual({ virtualWidth: 5000, scrollPx: 0 });
  });

  it('shows a range across the visible width', () => {
    const g = hour();
    const shown = showFrames(g, 480_000, 960_000); // 10 … 20 s
    expect(shown.virtualWidth).toBe(6000);
    expect(visibleFrames({ ...g, ...shown })).toEqual({ start: 480_000, end: 960_000 });
    // Ten frames cannot fill 1000 px at 64 px per frame: they are centred.
    const tiny = showFrames(g, 1_000_000, 1_000_010);
    expect(tiny.virtualWidth).toBe(2_880_000 * 64);
    const middle = frameToViewX(1_000_005, { ...g, ...tiny });
    expect(Math.abs(middle - 500)).toBeLessThanOrEqual(1);
  });

  it('brings a frame into view only when it is outside', () => {
    const g = hour({ scrollPx: 1000 });
    expect(scrollToShow(g, viewXToFrame(500, g))).toBe(1000);
    expect(scrollToShow(g, 0)).toBe(0);
    expect(scrollToShow(g, 2_880_000)).toBe(3500);
  });

  it('turns the page when the playhead passes the right edge', () => {
    const g = hour({ scrollPx: 1000 });
    expect(followPlayhead(g, viewXToFrame(900, g))).toBe(1000);
    // At 960 px of 1000: the view turns to put it 50 px from the left.
    expect(followPlayhead(g, viewXToFrame(960, g))).toBe(1000 + 960 - 50);
  });
});
