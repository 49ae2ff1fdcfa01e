import { describe, expect, it } from 'vitest';
import { PlaybackPlan, planPieces } from './playbackPlan';

const spans = (startSec: number, endSec: number, rate: number) =>
  planPieces(startSec, endSec, rate).map((p) => [p.startSec, p.endSec]);

describe('planPieces', () => {
  it.each([
    // A selection of 1.5 … 14 s: pieces of 6 s, the last one cut at the end.
    ['a selection at rate 1', 1.5, 14, 1, [[1.5, 7.5], [7.5, 13.5], [13.5, 14]]],
    // A whole 20 s file.
    ['a whole file at rate 1', 0, 20, 1, [[0, 6], [6, 12], [12, 18], [18, 20]]],
    // Half speed: 3 s of the file last 6 s when heard.
    ['rate 0.5', 0, 10, 0.5, [[0, 3], [3, 6], [6, 9], [9, 10]]],
    // Double speed: 12 s of the file per piece.
    ['rate 2', 2, 30, 2, [[2, 14], [14, 26], [26, 30]]],
    ['a range of exactly two pieces', 0, 12, 1, [[0, 6], [6, 12]]],
  ])('%s', (_, startSec, endSec, rate, want) => {
    expect(spans(startSec, endSec, rate)).toEqual(want);
  });

  it('gives no pieces for nothing to play', () => {
    expect(planPieces(5, 5, 1)).toEqual([]);
    expect(planPieces(6, 5, 1)).toEqual([]);
    expect(planPieces(0, 5, 0)).toEqual([]);
  });

  it('piles up no rounding error over an hour at rate 0.3', () => {
    const pieces = planPieces(0, 3600, 0.3);
    expect(pieces).toHaveLength(2000);
    expect(pieces[1999]!.startSec).toBeCloseTo(3598.2, 9);
    expect(pieces.every((p, i) => i === 0 || p.startSec === pieces[i - 1]!.endSec)).toBe(true);
  });
});

describe('PlaybackPlan', () => {
  it('keeps three pieces asked for ahead of the one playing', () => {
    const plan = new PlaybackPlan(0, 40, 1); // 7 pieces
    expect(plan.nextRequests().map((p) => p.index)).toEqual([0, 1, 2]);
    expect(plan.nextRequests()).toEqual([]);
    plan.started(); // piece 0 plays: 1 and 2 are ahead, one more may be asked for
    expect(plan.nextRequests().map((p) => p.index)).toEqual([3]);
    plan.ended();
    expect(plan.nextRequests()).toEqual([]);
    plan.started();
    plan.started();
    expect(plan.nextRequests().map((p) => p.index)).toEqual([4, 5]);
    plan.started();
    expect(plan.nextRequests().map((p) => p.index)).toEqual([6]);
    expect(plan.nextRequests()).toEqual([]);
  });

  it('starts the first piece 0.3 s after it is ready and joins the others end to end', () => {
    const plan = new PlaybackPlan(0, 15, 1);
    const [a, b, c] = plan.pieces;
    expect(plan.schedule(a!, 10, 6)).toBeCloseTo(10.3, 12);
    // Ready long before its turn: it waits for the end of the previous one.
    expect(plan.schedule(b!, 11, 6)).toBeCloseTo(16.3, 12);
    // Ready after its turn: it starts when it is ready, leaving a gap instead of a skip.
    expect(plan.schedule(c!, 23, 3)).toBe(23);
  });

  it('maps the output clock to the second of the file heard, through time-scaled pieces', () => {
    // Rate 2: pieces of 12 s of the file, heard in about 6 s each.
    const plan = new PlaybackPlan(1, 20, 2);
    const [a, b] = plan.pieces;
    plan.schedule(a!, 0, 6.02); // plays 0.3 … 6.32
    plan.schedule(b!, 1, 3.5); // 7 s of the file, plays 6.32 … 9.82
    expect(plan.positionAt(0)).toBe(1);
    expect(plan.positionAt(0.3)).toBe(1);
    expect(plan.positionAt(0.3 + 3.01)).toBeCloseTo(7, 9);
    expect(plan.positionAt(6.32 + 1.75)).toBeCloseTo(16.5, 9);
    expect(plan.positionAt(100)).toBe(20);
  });

  it('is done when every piece has ended', () => {
    const plan = new PlaybackPlan(0, 7, 1);
    plan.started();
    plan.ended();
    expect(plan.done).toBe(false);
    plan.started();
    plan.ended();
    expect(plan.done).toBe(true);
  });
});
