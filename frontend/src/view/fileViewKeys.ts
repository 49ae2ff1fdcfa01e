// The file view's own keys, beyond the menu's accelerators: Space plays or stops, the arrow keys
// move the cursor (Shift extends the selection, Ctrl+Shift shrinks it), Home and End jump to the
// ends, Page Up and Page Down turn a page of the view.
import type { ArrowDirection, ArrowMode } from '../model/selection';

export type FileViewKey =
  | { kind: 'event'; name: 'playOrStopAudio' | 'jumpToHead' | 'jumpToTail' }
  | { kind: 'arrow'; direction: ArrowDirection; mode: ArrowMode }
  | { kind: 'page'; direction: -1 | 1 };

export interface KeyPress {
  key: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
}

export function fileViewKey(press: KeyPress): FileViewKey | null {
  const ctrl = press.ctrlKey || press.metaKey;
  if (press.altKey) return null;
  switch (press.key) {
    case ' ':
      return ctrl || press.shiftKey ? null : { kind: 'event', name: 'playOrStopAudio' };
    case 'ArrowLeft':
    case 'ArrowRight': {
      const direction = press.key === 'ArrowLeft' ? 'left' : 'right';
      if (ctrl && !press.shiftKey) return null;
      return { kind: 'arrow', direction, mode: press.shiftKey ? (ctrl ? 'shrink' : 'extend') : 'move' };
    }
    case 'Home':
    case 'End':
      return ctrl || press.shiftKey ? null : { kind: 'event', name: press.key === 'Home' ? 'jumpToHead' : 'jumpToTail' };
    case 'PageUp':
    case 'PageDown':
      return ctrl || press.shiftKey ? null : { kind: 'page', direction: press.key === 'PageUp' ? -1 : 1 };
    default:
      return null;
  }
}

// Whether a key press belongs to what has the focus (a text field, a list, the open menu, the
// scroll bar) rather than to the file view. Space on a focused button plays, as the menu's F5.
export function keyBelongsToFocus(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || target.closest('input, textarea, select, [role="menubar"], [role="scrollbar"]') !== null;
}
