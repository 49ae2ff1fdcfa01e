// Correcting the F0 track: a rectangle drawn on the F0 display names a time range and the
// frequency range its frames are searched again in; a time range's voicing type is set by hand.
import type { FZeroSetting } from '../api/records';
import { roundHalfAway } from './coords';
import type { Axis } from './axes';
import { valueAtY } from './axes';

// The voicing types, in the order of the setting's colours, with their names.
export const VOICING_TYPES = [
  { type: 1, label: '有声' },
  { type: 0, label: '無声' },
  { type: 2, label: 'F0 不可視' },
  { type: 3, label: '単一バンド' },
  { type: -1, label: '不明' },
] as const;

export type VoicingType = (typeof VOICING_TYPES)[number]['type'];

const FALLBACK_COLOURS = ['blue', 'red', 'green', 'pink', 'yellow'];

export function voicingColour(setting: Pick<FZeroSetting, 'colors'>, type: number): string {
  const index = VOICING_TYPES.findIndex((v) => v.type === type);
  if (index < 0) return 'gray';
  return setting.colors[index] ?? FALLBACK_COLOURS[index]!;
}

export function voicingLabel(type: number): string {
  return VOICING_TYPES.find((v) => v.type === type)?.label ?? String(type);
}

// Whether frames of a voicing type are drawn: the setting hides voiced or unvoiced frames; the
// types set by hand always show.
export function voicingShown(setting: Pick<FZeroSetting, 'showVoice' | 'showUNVoice'>, type: number): boolean {
  if (type === 1) return setting.showVoice;
  if (type === 0) return setting.showUNVoice;
  return true;
}

export interface FZeroRange {
  startSec: number;
  endSec: number;
  minHz: number;
  maxHz: number;
}

// Where the drawing lies: the file's width in virtual pixels and its duration, and the height of
// the F0 display with its frequency axis.
export interface FZeroDisplay {
  virtualWidth: number;
  durationSec: number;
  height: number;
  axis: Axis;
}

// The range a rectangle between two pointer positions names: x in virtual pixels of the file,
// y in pixels from the top of the display, both clamped to the drawing.
export function rectangleRange(
  a: { x: number; y: number },
  b: { x: number; y: number },
  display: FZeroDisplay,
): FZeroRange {
  const seconds = (x: number) =>
    display.virtualWidth > 0 ? Math.min(1, Math.max(0, x / display.virtualWidth)) * display.durationSec : 0;
  const hz = (y: number) => valueAtY(display.axis, Math.min(display.height, Math.max(0, y)), display.height);
  const [h1, h2] = [hz(a.y), hz(b.y)];
  return {
    startSec: Math.min(seconds(a.x), seconds(b.x)),
    endSec: Math.max(seconds(a.x), seconds(b.x)),
    minHz: Math.min(h1, h2),
    maxHz: Math.max(h1, h2),
  };
}

// The setting the recomputation runs with: the analysis range becomes the rectangle's whole
// hertz (widened outwards); null when the range is too narrow to hold two candidate periods at
// the file's rate.
export function recomputeSetting(setting: FZeroSetting, range: FZeroRange, sampleRate: number): FZeroSetting | null {
  const anaMinHz = Math.max(1, Math.floor(range.minHz));
  const anaMaxHz = Math.ceil(range.maxHz);
  const minLag = roundHalfAway(sampleRate / anaMaxHz);
  const maxLag = roundHalfAway(sampleRate / anaMinHz);
  if (!(anaMaxHz > anaMinHz) || maxLag - minLag < 2 || range.endSec <= range.startSec) return null;
  return { ...setting, anaMinHz, anaMaxHz };
}

// The frame keys a time range reaches, first and last included: the back end recomputes (or
// re-types) the cached frames from two shifts after the range's start to one shift after its
// end.
export function keysOfRange(
  startSec: number,
  endSec: number,
  sampleRate: number,
  shiftMSec: number,
): { first: number; last: number } {
  const b = roundHalfAway(startSec * sampleRate);
  const c = roundHalfAway(endSec * sampleRate);
  const r = roundHalfAway((shiftMSec / 1000) * sampleRate);
  if (r <= 0) return { first: 0, last: -1 };
  return { first: Math.floor(b / r) + 2, last: Math.floor(c / r) + 1 };
}
