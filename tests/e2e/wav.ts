// Reading WAV files in the browser tests: the fmt fields and the sample bytes of the data chunk,
// to compare what the program wrote with what sox made.
import { readFileSync } from 'node:fs';

export interface Wav {
  channels: number;
  sampleRate: number;
  bitsPerSample: number;
  data: Buffer;
}

export function readWav(path: string): Wav {
  const bytes = readFileSync(path);
  if (bytes.toString('ascii', 0, 4) !== 'RIFF' || bytes.toString('ascii', 8, 12) !== 'WAVE') {
    throw new Error(`${path} is not a RIFF WAVE file`);
  }
  let fmt: Omit<Wav, 'data'> | null = null;
  for (let at = 12; at + 8 <= bytes.length; ) {
    const id = bytes.toString('ascii', at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    const body = at + 8;
    if (id === 'fmt ') {
      fmt = {
        channels: bytes.readUInt16LE(body + 2),
        sampleRate: bytes.readUInt32LE(body + 4),
        bitsPerSample: bytes.readUInt16LE(body + 14),
      };
    } else if (id === 'data') {
      if (!fmt) throw new Error(`${path}: data before fmt`);
      return { ...fmt, data: bytes.subarray(body, body + size) };
    }
    at = body + size + (size % 2);
  }
  throw new Error(`${path} has no data chunk`);
}
