import { describe, expect, it } from 'vitest';
import { extractionPieces, marginFrames, pieceName } from './extraction';
import { mark } from './markFixture';


describe('the pieces of an extraction', () => {
  // A file of 1000 frames; the first mark near its start, the last near its end.
  const marks = [mark(5), mark(200, { lenFrm: 100 }), mark(400), mark(990)];

  it.each([
    [
      'borders, no margin: each mark to the next, the last to the end',
      'borders',
      0,
      [
        { k: 1, start: 5, end: 200 },
        { k: 2, start: 200, end: 400 },
        { k: 3, start: 400, end: 990 },
        { k: 4, start: 990, end: 1000 },
      ],
    ],
    [
      'borders with a margin: every cut that far earlier, held inside the file at both ends',
      'borders',
      20,
      [
        { k: 1, start: 0, end: 180 },
        { k: 2, start: 180, end: 380 },
        { k: 3, start: 380, end: 970 },
        { k: 4, start: 970, end: 1000 },
      ],
    ],
    [
      'neighbours: the first, third … mark to the mark after it',
      'neighbours',
      20,
      [
        { k: 1, start: 0, end: 180 },
        { k: 3, start: 380, end: 970 },
      ],
    ],
    ['ranges: the range marks alone, without margin', 'ranges', 20, [{ k: 1, start: 200, end: 300 }]],
  ] as const)('%s', (_, mode, margin, pieces) => {
    expect(extractionPieces(marks, mode, margin, 1000)).toEqual(pieces);
  });

  it('gives an odd last mark between neighbours the rest of the file, and numbers ranges among ranges', () => {
    const three = [mark(0), mark(10), mark(20)];
    expect(extractionPieces(three, 'neighbours', 0, 50)).toEqual([
      { k: 1, start: 0, end: 10 },
      { k: 3, start: 20, end: 50 },
    ]);
    expect(extractionPieces([mark(0, { lenFrm: 5 }), mark(8), mark(10, { lenFrm: 90 })], 'ranges', 0, 50)).toEqual([
      { k: 1, start: 0, end: 5 },
      { k: 2, start: 10, end: 50 },
    ]);
  });

  it('turns the margin into frames and names pieces with the prefix', () => {
    expect(marginFrames(12.5, 16000)).toBe(200);
    expect(marginFrames(0.03125, 16000)).toBe(1);
    expect(pieceName('テイク', 3)).toBe('テイク_3.wav');
  });
});
