// A spectrogram's columns as the back end sends them (0xRRGGBB values from the top row down) in
// the RGBA layout of an image.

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
