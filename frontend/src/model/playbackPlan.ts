// The playback queue: a range of a file is played as consecutive pieces of 6 seconds of the file
// times the playback rate (so each lasts about 6 seconds when heard), kept up to three requested
// ahead of the one playing, and laid end to end on the output clock so that they join without a
// gap. The first piece starts 0.3 seconds after it is ready, which leaves the output time to
// start.

export const PIECE_SECONDS = 6;
export const PIECES_AHEAD = 3;
export const FIRST_PIECE_DELAY = 0.3;

export interface Piece {
  index: number;
  // Seconds of the file.
  startSec: number;
  endSec: number;
}

// The pieces of [startSec, endSec) at `rate`; the last one ends at endSec. Nothing to play gives
// no pieces.
export function planPieces(startSec: number, endSec: number, rate: number): Piece[] {
  const length = PIECE_SECONDS * rate;
  const pieces: Piece[] = [];
  if (!(length > 0)) return pieces;
  // Positions are multiples of the length, not sums, so that no rounding error piles up; a
  // remainder shorter than a microsecond is no piece of its own.
  for (let i = 0; startSec + i * length < endSec - 1e-6; i++) {
    pieces.push({ index: i, startSec: startSec + i * length, endSec: Math.min(endSec, startSec + (i + 1) * length) });
  }
  return pieces;
}

interface Scheduled {
  piece: Piece;
  // On the output clock, seconds.
  at: number;
  duration: number;
}

export class PlaybackPlan {
  readonly pieces: Piece[];
  private requested = 0;
  private startedCount = 0;
  private endedCount = 0;
  private readonly scheduled: Scheduled[] = [];

  constructor(
    readonly startSec: number,
    readonly endSec: number,
    readonly rate: number,
  ) {
    this.pieces = planPieces(startSec, endSec, rate);
  }

  // The pieces to ask for now, in order: as many as keep three asked for and not yet started.
  // Asked again whenever a piece starts or ends.
  nextRequests(): Piece[] {
    const out: Piece[] = [];
    while (this.requested < this.pieces.length && this.requested - this.startedCount < PIECES_AHEAD) {
      out.push(this.pieces[this.requested++]!);
    }
    return out;
  }

  // Places a decoded piece on the output clock and returns when it starts: the first one
  // FIRST_PIECE_DELAY after it was ready, each further one exactly where the previous one ends
  // (or at once, if it came too late for that: a gap rather than a skip).
  schedule(piece: Piece, readyAt: number, duration: number): number {
    const previous = this.scheduled[this.scheduled.length - 1];
    const at = previous ? Math.max(previous.at + previous.duration, readyAt) : readyAt + FIRST_PIECE_DELAY;
    this.scheduled.push({ piece, at, duration });
    return at;
  }

  started(): void {
    this.startedCount++;
  }

  ended(): void {
    this.endedCount++;
  }

  // Every piece has been heard.
  get done(): boolean {
    return this.endedCount >= this.pieces.length;
  }

  // The second of the file heard at `clock` on the output clock: within a piece in proportion
  // to its heard duration (a time-scaled piece is only about its planned length); before the
  // first piece its start, between pieces the end of the last one heard.
  positionAt(clock: number): number {
    let position = this.startSec;
    for (const { piece, at, duration } of this.scheduled) {
      if (clock < at) break;
      if (duration <= 0 || clock >= at + duration) {
        position = piece.endSec;
        continue;
      }
      return piece.startSec + ((clock - at) / duration) * (piece.endSec - piece.startSec);
    }
    return position;
  }
}
