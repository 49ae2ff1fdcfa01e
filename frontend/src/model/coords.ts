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
