// The marks over one strip of the file view: where each visible mark and label goes (a plain
// layout, also used to find the mark under the pointer), and the painting of that layout.
import type { Mark, MarkGroup } from '../api/records';
import { frameToPx } from '../model/coords';
import { groupColour, groupOf, isVisible, lowerBound } from '../model/marks.svelte';

// Labels sit in a band along the top of the strip.
export const LABEL_BAND = 18;
const LABEL_FONT = '12px system-ui, IPAGothic, "Noto Sans CJK JP", sans-serif';
// A label needs at least this much room to be worth drawing.
const MIN_LABEL_ROOM = 16;
// Longer labels never fit on a screen; only their start is measured.
const MEASURED_CHARS = 160;

export interface MarkView {
  mark: Mark;
  // Pixels from the strip's visible left edge; the end of a range mark, else null.
  x: number;
  endX: number | null;
  colour: string;
  selected: boolean;
}

export interface LabelBox {
  mark: Mark;
  x: number;
  width: number;
  text: string;
  selected: boolean;
}

export interface MarkLayout {
  items: MarkView[];
  labels: LabelBox[];
}

export interface LayoutInput {
  list: readonly Mark[];
  selected: ReadonlySet<Mark>;
  groups: MarkGroup[];
  // Whether a mark belongs on this strip (its channel).
  shows: (mark: Mark) => boolean;
  frameCount: number;
  virtualWidth: number;
  scrollPx: number;
  width: number;
  // The longest range of the list, to find ranges that start left of the view.
  maxLenFrm: number;
  measure: (text: string) => number;
}

export function layoutMarks(input: LayoutInput): MarkLayout {
  const { list, selected, groups, shows, frameCount, virtualWidth, scrollPx, width, maxLenFrm, measure } = input;
  const items: MarkView[] = [];
  if (frameCount <= 0 || virtualWidth <= 0 || width <= 0) return { items, labels: [] };
  const framesPerPx = frameCount / virtualWidth;
  const firstFrame = Math.floor((scrollPx - 2) * framesPerPx) - maxLenFrm;
  const lastFrame = Math.ceil((scrollPx + width + 2) * framesPerPx);
  for (let i = lowerBound(list, firstFrame); i < list.length; i++) {
    const mark = list[i]!;
    if (mark.frame > lastFrame) break;
    if (!shows(mark) || !isVisible(groups, mark)) continue;
    const x = frameToPx(mark.frame, frameCount, virtualWidth) - scrollPx;
    const endX = mark.lenFrm > 0 ? frameToPx(mark.frame + mark.lenFrm, frameCount, virtualWidth) - scrollPx : null;
    if ((endX ?? x) < -2) continue;
    items.push({ mark, x, endX, colour: groupColour(groupOf(groups, mark)), selected: selected.has(mark) });
  }
  return { items, labels: placeLabels(items, width, measure) };
}

// Each label starts beside its mark (a range's label stays in sight while the range does) and
// ends before the next mark; one that has no room is left out, one too long is cut short.
function placeLabels(items: MarkView[], width: number, measure: (text: string) => number): LabelBox[] {
  const labels: LabelBox[] = [];
  let taken = -Infinity;
  for (let i = 0; i < items.length; i++) {
    const item = items[i]!;
    if (item.mark.label === '') continue;
    const x = Math.max(item.x, 0) + 3;
    let limit = width;
    for (let j = i + 1; j < items.length; j++) {
      if (items[j]!.x > item.x) {
        limit = Math.min(limit, items[j]!.x - 3);
        break;
      }
    }
    if (item.endX !== null && item.endX > x + MIN_LABEL_ROOM) limit = Math.min(width, Math.max(limit, item.endX - 3));
    if (x < taken || limit - x < MIN_LABEL_ROOM || x > width) continue;
    let text = item.mark.label.length > MEASURED_CHARS ? item.mark.label.slice(0, MEASURED_CHARS) : item.mark.label;
    let textWidth = measure(text);
    const room = limit - x - 4;
    if (textWidth > room) {
      const keep = Math.max(1, Math.floor((text.length * (room - 10)) / textWidth));
      text = `${text.slice(0, keep)}…`;
      textWidth = Math.min(room, measure(text));
    }
    labels.push({ mark: item.mark, x, width: textWidth + 4, text, selected: item.selected });
    taken = x + textWidth + 8;
  }
  return labels;
}

export type MarkPart = 'start' | 'end' | 'label';

