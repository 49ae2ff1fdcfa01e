// The marks of one open file: the sorted list, which of them are selected, the group list, and
// the mark file they belong to with the list as it was last read or written.
//
// Marks are never changed in place: every change puts new objects into a new list. That keeps a
// day's worth of marks cheap to draw and to compare with the saved list (same object, same mark),
// and lets a selection hold the very objects of the list.
import type { Mark, MarkFileData, MarkGroup, Pan } from '../api/records';
import { roundHalfAway } from './coords';

// The path of a mark list that has no file yet.
export const UNTITLED_MARK_FILE = '無題';

// The longest label a mark takes.
export const MAX_LABEL_LENGTH = 65535;

// Every open file starts with these groups: "Color1" … "Color7", colours 0 to 6, all visible.
export const GROUP_PALETTE = ['#0040ff', '#00ff00', '#ff00ff', '#f09000', '#ff0000', '#00ffff', '#8000ff'];

export function defaultGroups(): MarkGroup[] {
  return GROUP_PALETTE.map((_, i) => ({ isVisible: true, label: `Color${i + 1}`, colorID: i }));
}

// The colour a group draws in; a colour index outside the palette wraps around.
export function groupColour(group: MarkGroup | undefined): string {
  const id = group ? group.colorID : 0;
  return GROUP_PALETTE[((id % GROUP_PALETTE.length) + GROUP_PALETTE.length) % GROUP_PALETTE.length]!;
}

// A mark's group; a mark naming a group the list does not have belongs to none and shows as the
// first colour.
export function groupOf(groups: MarkGroup[], mark: Mark): MarkGroup | undefined {
  return groups[mark.groupID];
}

export function isVisible(groups: MarkGroup[], mark: Mark): boolean {
  return groupOf(groups, mark)?.isVisible ?? true;
}

export function isRange(mark: Mark): boolean {
  return mark.lenFrm > 0;
}

export function markEnd(mark: Mark): number {
  return mark.frame + Math.max(0, mark.lenFrm);
}

// The list's order: by frame, then by channel. A mark is known by its channel and frame.
export function compareMarks(a: Mark, b: Mark): number {
  return a.frame - b.frame || a.pan - b.pan;
}

