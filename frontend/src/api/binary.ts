// Decoding of the back end's binary bodies: every number is little-endian.

export function int16LE(bytes: ArrayBuffer): Int16Array {
  const count = Math.floor(bytes.byteLength / 2);
  const view = new DataView(bytes);
  const out = new Int16Array(count);
  for (let i = 0; i < count; i++) out[i] = view.getInt16(i * 2, true);
  return out;
}

export function int32LE(bytes: ArrayBuffer): Int32Array {
  const count = Math.floor(bytes.byteLength / 4);
  const view = new DataView(bytes);
  const out = new Int32Array(count);
  for (let i = 0; i < count; i++) out[i] = view.getInt32(i * 4, true);
  return out;
}

// Splits a flat list into rows of `rowLength` values; a trailing partial row is an error (a body
// cut short by a failed write on the back end).
export function splitRows(values: Int32Array, rowLength: number): Int32Array[] {
  if (rowLength <= 0) throw new Error(`invalid row length ${rowLength}`);
  if (values.length % rowLength !== 0) {
    throw new Error(`stream body of ${values.length} values is not a whole number of rows of ${rowLength}`);
  }
  const rows: Int32Array[] = [];
  for (let i = 0; i < values.length; i += rowLength) rows.push(values.subarray(i, i + rowLength));
  return rows;
}
