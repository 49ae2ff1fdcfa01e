// Paints an analysis drawing of the visible pixels: the spectrogram image (the back end's columns
// of 0xRRGGBB values from the top row down) stretched over its frequency range, and the tracks
// over it: the power contour as a line, F0 frames in the colour of their voicing type, formants
// in the colour of their index.
import type { FZeroSetting, FormantSetting } from '../../api/records';
import type { Axis } from '../../model/axes';
import { spectrogramAxis, yOfValue } from '../../model/axes';
import { voicingColour } from '../../model/fzeroEdit';
import { VALUE_ROWS } from '../../model/readout';
import { clearedTile } from '../tiles';
import { lighten } from './colours';
import type { PlotData } from './plotLoader';

export interface PlotLook {
  // The value axis of the drawing.
  axis: Axis;
  sampleRate: number;
  // On paper the tracks keep their colours; on the dark panel they are lightened.
  paper: boolean;
  trackColour: string;
  // The width of one analysis frame in CSS pixels: F0 frames this close are joined by a line.
  framePx: number;
}

function paintImage(ctx: CanvasRenderingContext2D, data: PlotData, look: PlotLook, width: number, height: number) {
  const image = data.image;
  if (!image || image.filled === 0 || image.rows <= 0) return;
  // The image spans its own frequency range, which the drawing's axis places.
  const range = spectrogramAxis(image.setting, look.sampleRate);
  const top = yOfValue(look.axis, range.hi, height);
  const bottom = yOfValue(look.axis, range.lo, height);
  // Frames and bins are cells: stretch them without blurring one into the next. Columns still
  // to come leave their place empty.
  ctx.imageSmoothingEnabled = false;
  const shown = (width * image.filled) / image.width;
  ctx.drawImage(image.canvas, 0, 0, image.filled, image.rows, 0, top, shown, bottom - top);
}

function paintPower(ctx: CanvasRenderingContext2D, rows: Int32Array[], look: PlotLook, scale: number, height: number) {
  if (rows.length === 0) return;
  const y = (row: Int32Array) => Math.min(height, (row[1]! / VALUE_ROWS) * height);
  ctx.beginPath();
  ctx.moveTo(rows[0]![0]! * scale, height);
  for (const row of rows) ctx.lineTo(row[0]! * scale, y(row));
  ctx.lineTo(rows[rows.length - 1]![0]! * scale, height);
  ctx.closePath();
  ctx.globalAlpha = 0.18;
  ctx.fillStyle = look.trackColour;
  ctx.fill();
  ctx.globalAlpha = 1;
  ctx.beginPath();
  rows.forEach((row, i) => (i === 0 ? ctx.moveTo(row[0]! * scale, y(row)) : ctx.lineTo(row[0]! * scale, y(row))));
  ctx.lineWidth = Math.max(1, 1.5 * scale);
  ctx.strokeStyle = look.trackColour;
  ctx.stroke();
}

function paintPoints(
  ctx: CanvasRenderingContext2D,
  rows: Int32Array[],
  colourOf: (row: Int32Array) => string,
  scale: number,
  height: number,
  size: number,
) {
  const half = (size * scale) / 2;
  for (const row of rows) {
    ctx.fillStyle = colourOf(row);
    const x = row[0]! * scale;
    const y = ((row[1]! + 0.5) / VALUE_ROWS) * height;
    ctx.fillRect(x - half, y - half, half * 2, half * 2);
  }
}

// Joins neighbouring F0 frames of one voicing type into a contour.
function joinFrames(
  ctx: CanvasRenderingContext2D,
  rows: Int32Array[],
  colourOf: (row: Int32Array) => string,
  scale: number,
  height: number,
  reach: number,
) {
  ctx.lineWidth = Math.max(1, 1.5 * scale);
  for (let i = 1; i < rows.length; i++) {
    const [a, b] = [rows[i - 1]!, rows[i]!];
    if (a[2] !== b[2] || b[0]! - a[0]! > reach || b[0]! < a[0]!) continue;
    ctx.strokeStyle = colourOf(b);
    ctx.beginPath();
    ctx.moveTo(a[0]! * scale, ((a[1]! + 0.5) / VALUE_ROWS) * height);
    ctx.lineTo(b[0]! * scale, ((b[1]! + 0.5) / VALUE_ROWS) * height);
    ctx.stroke();
  }
}

// Paints the drawing on a canvas `cssWidth` × `cssHeight` placed at the request's startPx.
export function paintPlot(
  canvas: HTMLCanvasElement,
  data: PlotData,
  look: PlotLook,
  cssWidth: number,
  cssHeight: number,
  devicePixelRatio: number,
): void {
  const tile = clearedTile(canvas, cssWidth, cssHeight, devicePixelRatio);
  if (!tile) return;
  const { ctx, width, height } = tile;
  const scale = cssWidth > 0 ? width / cssWidth : 1;
  paintImage(ctx, data, look, width, height);
  const rows = data.tracks;
  if (!rows) return;
  const onImage = data.image !== null;
  const colour = (css: string) => (look.paper || onImage ? css : lighten(css, 0.45));
  const setting = data.request.tracks;
  switch (data.request.mode) {
    case 'power':
      paintPower(ctx, rows, look, scale, height);
      break;
    case 'fzero': {
      const fzero = setting as FZeroSetting;
      const colours = new Map<number, string>();
      const colourOf = (row: Int32Array) => {
        const type = row[2]!;
        let css = colours.get(type);
        if (css === undefined) colours.set(type, (css = colour(voicingColour(fzero, type))));
        return css;
      };
      joinFrames(ctx, rows, colourOf, scale, height, look.framePx * 1.5 + 1);
      paintPoints(ctx, rows, colourOf, scale, height, 3);
      break;
    }
    case 'formant': {
      const formant = setting as FormantSetting;
      const colours = formant.colors.map(colour);
      paintPoints(ctx, rows, (row) => colours[row[2]!] ?? colour('gray'), scale, height, 3);
      break;
    }
  }
}
