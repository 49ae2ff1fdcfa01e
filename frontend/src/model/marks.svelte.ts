// The marks of one open file: the sorted list, which of them are selected, the group list, and
// the mark file they belong to with the list as it was last read or written.
import type { Mark, MarkGroup } from '../api/records';
import { roundHalfAway } from './coords';

// The path of a mark list that has no file yet.
export const UNTITLED_MARK_FILE = '無題';

// Every open file starts with these groups: "Color1" … "Color7", colours 0 to 6, all visible.
export const GROUP_PALETTE = ['#0040ff', '#00ff00', '#ff00ff', '#f09000', '#ff0000', '#00ffff', '#8000ff'];

export function defaultGroups(): MarkGroup[] {
  return GROUP_PALETTE.map((_, i) => ({ isVisible: true, label: `Color${i + 1}`, colorID: i }));
}

export class TabMarks {
  // Sorted by frame; a selected mark is the very object of this list.
  list = $state<Mark[]>([]);
  selected = $state<Mark[]>([]);
  groups = $state<MarkGroup[]>(defaultGroups());
  // "" for none, UNTITLED_MARK_FILE for a new list not yet saved.
  filePath = $state('');
  // The list as last loaded or saved, to tell unsaved changes.
  saved = $state('');
  // The mark manager shows when marks arrive and hides when the list closes.
  managerShown = $state(false);

  get unsaved(): boolean {
    return this.filePath !== '' && this.snapshot() !== this.saved;
  }

  snapshot(): string {
    return JSON.stringify({ marks: this.list, groups: this.groups });
  }

  // The current list becomes the one on disk.
  markSaved(): void {
    this.saved = this.snapshot();
  }
}

// Marks moved to another sampling rate: every frame and length scaled by newRate ÷ oldRate,
// rounded.
export function rescaleMarks(marks: Mark[], oldRate: number, newRate: number): Mark[] {
  const factor = newRate / oldRate;
  return marks.map((m) => ({ ...m, frame: roundHalfAway(m.frame * factor), lenFrm: roundHalfAway(m.lenFrm * factor) }));
}