// The mark under a point of the strip: a label in the label band, else the nearest line within
// `tolerance` pixels (a range's end line counts as its 'end'). Among equally near lines a mark
// `preferred` says yes to wins, then a selected one.
export function hitMark(
  layout: MarkLayout,
  x: number,
  y: number,
  tolerance = 4,
  preferred: (mark: Mark) => boolean = () => false,
): { mark: Mark; part: MarkPart } | null {
  if (y >= 0 && y < LABEL_BAND) {
    for (let i = layout.labels.length - 1; i >= 0; i--) {
      const label = layout.labels[i]!;
      if (x >= label.x - 2 && x <= label.x + label.width) return { mark: label.mark, part: 'label' };
    }
  }
  let best: { mark: Mark; part: MarkPart; distance: number; rank: number } | null = null;
  const consider = (item: MarkView, at: number, part: MarkPart) => {
    const distance = Math.round(Math.abs(x - at));
    if (distance > tolerance) return;
    const rank = (preferred(item.mark) ? 0 : 2) + (item.selected ? 0 : 1);
    if (!best || distance < best.distance || (distance === best.distance && rank < best.rank)) {
      best = { mark: item.mark, part, distance, rank };
    }
  };
  for (const item of layout.items) {
    consider(item, item.x, 'start');
    if (item.endX !== null) consider(item, item.endX, 'end');
  }
  const found = best as { mark: Mark; part: MarkPart } | null;
  return found ? { mark: found.mark, part: found.part } : null;
}

export function measureWith(ctx: CanvasRenderingContext2D): (text: string) => number {
  ctx.font = LABEL_FONT;
  return (text) => ctx.measureText(text).width;
}

// Paints a layout on a cleared canvas whose transform maps CSS pixels.
export function paintMarks(ctx: CanvasRenderingContext2D, layout: MarkLayout, height: number, drawLabels: boolean): void {
  const { items, labels } = layout;
  // Ranges: a light band under the label band.
  ctx.globalAlpha = 0.13;
  for (const item of items) {
    if (item.endX === null) continue;
    ctx.fillStyle = item.colour;
    ctx.fillRect(item.x, drawLabels ? LABEL_BAND : 0, item.endX - item.x, height);
  }
  ctx.globalAlpha = 1;

  // Lines, one path per colour and kind, so thousands of marks cost a few strokes; marks that
  // share a pixel column share its line.
  const paths = new Map<string, { path: Path2D; columns: Set<number> }>();
  for (const item of items) {
    const kind = `${item.mark.isLocked ? 'locked' : 'free'}|${item.colour}`;
    let lines = paths.get(kind);
    if (!lines) paths.set(kind, (lines = { path: new Path2D(), columns: new Set() }));
    for (const at of item.endX === null ? [item.x] : [item.x, item.endX]) {
      const column = Math.round(at);
      if (lines.columns.has(column)) continue;
      lines.columns.add(column);
      lines.path.moveTo(column + 0.5, 0);
      lines.path.lineTo(column + 0.5, height);
    }
  }
  ctx.lineWidth = 1;
  for (const [kind, { path }] of paths) {
    const [lock, colour] = kind.split('|') as [string, string];
    ctx.setLineDash(lock === 'locked' ? [4, 3] : []);
    ctx.strokeStyle = colour;
    ctx.stroke(path);
  }
  ctx.setLineDash([]);

  // Selected marks: a light halo under a wider line, and a grip at the top.
  for (const item of items) {
    if (!item.selected) continue;
    for (const at of item.endX === null ? [item.x] : [item.x, item.endX]) {
      const px = Math.round(at) + 0.5;
      ctx.strokeStyle = 'rgb(255 255 255 / 75%)';
      ctx.lineWidth = 3;
      ctx.beginPath();
      ctx.moveTo(px, 0);
      ctx.lineTo(px, height);
      ctx.stroke();
      ctx.strokeStyle = item.colour;
      ctx.lineWidth = 1.5;
      ctx.stroke();
      ctx.fillStyle = item.colour;
      ctx.beginPath();
      ctx.moveTo(px - 5, 0);
      ctx.lineTo(px + 5, 0);
      ctx.lineTo(px, 7);
      ctx.fill();
    }
  }

  const locks = new Set<number>();
  for (const item of items) {
    const column = Math.round(item.x);
    if (!item.mark.isLocked || column < 0 || locks.has(column)) continue;
    locks.add(column);
    paintLock(ctx, column + 3, height - 11, item.colour);
  }

  if (!drawLabels) return;
  ctx.font = LABEL_FONT;
  ctx.textBaseline = 'middle';
  for (const label of labels) {
    ctx.fillStyle = label.selected ? 'rgb(51 80 122 / 92%)' : 'rgb(16 24 36 / 78%)';
    ctx.fillRect(label.x - 2, 2, label.width + 2, LABEL_BAND - 3);
    ctx.fillStyle = '#e8eef6';
    ctx.fillText(label.text, label.x, LABEL_BAND / 2 + 1);
  }
}

// A small padlock: locked marks cannot be moved.
function paintLock(ctx: CanvasRenderingContext2D, x: number, y: number, colour: string): void {
  ctx.strokeStyle = colour;
  ctx.fillStyle = colour;
  ctx.lineWidth = 1.2;
  ctx.beginPath();
  ctx.arc(x + 3.5, y + 3, 2.5, Math.PI, 0);
  ctx.stroke();
  ctx.fillRect(x, y + 3, 7, 5);
}
