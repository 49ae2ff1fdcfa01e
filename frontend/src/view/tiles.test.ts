import { describe, expect, it } from 'vitest';
import { backingSize, tileCount, tileSpan, tilesToKeep } from './tiles';

describe('tile spans', () => {
  it.each([
    // width, count, last tile
    [4500, 5, { index: 4, startPx: 4000, endPx: 4500 }],
    [1000, 1, { index: 0, startPx: 0, endPx: 1000 }],
    [1001, 1, { index: 0, startPx: 0, endPx: 1001 }],
    [1002, 2, { index: 1, startPx: 1000, endPx: 1002 }],
    [1, 1, { index: 0, startPx: 0, endPx: 1 }],
  ])('a width of %d px has %d tiles', (width, count, last) => {
    expect(tileCount(width)).toBe(count);
    expect(tileSpan(count - 1, width)).toEqual(last);
  });

  it('overlaps each tile with the next by one pixel', () => {
    expect(tileSpan(0, 4500)).toEqual({ index: 0, startPx: 0, endPx: 1001 });
    expect(tileSpan(1, 4500)).toEqual({ index: 1, startPx: 1000, endPx: 2001 });
  });

  it('has no tiles for no width', () => {
    expect(tileCount(0)).toBe(0);
    expect(tilesToKeep(0, 800, 0)).toEqual([]);
  });
});

describe('tilesToKeep', () => {
  const indices = (scroll: number, visible: number, width: number) =>
    tilesToKeep(scroll, visible, width).map((s) => s.index);

  it('keeps five tiles on each side of the visible ones', () => {
    // Visible 10500 … 11700 touches tiles 10 and 11.
    expect(indices(10500, 1200, 100000)).toEqual([5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16]);
  });

  it('stops at both ends of the file', () => {
    expect(indices(0, 1000, 100000)).toEqual([0, 1, 2, 3, 4, 5]);
    expect(indices(98500, 1500, 100000)).toEqual([93, 94, 95, 96, 97, 98, 99]);
    expect(indices(0, 1500, 4500)).toEqual([0, 1, 2, 3, 4]);
  });

  it('does not count a tile the visible part only reaches at its exclusive end', () => {
    // 1000 … 2000 exclusive lies in tile 1 only.
    expect(indices(1000, 1000, 100000)).toEqual([0, 1, 2, 3, 4, 5, 6]);
  });
});

describe('backingSize', () => {
  it.each([
    [1001, 1, 1001],
    [1001, 2, 2002],
    [1001, 1.25, 1251],
    [160, 0, 160],
  ])('%d css px at ratio %d is %d device px', (css, ratio, want) => {
    expect(backingSize(css, ratio)).toBe(want);
  });
});
