// Paints a value axis with its ticks in a gutter beside or below a drawing, and the faint grid
// lines of its ticks across a drawing.
import type { Axis } from '../../model/axes';
import { axisTicks } from '../../model/axes';
import { clearedTile } from '../tiles';

export interface AxisLook {
  // 'gutter-left': labels right-aligned against a drawing on their right; 'gutter-bottom': below
  // a drawing; 'grid': lines across the drawing at the ticks of a vertical axis.
  placement: 'gutter-left' | 'gutter-bottom' | 'grid';
  paper: boolean;
  // Pixels along the axis before it starts (a gutter beside a drawing with a header above it).
  before?: number;
}

const FONT = '11px system-ui, IPAGothic, sans-serif';
// Ticks at least this far apart, along a vertical and a horizontal axis.
const GAP = { vertical: 22, horizontal: 64 };

export function paintAxis(
  canvas: HTMLCanvasElement,
  axis: Axis,
  cssWidth: number,
  cssHeight: number,
  devicePixelRatio: number,
  look: AxisLook,
): void {
  const tile = clearedTile(canvas, cssWidth, cssHeight, devicePixelRatio);
  if (!tile) return;
  const { ctx } = tile;
  ctx.scale(tile.width / cssWidth, tile.height / cssHeight);
  const before = look.before ?? 0;
  const vertical = look.placement !== 'gutter-bottom';
  const length = (vertical ? cssHeight : cssWidth) - before;
  // Vertical axes run bottom to top, horizontal ones left to right.
  const at = (fraction: number) => Math.round(before + (vertical ? 1 - fraction : fraction) * length) + 0.5;
  const ticks = axisTicks(axis, length, vertical ? GAP.vertical : GAP.horizontal);
  ctx.lineWidth = 1;

  if (look.placement === 'grid') {
    ctx.strokeStyle = look.paper ? 'rgb(0 0 0 / 10%)' : 'rgb(217 225 236 / 9%)';
    ctx.beginPath();
    for (const tick of ticks) {
      ctx.moveTo(0, at(tick.fraction));
      ctx.lineTo(cssWidth, at(tick.fraction));
    }
    ctx.stroke();
    return;
  }

  ctx.font = FONT;
  ctx.strokeStyle = look.paper ? 'rgb(0 0 0 / 45%)' : 'rgb(217 225 236 / 55%)';
  ctx.fillStyle = look.paper ? '#222' : '#93a1b5';
  // Labels kept inside the ends may meet the next one: that one goes without its label.
  let lastLabel = -Infinity;
  for (const tick of ticks) {
    const p = at(tick.fraction);
    ctx.beginPath();
    if (vertical) {
      ctx.moveTo(cssWidth - 5, p);
      ctx.lineTo(cssWidth, p);
      ctx.stroke();
      const y = Math.min(cssHeight - 6, Math.max(before + 6, p));
      if (Math.abs(y - lastLabel) < 12) continue;
      lastLabel = y;
      ctx.textAlign = 'right';
      ctx.textBaseline = 'middle';
      ctx.fillText(tick.label, cssWidth - 8, y);
    } else {
      ctx.moveTo(p, 0);
      ctx.lineTo(p, 5);
      ctx.stroke();
      const w = ctx.measureText(tick.label).width;
      const x = Math.min(cssWidth - w / 2, Math.max(w / 2, p));
      if (Math.abs(x - lastLabel) < w + 8) continue;
      lastLabel = x;
      ctx.textAlign = 'center';
      ctx.textBaseline = 'top';
      ctx.fillText(tick.label, x, 8);
    }
  }
}