// The first index whose mark lies at `frame` or later.
export function lowerBound(list: readonly Mark[], frame: number): number {
  let lo = 0;
  let hi = list.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (list[mid]!.frame < frame) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// The mark at (pan, frame), if any.
export function markAt(list: readonly Mark[], pan: number, frame: number): Mark | undefined {
  for (let i = lowerBound(list, frame); i < list.length && list[i]!.frame === frame; i++) {
    if (list[i]!.pan === pan) return list[i];
  }
  return undefined;
}

// Sorts marks into the list's order and keeps the first of several at one (pan, frame).
export function normalizeMarks(marks: readonly Mark[]): { list: Mark[]; dropped: number } {
  const sorted = marks.map((m) => ({ ...m })).sort(compareMarks);
  const list: Mark[] = [];
  for (const mark of sorted) {
    const last = list[list.length - 1];
    if (last && last.frame === mark.frame && last.pan === mark.pan) continue;
    list.push(mark);
  }
  return { list, dropped: sorted.length - list.length };
}

// A new mark as "addMark" makes it: unlabelled, unlocked, in group 0.
export function newMark(frame: number, lenFrm: number, pan: Pan): Mark {
  return { frame, lenFrm, label: '', pan, isLocked: false, groupID: 0 };
}

// Marks moved to another sampling rate: every frame and length scaled by newRate ÷ oldRate,
// rounded.
export function rescaleMarks(marks: Mark[], oldRate: number, newRate: number): Mark[] {
  const factor = newRate / oldRate;
  return marks.map((m) => ({ ...m, frame: roundHalfAway(m.frame * factor), lenFrm: roundHalfAway(m.lenFrm * factor) }));
}

// "pair": every second selected point mark becomes the end of a range mark that starts at the
// selected point mark before it. The range keeps the first mark's label, channel, lock and group.
export function pairMarks(list: readonly Mark[], selected: readonly Mark[]): { list: Mark[]; selected: Mark[] } {
  const points = selected.filter((m) => !isRange(m)).sort(compareMarks);
  const replaced = new Map<Mark, Mark | null>();
  const ranges: Mark[] = [];
  for (let i = 0; i + 1 < points.length; i += 2) {
    const start = points[i]!;
    const end = points[i + 1]!;
    const range = { ...start, lenFrm: end.frame - start.frame };
    if (range.lenFrm <= 0) continue;
    replaced.set(start, range);
    replaced.set(end, null);
    ranges.push(range);
  }
  if (ranges.length === 0) return { list: [...list], selected: [...selected] };
  return { list: replaceMarks(list, replaced), selected: ranges };
}

// "unpair": every selected range mark becomes a point mark at its start, with its label, and an
// unlabelled point mark at its end (unless a mark of that channel is there already).
export function unpairMarks(list: readonly Mark[], selected: readonly Mark[]): { list: Mark[]; selected: Mark[] } {
  const ranges = selected.filter(isRange);
  if (ranges.length === 0) return { list: [...list], selected: [...selected] };
  const replaced = new Map<Mark, Mark | null>();
  const points: Mark[] = [];
  for (const range of ranges) {
    const start = { ...range, lenFrm: 0 };
    replaced.set(range, start);
    points.push(start);
  }
  let next = replaceMarks(list, replaced);
  for (const range of ranges) {
    const end = { ...range, frame: markEnd(range), lenFrm: 0, label: '' };
    const existing = markAt(next, end.pan, end.frame);
    if (existing) {
      points.push(existing);
      continue;
    }
    next = insertSorted(next, end);
    points.push(end);
  }
  return { list: next, selected: points.sort(compareMarks) };
}

// Puts `mark` into its place in a sorted list (a new list).
function insertSorted(list: readonly Mark[], mark: Mark): Mark[] {
  let at = lowerBound(list, mark.frame);
  while (at < list.length && compareMarks(list[at]!, mark) < 0) at++;
  return [...list.slice(0, at), mark, ...list.slice(at)];
}

// A new sorted list with some marks replaced (or removed, for null).
export function replaceMarks(list: readonly Mark[], replaced: ReadonlyMap<Mark, Mark | null>): Mark[] {
  const next: Mark[] = [];
  for (const mark of list) {
    const change = replaced.get(mark);
    if (change === undefined) next.push(mark);
    else if (change !== null) next.push(change);
  }
  return next.sort(compareMarks);
}

// Marks moved by `delta` frames, kept inside the file (a range mark keeps its whole length inside)
// and off the (pan, frame) of every mark that stays. A mark that cannot move stays where it is.
export function movedMarks(
  list: readonly Mark[],
  moving: readonly Mark[],
  delta: number,
  frameCount: number,
): Map<Mark, Mark> {
  const movingSet = new Set(moving);
  const taken = new Set<string>();
  for (const mark of list) if (!movingSet.has(mark)) taken.add(`${mark.pan}:${mark.frame}`);
  const moves = new Map<Mark, Mark>();
  for (const mark of moving) {
    const last = Math.max(0, frameCount - Math.max(0, mark.lenFrm));
    let frame = Math.min(last, Math.max(0, mark.frame + delta));
    // Step back towards where the mark came from until its place is free.
    const back = frame > mark.frame ? -1 : 1;
    while (frame !== mark.frame && taken.has(`${mark.pan}:${frame}`)) frame += back;
    taken.add(`${mark.pan}:${frame}`);
    if (frame !== mark.frame) moves.set(mark, { ...mark, frame });
  }
  return moves;
}

// "extendRegionToPreviousMark": the selection from the previous mark of the first selected mark's
// channel (0 when there is none) to the first selected mark, and the mark the selection moves to.
// Null when no mark is selected.
export function regionToPrevious(
  list: readonly Mark[],
  selected: readonly Mark[],
): { start: number; end: number; mark: Mark | null } | null {
  const first = selected.reduce<Mark | null>((a, m) => (a === null || compareMarks(m, a) < 0 ? m : a), null);
  if (!first) return null;
  let previous: Mark | null = null;
  for (let i = list.indexOf(first) - 1; i >= 0; i--) {
    const mark = list[i]!;
    if (mark.pan === first.pan && mark.frame < first.frame) {
      previous = mark;
      break;
    }
  }
  return { start: previous ? previous.frame : 0, end: first.frame, mark: previous };
}

// "extendRegionToNextMark": from the last selected mark to the next mark of its channel (the end
// of the file when there is none).
export function regionToNext(
  list: readonly Mark[],
  selected: readonly Mark[],
  frameCount: number,
): { start: number; end: number; mark: Mark | null } | null {
  const last = selected.reduce<Mark | null>((a, m) => (a === null || compareMarks(m, a) > 0 ? m : a), null);
  if (!last) return null;
  let next: Mark | null = null;
  for (let i = list.indexOf(last) + 1; i < list.length; i++) {
    const mark = list[i]!;
    if (mark.pan === last.pan && mark.frame > last.frame) {
      next = mark;
      break;
    }
  }
  return { start: last.frame, end: next ? next.frame : frameCount, mark: next };
}

// The question "deleteMark" asks before it deletes.
export function deleteQuestion(selected: readonly Mark[]): string {
  if (selected.length === 1) {
    const label = selected[0]!.label;
    return `${label === '' ? 'このマーク' : `マーク「${label}」`} を削除しますか？`;
  }
  return `${selected.length} 個のマークが選択されています。削除しますか？`;
}

// The selection after a click on `mark`: the mark alone, or with Shift added to (or taken out of)
// the selection. When only marks of one colour may be selected together, a mark of another
// colour starts a new selection.
export function clickSelection(
  selected: readonly Mark[],
  mark: Mark,
  additive: boolean,
  sameColourOnly: boolean,
  groups: MarkGroup[],
): Mark[] {
  if (!additive) return [mark];
  if (selected.includes(mark)) return selected.filter((m) => m !== mark);
  const colour = groupColour(groupOf(groups, mark));
  if (sameColourOnly && selected.some((m) => groupColour(groupOf(groups, m)) !== colour)) return [mark];
  return [...selected, mark].sort(compareMarks);
}

function sameMark(a: Mark, b: Mark): boolean {
  return (
    a === b ||
    (a.frame === b.frame &&
      a.lenFrm === b.lenFrm &&
      a.label === b.label &&
      a.pan === b.pan &&
      a.isLocked === b.isLocked &&
      a.groupID === b.groupID)
  );
}

function sameGroup(a: MarkGroup, b: MarkGroup): boolean {
  return a === b || (a.isVisible === b.isVisible && a.label === b.label && a.colorID === b.colorID);
}

function sameList<T>(a: readonly T[], b: readonly T[], same: (x: T, y: T) => boolean): boolean {
  return a === b || (a.length === b.length && a.every((x, i) => same(x, b[i]!)));
}

export class TabMarks {
  // Sorted by frame (then channel), at most one mark per (pan, frame).
  list = $state.raw<Mark[]>([]);
  // In list order; the very objects of the list.
  selected = $state.raw<Mark[]>([]);
  groups = $state.raw<MarkGroup[]>(defaultGroups());
  // "" for none, UNTITLED_MARK_FILE for a new list not yet saved.
  filePath = $state('');
  // The mark manager shows when marks arrive and hides when the list closes.
  managerShown = $state(false);
  // The list and groups as last loaded or saved, to tell unsaved changes.
  #saved = $state.raw<{ list: Mark[]; groups: MarkGroup[] }>({ list: [], groups: this.groups });

  readonly unsaved = $derived(
    this.filePath !== '' &&
      !(sameList(this.list, this.#saved.list, sameMark) && sameList(this.groups, this.#saved.groups, sameGroup)),
  );

  get untitled(): boolean {
    return this.filePath === UNTITLED_MARK_FILE;
  }

  // The label search was asked for; the manager takes it up when it shows.
  searchRequested = $state(false);

  // The list and groups (by default the current ones) are now what the file holds.
  markSaved(list = this.list, groups = this.groups): void {
    this.#saved = { list, groups };
  }

  // A mark file's contents become the list; returns how many marks were left out because another
  // mark of the file had the same channel and frame.
  load(data: MarkFileData, path: string): number {
    const { list, dropped } = normalizeMarks(data.Marks);
    this.list = list;
    this.groups = data.MarkGroups.map((g) => ({ ...g }));
    this.selected = [];
    this.filePath = path;
    this.markSaved();
    if (list.length > 0) this.managerShown = true;
    return dropped;
  }

  // A new, empty list not yet saved ("無題").
  startNew(): void {
    this.list = [];
    this.selected = [];
    this.filePath = UNTITLED_MARK_FILE;
    this.markSaved();
    this.managerShown = true;
  }

  close(): void {
    this.list = [];
    this.selected = [];
    this.filePath = '';
    this.markSaved();
    this.managerShown = false;
  }

  // Adds a mark unless its (pan, frame) is taken; returns the mark of that place either way.
  add(mark: Mark): { mark: Mark; added: boolean } {
    const existing = markAt(this.list, mark.pan, mark.frame);
    if (existing) return { mark: existing, added: false };
    this.list = insertSorted(this.list, mark);
    return { mark, added: true };
  }

  remove(marks: readonly Mark[]): void {
    this.replace(new Map(marks.map((m) => [m, null])));
  }

  // Replaces marks by others (null removes); the selection follows its marks.
  replace(replaced: ReadonlyMap<Mark, Mark | null>): void {
    if (replaced.size === 0) return;
    this.list = replaceMarks(this.list, replaced);
    this.selected = this.selected
      .map((m) => (replaced.has(m) ? replaced.get(m)! : m))
      .filter((m): m is Mark => m !== null)
      .sort(compareMarks);
  }

  // Changes fields of one mark; returns the new mark, or null when its new (pan, frame) is taken.
  update(mark: Mark, changes: Partial<Mark>): Mark | null {
    const next = { ...mark, ...changes, label: (changes.label ?? mark.label).slice(0, MAX_LABEL_LENGTH) };
    const other = markAt(this.list, next.pan, next.frame);
    if (other && other !== mark) return null;
    this.replace(new Map([[mark, next]]));
    return next;
  }

  // Selects marks of this list; hidden ones stay out.
  select(marks: readonly Mark[]): void {
    this.selected = marks.filter((m) => isVisible(this.groups, m)).sort(compareMarks);
  }

  setList(list: Mark[], selected: Mark[]): void {
    this.list = list;
    this.selected = selected;
  }

  // A new group list; marks of groups now hidden leave the selection.
  setGroups(groups: MarkGroup[]): void {
    this.groups = groups;
    this.selected = this.selected.filter((m) => isVisible(groups, m));
  }

  // The marks after a sampling-rate conversion.
  rescale(oldRate: number, newRate: number): void {
    const scaled = rescaleMarks(this.list, oldRate, newRate);
    this.replace(new Map(this.list.map((m, i) => [m, scaled[i]!])));
  }
}
