// The time ruler's ticks and the texts of times: steps of 1, 2 or 5 times a power of ten
// seconds, chosen so that labels never crowd whatever the zoom.

// Steps from 1 µs to 2000 s.
const STEPS: number[] = [];
for (let exponent = -6; exponent <= 3; exponent++) {
  for (const base of [1, 2, 5]) STEPS.push(base * 10 ** exponent);
}

export interface RulerTicks {
  // Seconds between labelled ticks, and the digits after the point their labels need.
  step: number;
  decimals: number;
  // Labelled ticks: their place in pixels from the visible left edge and their time.
  major: { x: number; seconds: number }[];
  // Unlabelled ticks between them.
  minor: number[];
}

// The ticks over the visible part of a file of `durationSec` seconds drawn `virtualWidth`
// pixels wide, labels at least `minLabelPx` apart.
export function rulerTicks(
  scrollPx: number,
  visibleWidth: number,
  virtualWidth: number,
  durationSec: number,
  minLabelPx = 90,
): RulerTicks {
  const secondsPerPx = virtualWidth > 0 ? durationSec / virtualWidth : 0;
  if (secondsPerPx <= 0 || visibleWidth <= 0) return { step: 1, decimals: 0, major: [], minor: [] };
  const step = STEPS.find((s) => s / secondsPerPx >= minLabelPx) ?? STEPS[STEPS.length - 1]!;
  // A step of 2 × 10^n splits into four, the others into five.
  const leading = Math.round(step / 10 ** Math.floor(Math.log10(step) + 1e-9));
  const parts = leading === 2 ? 4 : 5;
  const minorStep = step / parts;
  const first = Math.floor((scrollPx * secondsPerPx) / minorStep);
  const last = Math.ceil(((scrollPx + visibleWidth) * secondsPerPx) / minorStep);
  const major: RulerTicks['major'] = [];
  const minor: number[] = [];
  for (let i = Math.max(0, first); i <= last; i++) {
    const seconds = i * minorStep;
    if (seconds > durationSec + minorStep / 2) break;
    const x = seconds / secondsPerPx - scrollPx;
    if (i % parts === 0) major.push({ x, seconds: (i / parts) * step });
    else minor.push(x);
  }
  return { step, decimals: decimalsOf(step), major, minor };
}

// Digits after the point that a multiple of `step` seconds needs.
export function decimalsOf(step: number): number {
  return Math.max(0, Math.ceil(-Math.log10(step) - 1e-9));
}

export function secondsText(seconds: number, decimals: number): string {
  return seconds.toFixed(decimals);
}

// Digits after the point that tell every frame at `sampleRate` apart.
export function frameDecimals(sampleRate: number): number {
  return sampleRate > 1 ? Math.ceil(Math.log10(sampleRate)) : 0;
}

// A frame as seconds, precise to the frame ("1.23456").
export function frameTimeText(frame: number, sampleRate: number): string {
  return sampleRate > 0 ? (frame / sampleRate).toFixed(frameDecimals(sampleRate)) : '0';
}
