// Extraction by marks: the pieces of a file that "波形切り出し" writes, one WAV file each.
import type { Mark } from '../api/records';
import { roundHalfAway } from './coords';

export type ExtractMode = 'borders' | 'neighbours' | 'ranges';

export const EXTRACT_MODES: { mode: ExtractMode; label: string }[] = [
  { mode: 'borders', label: 'マークを境にすべて切り出し' },
  { mode: 'neighbours', label: '隣り合うマークの間を切り出し' },
  { mode: 'ranges', label: 'ペアリングされたマーク範囲を切り出し' },
];

export const EXTRACT_FORMATS = [{ format: 'wav', label: 'WAVEファイル' }] as const;
export type ExtractFormat = (typeof EXTRACT_FORMATS)[number]['format'];

// What the dialog settles: how to cut and where the pieces go.
export interface ExtractPlan {
  mode: ExtractMode;
  marginMSec: number;
  prefix: string;
  format: ExtractFormat;
  folder: string;
}

// One piece: frames [start, end) of the file, numbered k.
export interface Piece {
  k: number;
  start: number;
  end: number;
}

export function marginFrames(marginMSec: number, sampleRate: number): number {
  return roundHalfAway((marginMSec / 1000) * sampleRate);
}

export function pieceName(prefix: string, k: number): string {
  return `${prefix}_${k}.wav`;
}

// A piece with nothing in it (two marks on one frame, a mark at the very end) is not written.
export function isEmptyPiece(piece: Piece): boolean {
  return piece.end <= piece.start;
}

// The pieces of `marks` (in list order) for a mode. With borders, each mark starts a piece that
// runs to the next mark, the last one to the end of the file; between neighbours takes every
// other of those pieces; paired ranges are the range marks themselves. The margin moves every
// cut that far before its mark, so each piece starts ahead of its own mark and stops ahead of
// the next, and the pieces of the borders still follow one another without overlap; ranges take
// no margin.
export function extractionPieces(marks: readonly Mark[], mode: ExtractMode, margin: number, frameCount: number): Piece[] {
  const clamp = (frame: number) => Math.min(frameCount, Math.max(0, frame));
  if (mode === 'ranges') {
    return marks
      .filter((m) => m.lenFrm > 0)
      .map((m, i) => ({ k: i + 1, start: clamp(m.frame), end: clamp(m.frame + m.lenFrm) }));
  }
  const step = mode === 'borders' ? 1 : 2;
  const pieces: Piece[] = [];
  for (let i = 0; i < marks.length; i += step) {
    const next = marks[i + 1];
    pieces.push({
      k: i + 1,
      start: clamp(marks[i]!.frame - margin),
      end: next ? clamp(next.frame - margin) : frameCount,
    });
  }
  return pieces;
}

// The pieces a plan writes, empty ones left out, with their file names.
export function plannedPieces(
  marks: readonly Mark[],
  plan: Pick<ExtractPlan, 'mode' | 'marginMSec' | 'prefix'>,
  sampleRate: number,
  frameCount: number,
): (Piece & { name: string })[] {
  return extractionPieces(marks, plan.mode, marginFrames(plan.marginMSec, sampleRate), frameCount)
    .filter((p) => !isEmptyPiece(p))
    .map((p) => ({ ...p, name: pieceName(plan.prefix, p.k) }));
}
