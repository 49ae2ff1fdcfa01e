// Zoom and scroll of a file view: the virtual width (the whole file's width in pixels at the
// current zoom) and the scroll position, kept within what the file and the window allow.
import { frameToPx, scrollAfterZoom } from './coords';
import type { ViewGeometry } from './coords';

// The deepest zoom shows this many pixels per frame; further is no more exact.
export const MAX_PX_PER_FRAME = 64;

export interface Viewport {
  virtualWidth: number;
  scrollPx: number;
}

// The narrowest view shows the whole file; the widest MAX_PX_PER_FRAME pixels per frame.
export function widthLimits(g: ViewGeometry): { min: number; max: number } {
  const min = Math.max(1, Math.round(g.visibleWidth));
  return { min, max: Math.max(min, g.frameCount * MAX_PX_PER_FRAME) };
}

export function clampWidth(width: number, g: ViewGeometry): number {
  const { min, max } = widthLimits(g);
  return Math.round(Math.min(max, Math.max(min, width)));
}

// Whole pixels, so that tiles and the ruler land on pixel columns.
export function clampScroll(scrollPx: number, virtualWidth: number, visibleWidth: number): number {
  return Math.round(Math.max(0, Math.min(Math.max(0, virtualWidth - visibleWidth), scrollPx)));
}

// The geometry made valid again after the window or the file changed size.
export function settle(g: ViewGeometry): Viewport {
  const virtualWidth = clampWidth(g.virtualWidth, g);
  return { virtualWidth, scrollPx: clampScroll(g.scrollPx, virtualWidth, g.visibleWidth) };
}

// Zooms to `width`, keeping the frame at `anchorX` (pixels from the visible left edge) in place.
export function zoomToWidth(g: ViewGeometry, width: number, anchorX: number): Viewport {
  const virtualWidth = clampWidth(width, g);
  const scroll = scrollAfterZoom(g.scrollPx, anchorX, g.virtualWidth, virtualWidth, g.visibleWidth);
  return { virtualWidth, scrollPx: clampScroll(scroll, virtualWidth, g.visibleWidth) };
}

export function zoomBy(g: ViewGeometry, factor: number, anchorX: number): Viewport {
  return zoomToWidth(g, g.virtualWidth * factor, anchorX);
}

export function fit(g: ViewGeometry): Viewport {
  return { virtualWidth: widthLimits(g).min, scrollPx: 0 };
}

// Shows frames [start, end) across the visible width (centred when the zoom limits allow no
// exact fit); an empty range only scrolls to it.
export function showFrames(g: ViewGeometry, start: number, end: number): Viewport {
  const virtualWidth =
    end > start ? clampWidth((g.visibleWidth * g.frameCount) / (end - start), g) : clampWidth(g.virtualWidth, g);
  const shownPx = frameToPx(end - start, g.frameCount, virtualWidth);
  const startPx = frameToPx(start, g.frameCount, virtualWidth);
  const scroll = startPx - (g.visibleWidth - shownPx) / 2;
  return { virtualWidth, scrollPx: clampScroll(scroll, virtualWidth, g.visibleWidth) };
}

// The scroll position that brings `frame` into view with `marginPx` to spare, or the current
// one when it is already there.
export function scrollToShow(g: ViewGeometry, frame: number, marginPx = 0): number {
  const px = frameToPx(frame, g.frameCount, g.virtualWidth);
  const margin = Math.min(marginPx, g.visibleWidth / 4);
  let scroll = g.scrollPx;
  if (px < g.scrollPx + margin) scroll = px - margin;
  else if (px > g.scrollPx + g.visibleWidth - margin) scroll = px - g.visibleWidth + margin;
  return clampScroll(scroll, g.virtualWidth, g.visibleWidth);
}

// Keeps a moving playhead in view page by page: once it passes the right edge (or lies before
// the left one) the view turns so that it stands near the left edge again.
export function followPlayhead(g: ViewGeometry, frame: number): number {
  const px = frameToPx(frame, g.frameCount, g.virtualWidth);
  const x = px - g.scrollPx;
  if (x >= 0 && x <= g.visibleWidth * 0.95) return g.scrollPx;
  return clampScroll(px - g.visibleWidth * 0.05, g.virtualWidth, g.visibleWidth);
}
