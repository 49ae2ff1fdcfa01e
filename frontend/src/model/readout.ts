// What the analysis panel reads out under the pointer: the time and the frequency or level at
// the pointer, and on the F0 and formant tracks the values of the nearest frame, taken from the
// rows the back end drew.
import type { Axis } from './axes';
import { dbOfPowerRow, hzOfRow, valueAtY } from './axes';
import { pxToSeconds } from './coords';
import { voicingLabel } from './fzeroEdit';
import type { AnalysisMode } from './tab.svelte';

// The height the panel asks the back end to draw tracks in: far more rows than pixels, so a row
// stands for a tenth of a hertz or so and the readouts are exact enough; drawing scales them down.
export const VALUE_ROWS = 10000;

export interface ReadoutItem {
  label: string;
  value: string;
}

// The row of drawing `rows` whose x lies closest to `x` (pixels from the drawing's left edge),
// within `reach` pixels; rows are [x, y, …].
export function nearestRow(rows: readonly Int32Array[], x: number, reach: number): Int32Array | null {
  let best: Int32Array | null = null;
  let distance = reach;
  for (const row of rows) {
    const d = Math.abs(row[0]! - x);
    if (d <= distance) {
      // Equal distances keep the earlier row: the one on the left.
      if (best && d === distance) continue;
      best = row;
      distance = d;
    }
  }
  return best;
}

// Every formant drawn at the column nearest to `x`, lowest index first: [index, y] pairs.
export function formantsNear(rows: readonly Int32Array[], x: number, reach: number): [number, number][] {
  const nearest = nearestRow(rows, x, reach);
  if (!nearest) return [];
  return rows
    .filter((row) => row[0] === nearest[0])
    .map((row) => [row[2]!, row[1]!] as [number, number])
    .sort((a, b) => a[0] - b[0]);
}

export interface PointerReadout {
  mode: AnalysisMode;
  axis: Axis;
  // The pointer: x in virtual pixels of the file, y in pixels from the top of the plot.
  x: number;
  y: number;
  plotHeight: number;
  virtualWidth: number;
  durationSec: number;
  // The tracks as last drawn, with the drawing's left edge in virtual pixels.
  rows: readonly Int32Array[] | null;
  startPx: number;
  // How far (in pixels) a frame may lie from the pointer to be read.
  reach: number;
  maxDecibel: number;
}

const hz = (v: number) => `${v.toFixed(1)} Hz`;

export function readoutAt(p: PointerReadout): ReadoutItem[] {
  const items: ReadoutItem[] = [{ label: '時刻', value: `${pxToSeconds(p.x, p.virtualWidth, p.durationSec).toFixed(3)} s` }];
  const value = valueAtY(p.axis, p.y, p.plotHeight);
  items.push(
    p.axis.unit === 'dB' ? { label: 'レベル', value: `${value.toFixed(1)} dB` } : { label: '周波数', value: hz(value) },
  );
  if (!p.rows) return items;
  const x = p.x - p.startPx;
  if (p.mode === 'fzero') {
    const row = nearestRow(p.rows, x, p.reach);
    if (row) items.push({ label: 'F0', value: `${hz(hzOfRow(p.axis, row[1]!, VALUE_ROWS))} (${voicingLabel(row[2]!)})` });
  } else if (p.mode === 'formant') {
    for (const [index, y] of formantsNear(p.rows, x, p.reach)) {
      items.push({ label: `F${index + 1}`, value: hz(hzOfRow(p.axis, y, VALUE_ROWS)) });
    }
  } else if (p.mode === 'power') {
    const row = nearestRow(p.rows, x, p.reach);
    // A point on the bottom edge or below stands for silence.
    if (row && row[1]! < VALUE_ROWS) {
      items.push({ label: 'パワー', value: `${dbOfPowerRow(p.maxDecibel, row[1]!, VALUE_ROWS).toFixed(1)} dB` });
    }
  }
  return items;
}
