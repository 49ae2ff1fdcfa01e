import { describe, expect, it } from 'vitest';
import type { Mark } from '../api/records';
import { mark } from '../model/markFixture';
import { defaultGroups } from '../model/marks.svelte';
import { hitMark, layoutMarks } from './paintMarks';
import type { LayoutInput } from './paintMarks';

// 1000 frames over 1000 px, the view showing pixels 100 … 300; labels 8 px per character.
const input = (list: Mark[], changes: Partial<LayoutInput> = {}): LayoutInput => ({
  list,
  selected: new Set(),
  groups: defaultGroups(),
  shows: () => true,
  frameCount: 1000,
  virtualWidth: 1000,
  scrollPx: 100,
  width: 200,
  maxLenFrm: Math.max(0, ...list.map((m) => m.lenFrm)),
  measure: (text) => text.length * 8,
  ...changes,
});

describe('the marks of a strip', () => {
  it('takes the marks in view, a range that starts left of it, and leaves hidden groups out', () => {
    const groups = defaultGroups();
    groups[1] = { ...groups[1]!, isVisible: false };
    const list = [mark(10, { lenFrm: 120 }), mark(50), mark(150), mark(160, { groupID: 1 }), mark(250), mark(400)];
    const { items } = layoutMarks(input(list, { groups }));
    expect(items.map((i) => [i.mark.frame, i.x, i.endX])).toEqual([
      [10, -90, 30],
      [150, 50, null],
      [250, 150, null],
    ]);
  });

  it('gives a label the room before the next mark, cuts a long one and drops one without room', () => {
    const list = [mark(110, { label: 'ab' }), mark(150, { label: 'a very long label' }), mark(200, { label: 'x' }), mark(202, { label: 'y' })];
    const { labels } = layoutMarks(input(list));
    // "x" has 2 px before "y": left out.
    expect(labels.map((l) => l.text)).toEqual(['ab', 'a v…', 'y']);
    // Each ends before the next mark begins.
    expect(labels[1]!.x + labels[1]!.width).toBeLessThanOrEqual(100);
  });

  it('finds the mark under the pointer: its label, else the nearest line, a range by its end', () => {
    const list = [mark(150, { label: 'abc' }), mark(180, { lenFrm: 60 }), mark(182, { groupID: 1 })];
    const layout = layoutMarks(input(list));
    expect(hitMark(layout, 60, 5)).toEqual({ mark: list[0], part: 'label' });
    expect(hitMark(layout, 52, 40)).toEqual({ mark: list[0], part: 'start' });
    expect(hitMark(layout, 70, 40)).toBeNull();
    expect(hitMark(layout, 141, 40)).toEqual({ mark: list[1], part: 'end' });
    // Two lines 2 px apart: the nearer wins, a preferred one on a tie.
    expect(hitMark(layout, 80, 40)?.mark).toBe(list[1]);
    expect(hitMark(layout, 81, 40, 4, (m) => m.groupID === 1)?.mark).toBe(list[2]);
  });
});
