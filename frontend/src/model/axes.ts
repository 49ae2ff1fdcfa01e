// Value axes of the analysis drawings (frequency in Hz, level in dB): the mapping between a
// value and its position along the axis, the ticks to label it with, and the values the back
// end's rows stand for.
import type { STSAnalysisSetting, STSViewSetting, SpectrogramSetting } from '../api/records';
import { roundHalfAway } from './coords';

export type Unit = 'Hz' | 'dB' | 's';

// `lo` sits at the start of the axis (the bottom of a vertical axis, the left of a horizontal
// one), `hi` at its end.
export interface Axis {
  lo: number;
  hi: number;
  log: boolean;
  unit: Unit;
}

export interface Tick {
  value: number;
  // 0 at lo, 1 at hi.
  fraction: number;
  label: string;
}

// Where a value lies along the axis: 0 at lo, 1 at hi (outside for values beyond them).
export function fractionOf(axis: Axis, value: number): number {
  if (axis.log) {
    const lo = Math.log10(axis.lo);
    const span = Math.log10(axis.hi) - lo;
    return span > 0 && value > 0 ? (Math.log10(value) - lo) / span : 0;
  }
  const span = axis.hi - axis.lo;
  return span !== 0 ? (value - axis.lo) / span : 0;
}

export function valueAtFraction(axis: Axis, fraction: number): number {
  if (axis.log) {
    const lo = Math.log10(axis.lo);
    return 10 ** (lo + fraction * (Math.log10(axis.hi) - lo));
  }
  return axis.lo + fraction * (axis.hi - axis.lo);
}

// The value under a pointer `y` pixels from the top of a vertical axis `height` pixels tall.
export function valueAtY(axis: Axis, y: number, height: number): number {
  return height > 0 ? valueAtFraction(axis, 1 - y / height) : axis.lo;
}

export function yOfValue(axis: Axis, value: number, height: number): number {
  return (1 - fractionOf(axis, value)) * height;
}

// The frequency a row of the back end's F0 and formant drawings stands for: the middle of the
// frequencies that fall into the row (rows count from the top of a drawing `height` rows tall).
export function hzOfRow(axis: Axis, row: number, height: number): number {
  return valueAtY(axis, row + 0.5, height);
}

// The level a row of the power drawing stands for: the top of the drawing is the setting's
// maximum level, the bottom 0 dB.
export function dbOfPowerRow(maxDecibel: number, row: number, height: number): number {
  return height > 0 ? maxDecibel * (1 - row / height) : 0;
}

// The frequencies a spectrogram image spans from its bottom row to its top row: the back end
// lays whole transform bins over the rows, from the bin of the lowest to that of the highest
// frequency asked for.
export function spectrogramAxis(setting: SpectrogramSetting, sampleRate: number): Axis {
  const binHz = sampleRate / setting.fftPoints;
  const bin = (hz: number) => Math.trunc(hz / binHz);
  return { lo: bin(setting.minHz) * binHz, hi: bin(setting.maxHz) * binHz, log: false, unit: 'Hz' };
}

// The axes of the short-time spectrum's plot: frequency from left to right over the bins shown,
// level from the bottom up.
export function shortTimeSpectrumAxes(
  analysis: STSAnalysisSetting,
  view: STSViewSetting,
  sampleRate: number,
): { hz: Axis; db: Axis } {
  const binHz = sampleRate / analysis.fftPoints;
  const lo = view.isLogScale && view.dispMinHz <= 0 ? 1 : view.dispMinHz;
  let lowBin = roundHalfAway(lo / binHz);
  if (view.isLogScale && lowBin <= 0) lowBin = 1;
  const highBin = roundHalfAway(view.dispMaxHz / binHz);
  return {
    hz: { lo: lowBin * binHz, hi: highBin * binHz, log: view.isLogScale, unit: 'Hz' },
    db: { lo: roundHalfAway(view.dispMinDb), hi: roundHalfAway(view.dispMaxDb), log: false, unit: 'dB' },
  };
}

function label(value: number, step: number): string {
  const decimals = step >= 1 ? 0 : Math.min(6, Math.ceil(-Math.log10(step) - 1e-9));
  return value.toFixed(decimals);
}

// Labelled ticks along an axis `length` pixels long, at least `minGap` pixels apart: round
// steps of 1, 2 or 5 times a power of ten on a linear axis; decades, then 2 and 5 within
// them, then every digit, on a logarithmic one.
export function axisTicks(axis: Axis, length: number, minGap = 28): Tick[] {
  const lo = Math.min(axis.lo, axis.hi);
  const hi = Math.max(axis.lo, axis.hi);
  if (!(length > 0) || !(hi > lo) || (axis.log && lo <= 0)) return [];
  return axis.log ? logTicks(axis, lo, hi, length, minGap) : linearTicks(axis, lo, hi, length, minGap);
}

function linearTicks(axis: Axis, lo: number, hi: number, length: number, minGap: number): Tick[] {
  const smallest = ((hi - lo) * minGap) / length;
  const magnitude = 10 ** Math.floor(Math.log10(smallest));
  const step = [1, 2, 5, 10].map((m) => m * magnitude).find((s) => s >= smallest * (1 - 1e-9))!;
  const ticks: Tick[] = [];
  for (let i = Math.ceil(lo / step - 1e-9); i * step <= hi + step * 1e-9; i++) {
    // Whole multiples of the step, so 0.1 + 0.2 never shows as 0.30000000000000004.
    const value = Number((i * step).toPrecision(12));
    ticks.push({ value, fraction: fractionOf(axis, value), label: label(value, step) });
  }
  return ticks;
}

function logTicks(axis: Axis, lo: number, hi: number, length: number, minGap: number): Tick[] {
  const pxPerDecade = length / (Math.log10(hi) - Math.log10(lo));
  const candidates = [[1, 2, 3, 4, 5, 6, 7, 8, 9], [1, 2, 5], [1]];
  // The densest set of mantissas whose closest neighbours (9 → 10 for every digit, 5 → 10 for
  // 1-2-5, one decade for decades alone) stay apart.
  const closest = [Math.log10(10 / 9), Math.log10(10 / 5), 1];
  let index = candidates.findIndex((_, i) => closest[i]! * pxPerDecade >= minGap);
  if (index < 0) index = candidates.length - 1;
  const mantissas = candidates[index]!;
  // Decades too close together: label every n-th decade.
  const everyDecades = index === candidates.length - 1 ? Math.max(1, Math.ceil(minGap / pxPerDecade)) : 1;
  const ticks: Tick[] = [];
  for (let decade = Math.floor(Math.log10(lo)); 10 ** decade <= hi; decade++) {
    if (decade % everyDecades !== 0) continue;
    for (const m of mantissas) {
      const value = Number((m * 10 ** decade).toPrecision(12));
      if (value < lo * (1 - 1e-9) || value > hi * (1 + 1e-9)) continue;
      ticks.push({ value, fraction: fractionOf(axis, value), label: label(value, 10 ** decade) });
    }
  }
  return ticks;
}

// A value as the readouts show it, with its unit.
export function formatValue(value: number, unit: Unit): string {
  switch (unit) {
    case 's':
      return `${value.toFixed(3)} s`;
    case 'dB':
      return `${value.toFixed(1)} dB`;
    default:
      return `${value.toFixed(value >= 1000 ? 0 : 1)} Hz`;
  }
}
