// Paints the short-time spectrum: the route's (x, y, kind) points joined into the spectrum's line
// and, over it, the cepstral envelope's.
import { clearedTile } from '../tiles';

export const SPECTRUM_COLOUR = '#7fb2e5';
export const ENVELOPE_COLOUR = '#e5c07f';

// The points of one kind (0 spectrum, 1 envelope) as [x, y] pairs.
export function pointsOf(values: Int16Array, kind: 0 | 1): [number, number][] {
  const points: [number, number][] = [];
  for (let i = 0; i + 2 < values.length; i += 3) if (values[i + 2] === kind) points.push([values[i]!, values[i + 1]!]);
  return points;
}

// The spectrum's strongest point: the smallest y (the highest level), the first of equals.
export function peakOf(points: [number, number][]): [number, number] | null {
  let peak: [number, number] | null = null;
  for (const point of points) if (!peak || point[1] < peak[1]) peak = point;
  return peak;
}

export function paintSpectrum(
  canvas: HTMLCanvasElement,
  values: Int16Array,
  cssWidth: number,
  cssHeight: number,
  devicePixelRatio: number,
): void {
  const tile = clearedTile(canvas, cssWidth, cssHeight, devicePixelRatio);
  if (!tile) return;
  const { ctx, width, height } = tile;
  const sx = width / cssWidth;
  const sy = height / cssHeight;
  const line = (points: [number, number][], colour: string, lineWidth: number) => {
    if (points.length === 0) return;
    ctx.beginPath();
    // Levels below the bottom edge lie on it.
    points.forEach(([x, y], i) => {
      const py = Math.min(cssHeight, Math.max(0, y)) * sy;
      if (i === 0) ctx.moveTo(x * sx, py);
      else ctx.lineTo(x * sx, py);
    });
    ctx.strokeStyle = colour;
    ctx.lineWidth = lineWidth * sx;
    ctx.lineJoin = 'round';
    ctx.stroke();
  };
  line(pointsOf(values, 0), SPECTRUM_COLOUR, 1);
  line(pointsOf(values, 1), ENVELOPE_COLOUR, 2);
}
