// The selection of a file view: [start, end) in frames, start = end being the cursor. How
// clicks, drags and the arrow keys change it, always within the file.
import { roundHalfAway } from './coords';
import type { Selection } from './tab.svelte';

export function clampSelection(selection: Selection, frameCount: number): Selection {
  const clamp = (f: number) => Math.min(frameCount, Math.max(0, Math.round(f)));
  const a = clamp(selection.start);
  const b = clamp(selection.end);
  return { start: Math.min(a, b), end: Math.max(a, b) };
}

// The range between two frames, in either order.
export function between(a: number, b: number): Selection {
  return { start: Math.min(a, b), end: Math.max(a, b) };
}

export function cursorAt(frame: number): Selection {
  return { start: frame, end: frame };
}

// Shift+click: the selection grows or shrinks to `frame` from its end farther away, which
// becomes the anchor of a drag that follows.
export function extendAnchor(selection: Selection, frame: number): number {
  return Math.abs(frame - selection.start) >= Math.abs(frame - selection.end) ? selection.start : selection.end;
}

// The arrow keys' step: "arrowKeyShiftMSec" milliseconds, at least one frame.
export function arrowStep(milliseconds: number, sampleRate: number): number {
  return Math.max(1, roundHalfAway((milliseconds / 1000) * sampleRate));
}

export type ArrowDirection = 'left' | 'right';
// move: the cursor steps from the selection's edge on that side; extend: that edge steps
// outwards; shrink: the opposite edge steps inwards.
export type ArrowMode = 'move' | 'extend' | 'shrink';

export function arrowSelection(
  selection: Selection,
  direction: ArrowDirection,
  mode: ArrowMode,
  step: number,
  frameCount: number,
): Selection {
  const { start, end } = selection;
  const by = direction === 'left' ? -step : step;
  let next: Selection;
  switch (mode) {
    case 'move':
      next = cursorAt((direction === 'left' ? start : end) + by);
      break;
    case 'extend':
      next = direction === 'left' ? { start: start + by, end } : { start, end: end + by };
      break;
    case 'shrink':
      next = direction === 'left' ? { start, end: Math.max(start, end + by) } : { start: Math.min(end, start + by), end };
      break;
  }
  return clampSelection(next, frameCount);
}

// The frame a selection change should bring into view: the edge that moved.
export function movedEdge(before: Selection, after: Selection): number {
  return after.end !== before.end && after.start === before.start ? after.end : after.start;
}
