// Paints a spectrogram: the back end's image columns (0xRRGGBB values from the top row down),
// stretched over the canvas.
import { clearedTile } from './tiles';

// The columns as RGBA pixels of an image `columns.length` wide and `rows` high.
export function spectrogramPixels(columns: Int32Array[], rows: number): Uint8ClampedArray<ArrayBuffer> {
  const width = columns.length;
  const pixels = new Uint8ClampedArray(new ArrayBuffer(width * rows * 4));
  for (let x = 0; x < width; x++) {
    const column = columns[x]!;
    for (let y = 0; y < rows; y++) {
      const colour = column[y] ?? 0xffffff;
      const at = (y * width + x) * 4;
      pixels[at] = (colour >> 16) & 0xff;
      pixels[at + 1] = (colour >> 8) & 0xff;
      pixels[at + 2] = colour & 0xff;
      pixels[at + 3] = 255;
    }
  }
  return pixels;
}

export function paintSpectrogram(
  canvas: HTMLCanvasElement,
  columns: Int32Array[] | undefined,
  rows: number,
  cssWidth: number,
  cssHeight: number,
  devicePixelRatio: number,
): void {
  const tile = clearedTile(canvas, cssWidth, cssHeight, devicePixelRatio);
  if (!tile) return;
  const { ctx, width, height } = tile;
  if (!columns || columns.length === 0 || rows <= 0) return;
  const image = new ImageData(spectrogramPixels(columns, rows), columns.length, rows);
  const source = document.createElement('canvas');
  source.width = columns.length;
  source.height = rows;
  source.getContext('2d')?.putImageData(image, 0, 0);
  // Frames and bins are cells: stretch them without blurring one into the next.
  ctx.imageSmoothingEnabled = false;
  ctx.drawImage(source, 0, 0, width, height);
}
