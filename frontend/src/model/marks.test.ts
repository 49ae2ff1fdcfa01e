import { describe, expect, it } from 'vitest';
import {
  TabMarks,
  clickSelection,
  defaultGroups,
  deleteQuestion,
  movedMarks,
  normalizeMarks,
  pairMarks,
  regionToNext,
  regionToPrevious,
  rescaleMarks,
  unpairMarks,
} from './marks.svelte';
import { mark } from './markFixture';

describe('pairing', () => {
  it('turns every second selected point mark into the end of a range from the one before', () => {
    const [a, b, c, d, e] = [mark(10, { label: 'a', groupID: 2 }), mark(20), mark(30, { label: 'c' }), mark(45), mark(60)];
    const range = mark(5, { lenFrm: 3 });
    const list = [range, a, b, c, d, e];
    // An odd one out stays a point; range marks among the selected are left alone.
    const paired = pairMarks(list, [e, range, c, a, b, d]);
    expect(paired.list).toEqual([
      range,
      mark(10, { label: 'a', groupID: 2, lenFrm: 10 }),
      mark(30, { label: 'c', lenFrm: 15 }),
      e,
    ]);
    expect(paired.selected).toEqual([paired.list[1], paired.list[2]]);
    expect(paired.list[3]).toBe(e);

    const split = unpairMarks(paired.list, paired.selected);
    expect(split.list).toEqual([range, mark(10, { label: 'a', groupID: 2 }), mark(20, { groupID: 2 }), c, d, e]);
    expect(split.selected).toHaveLength(4);
  });

  it('does not duplicate a mark already standing at the end of a range it splits', () => {
    const end = mark(50, { label: 'kept' });
    const range = mark(10, { lenFrm: 40 });
    const { list, selected } = unpairMarks([range, end], [range]);
    expect(list).toEqual([mark(10), end]);
    expect(selected).toEqual([list[0], end]);
  });
});

describe('extending the selection to the neighbouring mark', () => {
  // Left channel at 100, 300; right at 200; both at 400.
  const [l1, r1, l2, b1] = [mark(100, { pan: -1 }), mark(200, { pan: 1 }), mark(300, { pan: -1 }), mark(400)];
  const list = [l1, r1, l2, b1];

  it.each([
    ['previous of the left mark at 300 skips the right channel', [l2], 'previous', { start: 100, end: 300, mark: l1 }],
    ['previous of the first mark of its channel starts at 0', [r1], 'previous', { start: 0, end: 200, mark: null }],
    ['previous starts from the first selected mark', [l2, r1], 'previous', { start: 0, end: 200, mark: null }],
    ['next of the left mark at 100 skips the right channel', [l1], 'next', { start: 100, end: 300, mark: l2 }],
    ['next of the last mark of its channel runs to the end', [l2], 'next', { start: 300, end: 1000, mark: null }],
    ['next starts from the last selected mark', [r1, l1], 'next', { start: 200, end: 1000, mark: null }],
  ] as const)('%s', (_, selected, way, expected) => {
    const region = way === 'previous' ? regionToPrevious(list, selected) : regionToNext(list, selected, 1000);
    expect(region).toEqual(expected);
  });

  it('finds nothing without a selected mark', () => {
    expect(regionToPrevious(list, [])).toBeNull();
    expect(regionToNext(list, [], 1000)).toBeNull();
  });
});

describe('the delete question', () => {
  it.each([
    [[mark(1, { label: 'あ' })], 'マーク「あ」 を削除しますか？'],
    [[mark(1)], 'このマーク を削除しますか？'],
    [[mark(1), mark(2, { label: 'x' }), mark(3)], '3 個のマークが選択されています。削除しますか？'],
  ])('%#', (selected, text) => {
    expect(deleteQuestion(selected)).toBe(text);
  });
});

