// A mark for the tests: a point mark on both channels, unlabelled, unlocked, in group 0, unless
// `changes` says otherwise.
import type { Mark } from '../api/records';

export function mark(frame: number, changes: Partial<Mark> = {}): Mark {
  return { frame, lenFrm: 0, label: '', pan: 0, isLocked: false, groupID: 0, ...changes };
}
