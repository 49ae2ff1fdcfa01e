// Mapping between frames, seconds and pixels on a file's virtual width (the width in pixels the
// whole file would have at the current zoom). Frames are whole sample positions; pixels and
// seconds are doubles until a caller asks for a whole pixel.

// Rounds half away from zero, as the back end does (Math.round rounds -0.5 up to -0).
export function roundHalfAway(v: number): number {
  return v < 0 ? -Math.round(-v) : Math.round(v);
}

export function frameToPx(frame: number, frames: number, virtualWidth: number): number {
  return frames > 0 ? (frame / frames) * virtualWidth : 0;
}

// The frame under a pixel, clamped to the file.
export function pxToFrame(px: number, frames: number, virtualWidth: number): number {
  if (virtualWidth <= 0) return 0;
  return Math.min(frames, Math.max(0, roundHalfAway((px / virtualWidth) * frames)));
}

export function frameToSeconds(frame: number, sampleRate: number): number {
  return sampleRate > 0 ? frame / sampleRate : 0;
}

export function secondsToFrame(seconds: number, sampleRate: number): number {
  return roundHalfAway(seconds * sampleRate);
}

// Where a file view stands: the whole file's frames over its virtual width, scrolled by
// `scrollPx`, `visibleWidth` pixels shown. A tab holds exactly these fields.
export interface ViewGeometry {
  frameCount: number;
  virtualWidth: number;
  scrollPx: number;
  visibleWidth: number;
}

// The frame under a point `x` CSS pixels right of the visible part's left edge: the pointer's
// frame for every layer of the file view (strips, analysis panel, marks).
export function viewXToFrame(x: number, g: ViewGeometry): number {
  return pxToFrame(g.scrollPx + x, g.frameCount, g.virtualWidth);
}

// Where a frame lies relative to the visible part's left edge, in CSS pixels (outside
// 0 … visibleWidth when it is not shown).
export function frameToViewX(frame: number, g: ViewGeometry): number {
  return frameToPx(frame, g.frameCount, g.virtualWidth) - g.scrollPx;
}

// The frames shown, [start, end).
export function visibleFrames(g: ViewGeometry): { start: number; end: number } {
  return { start: viewXToFrame(0, g), end: viewXToFrame(g.visibleWidth, g) };
}

// The view's offset and visible span in seconds, from its scroll position and visible width.
export function pxToSeconds(px: number, virtualWidth: number, durationSec: number): number {
  return virtualWidth > 0 ? (px / virtualWidth) * durationSec : 0;
}

export function secondsToPx(seconds: number, virtualWidth: number, durationSec: number): number {
  return durationSec > 0 ? (seconds / durationSec) * virtualWidth : 0;
}

// The scroll position that keeps the pixel under `anchorPx` (relative to the visible left edge)
// on the same frame when the virtual width changes from `oldWidth` to `newWidth`.
export function scrollAfterZoom(
  scrollPx: number,
  anchorPx: number,
  oldWidth: number,
  newWidth: number,
  visibleWidth: number,
): number {
  if (oldWidth <= 0) return 0;
  const anchored = ((scrollPx + anchorPx) / oldWidth) * newWidth - anchorPx;
  return Math.max(0, Math.min(Math.max(0, newWidth - visibleWidth), anchored));
}