describe('moving marks', () => {
  it('keeps marks inside the file and off the places of marks that stay', () => {
    const range = mark(100, { lenFrm: 50 });
    const point = mark(10, { pan: -1 });
    const fixed = mark(30, { pan: -1 });
    const list = [point, fixed, range];
    const right = movedMarks(list, [point, range], 20, 160);
    // The point would land on the fixed mark of its channel: it stops one frame short.
    expect(right.get(point)?.frame).toBe(29);
    // The range keeps its length inside the file.
    expect(right.get(range)?.frame).toBe(110);
    const left = movedMarks(list, [point], -50, 160);
    expect(left.get(point)?.frame).toBe(0);
    // A mark pinned in place is not reported as moved.
    const zero = mark(0);
    expect(movedMarks([zero], [zero], -5, 160).size).toBe(0);
  });
});

it('rescales frames and lengths by the rate ratio, rounding halves away from zero', () => {
  expect(rescaleMarks([mark(3, { lenFrm: 5, label: 'x' }), mark(7)], 16000, 8000)).toEqual([
    mark(2, { lenFrm: 3, label: 'x' }),
    mark(4),
  ]);
  expect(rescaleMarks([mark(11025)], 11025, 44100)).toEqual([mark(44100)]);
});

describe('selecting by clicks', () => {
  const groups = defaultGroups();
  groups[3] = { ...groups[3]!, colorID: 0 };
  const [blue, green, alsoBlue] = [mark(1), mark(2, { groupID: 1 }), mark(3, { groupID: 3 })];

  it('adds with Shift only marks of the selection colour when the setting asks for it', () => {
    expect(clickSelection([blue], green, true, true, groups)).toEqual([green]);
    expect(clickSelection([blue], alsoBlue, true, true, groups)).toEqual([blue, alsoBlue]);
    expect(clickSelection([blue], green, true, false, groups)).toEqual([blue, green]);
    expect(clickSelection([blue, green], green, true, false, groups)).toEqual([blue]);
    expect(clickSelection([blue, green], alsoBlue, false, true, groups)).toEqual([alsoBlue]);
  });
});

describe('the marks of a tab', () => {
  it('keeps one mark per channel and frame, sorted, and tells unsaved changes from the saved list', () => {
    const marks = new TabMarks();
    const dropped = marks.load(
      { MarkGroups: defaultGroups(), Marks: [mark(30), mark(10, { label: 'a' }), mark(10, { label: 'b' }), mark(10, { pan: 1 })] },
      '/a.txt',
    );
    expect(dropped).toBe(1);
    expect(marks.list.map((m) => [m.frame, m.pan, m.label])).toEqual([
      [10, 0, 'a'],
      [10, 1, ''],
      [30, 0, ''],
    ]);
    expect(marks.managerShown).toBe(true);
    expect(marks.unsaved).toBe(false);

    expect(marks.add(mark(10)).added).toBe(false);
    const { mark: added } = marks.add(mark(20));
    expect(marks.list.map((m) => m.frame)).toEqual([10, 10, 20, 30]);
    expect(marks.unsaved).toBe(true);
    marks.remove([added]);
    // Back to what the file holds.
    expect(marks.unsaved).toBe(false);

    marks.select([marks.list[2]!]);
    const labelled = marks.update(marks.list[2]!, { label: 'x'.repeat(70000) })!;
    expect(labelled.label).toHaveLength(65535);
    expect(marks.selected).toEqual([labelled]);
    // Moving onto another mark's place is refused.
    expect(marks.update(labelled, { frame: 10 })).toBeNull();

    marks.setGroups(marks.groups.map((g, i) => (i === 0 ? { ...g, isVisible: false } : g)));
    expect(marks.selected).toEqual([]);
    expect(marks.unsaved).toBe(true);
    marks.markSaved();
    expect(marks.unsaved).toBe(false);
  });

  it('has nothing unsaved without a mark file, and a new list is untitled', () => {
    const marks = new TabMarks();
    expect(marks.unsaved).toBe(false);
    marks.startNew();
    expect(marks.untitled).toBe(true);
    marks.add(mark(1));
    expect(marks.unsaved).toBe(true);
    marks.close();
    expect(marks.unsaved).toBe(false);
    expect(marks.managerShown).toBe(false);
  });

  it('sorts text labels into order', () => {
    expect(normalizeMarks([mark(5), mark(1)]).list.map((m) => m.frame)).toEqual([1, 5]);
  });
});
