// Paints one waveform tile: the back end's polyline, in the tile's own pixel coordinates.
import type { Coords } from '../api/routes';
import { clearedTile } from './tiles';

export function paintWaveform(
  canvas: HTMLCanvasElement,
  coords: Coords | null | undefined,
  cssWidth: number,
  cssHeight: number,
  devicePixelRatio: number,
  colour: string,
): void {
  const tile = clearedTile(canvas, cssWidth, cssHeight, devicePixelRatio);
  if (!tile) return;
  const { ctx, width, height } = tile;
  if (!coords || coords.values.length < 2) return;
  ctx.setTransform(width / cssWidth, 0, 0, height / cssHeight, 0, 0);
  const v = coords.values;
  ctx.beginPath();
  // Pixel centres, so a one-pixel line covers one pixel column or row.
  ctx.moveTo(v[0]! + 0.5, v[1]! + 0.5);
  for (let i = 2; i + 1 < v.length; i += 2) ctx.lineTo(v[i]! + 0.5, v[i + 1]! + 0.5);
  if (v.length === 2) ctx.lineTo(v[0]! + 1, v[1]! + 0.5);
  ctx.strokeStyle = colour;
  ctx.lineWidth = 1;
  ctx.stroke();
}
