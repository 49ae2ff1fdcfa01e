// Planning of the waveform's canvas tiles: tile r covers the virtual pixels r × 1000 up to
// min(width, (r + 1) × 1000 + 1), one pixel of overlap with the next so that the polylines join,
// and the view keeps 5 tiles on each side of the visible ones so that scrolling finds them drawn.

export const TILE_WIDTH = 1000;
export const TILES_AROUND = 5;

// Where a lane stands in its file view: the whole file's width in virtual pixels, the visible
// part, the lane's height, and the version of the samples it shows.
export interface LaneGeometry {
  virtualWidth: number;
  scrollPx: number;
  visibleWidth: number;
  height: number;
  contentVersion: number;
  devicePixelRatio: number;
}

export interface TileSpan {
  index: number;
  startPx: number;
  endPx: number; // exclusive
}

export function tileCount(virtualWidth: number): number {
  if (virtualWidth <= 0) return 0;
  // The last tile's overlap pixel alone never makes a tile of its own.
  return Math.max(1, Math.ceil((virtualWidth - 1) / TILE_WIDTH));
}

export function tileSpan(index: number, virtualWidth: number): TileSpan {
  return {
    index,
    startPx: index * TILE_WIDTH,
    endPx: Math.min(virtualWidth, (index + 1) * TILE_WIDTH + 1),
  };
}

// The tiles to keep for a visible range [scrollPx, scrollPx + visibleWidth), in order.
export function tilesToKeep(
  scrollPx: number,
  visibleWidth: number,
  virtualWidth: number,
  around: number = TILES_AROUND,
): TileSpan[] {
  const count = tileCount(virtualWidth);
  if (count === 0) return [];
  const clamp = (i: number) => Math.min(count - 1, Math.max(0, i));
  const first = clamp(Math.floor(scrollPx / TILE_WIDTH) - around);
  const lastVisible = Math.floor((scrollPx + Math.max(1, visibleWidth) - 1) / TILE_WIDTH);
  const last = clamp(lastVisible + around);
  const spans: TileSpan[] = [];
  for (let i = first; i <= last; i++) spans.push(tileSpan(i, virtualWidth));
  return spans;
}

// A canvas's backing size for a CSS size on a screen of `devicePixelRatio`.
export function backingSize(cssPx: number, devicePixelRatio: number): number {
  return Math.max(1, Math.round(cssPx * (devicePixelRatio > 0 ? devicePixelRatio : 1)));
}

// Gives a tile's canvas the backing size for its CSS size and clears it, with no transform set;
// null where the canvas has no 2D context.
export function clearedTile(
  canvas: HTMLCanvasElement,
  cssWidth: number,
  cssHeight: number,
  devicePixelRatio: number,
): { ctx: CanvasRenderingContext2D; width: number; height: number } | null {
  const width = backingSize(cssWidth, devicePixelRatio);
  const height = backingSize(cssHeight, devicePixelRatio);
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  const ctx = canvas.getContext('2d');
  if (!ctx) return null;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, width, height);
  return { ctx, width, height };
}
