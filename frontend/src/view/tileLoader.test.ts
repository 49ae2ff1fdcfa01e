import { describe, expect, it } from 'vitest';
import type { Coords } from '../api/routes';
import { TileLoader } from './tileLoader';
import type { TileSpan } from './tiles';
import { tileSpan } from './tiles';

// A fetcher whose answers the test releases one by one.
function controlledFetcher() {
  const pending: { span: TileSpan; signal: AbortSignal; resolve: (c: Coords | null) => void }[] = [];
  const fetchTile = (span: TileSpan, signal: AbortSignal) =>
    new Promise<Coords | null>((resolve) => pending.push({ span, signal, resolve }));
  return { pending, fetchTile };
}

const coords = (marker: number): Coords => ({ values: Int16Array.of(marker, 0), size: 2 });
const settle = () => new Promise((r) => setTimeout(r, 0));
const spans = (...indices: number[]) => indices.map((i) => tileSpan(i, 100000));

describe('TileLoader', () => {
  it('requests each kept tile once and hands over its answer', async () => {
    const { pending, fetchTile } = controlledFetcher();
    const arrived: number[] = [];
    const loader = new TileLoader(fetchTile, (index) => arrived.push(index));
    loader.keep(spans(0, 1, 2));
    loader.keep(spans(0, 1, 2));
    expect(pending.map((p) => p.span.index)).toEqual([0, 1, 2]);
    pending[1]!.resolve(coords(1));
    await settle();
    expect(arrived).toEqual([1]);
    expect(loader.tile(1)?.values[0]).toBe(1);
    loader.keep(spans(1));
    expect(pending.length).toBe(3);
  });

  it('drops an answer of an older generation', async () => {
    const { pending, fetchTile } = controlledFetcher();
    const arrived: Array<[number, number | undefined]> = [];
    const loader = new TileLoader(fetchTile, (index, c) => arrived.push([index, c?.values[0]]));
    loader.keep(spans(3));
    const stale = pending[0]!;
    loader.reset();
    expect(stale.signal.aborted).toBe(true);
    loader.keep(spans(3));
    const fresh = pending[1]!;
    fresh.resolve(coords(2));
    stale.resolve(coords(1));
    await settle();
    expect(arrived).toEqual([[3, 2]]);
    expect(loader.generation).toBe(1);
  });

  it('cancels requests for tiles that scrolled out and forgets their points', async () => {
    const { pending, fetchTile } = controlledFetcher();
    const loader = new TileLoader(fetchTile, () => {});
    loader.keep(spans(0, 1));
    pending[0]!.resolve(coords(0));
    await settle();
    loader.keep(spans(1, 2));
    expect(pending[1]!.signal.aborted).toBe(false);
    expect(loader.tile(0)).toBeUndefined();
    loader.keep(spans(5));
    expect(pending[1]!.signal.aborted).toBe(true);
    expect(pending.map((p) => p.span.index)).toEqual([0, 1, 2, 5]);
  });

  it('asks for the tiles off screen once every tile on screen has arrived, when told to', async () => {
    const { pending, fetchTile } = controlledFetcher();
    const later: (() => void)[] = [];
    const loader = new TileLoader(fetchTile, () => {}, (run) => later.push(run));
    const onScreen = (span: TileSpan) => span.index === 2 || span.index === 3;
    loader.keep(spans(0, 1, 2, 3, 4), onScreen);
    expect(pending.map((p) => p.span.index)).toEqual([2, 3]);
    pending[0]!.resolve(coords(2));
    await settle();
    expect(pending).toHaveLength(2);
    // A scroll meanwhile drops tile 0 from what is kept: it is never asked for.
    loader.keep(spans(1, 2, 3, 4), onScreen);
    pending[1]!.resolve(coords(3));
    await settle();
    expect(pending).toHaveLength(2);
    later.forEach((run) => run());
    expect(pending.map((p) => p.span.index)).toEqual([2, 3, 1, 4]);
    // With the screen's tiles held, the others go out at once.
    loader.keep(spans(2, 3, 4, 5), onScreen);
    expect(pending.map((p) => p.span.index)).toEqual([2, 3, 1, 4, 5]);
  });

  it('leaves a tile empty when its request fails, without asking again', async () => {
    let calls = 0;
    const arrived: Array<Coords | null> = [];
    const loader = new TileLoader(
      () => (calls++, Promise.reject(new Error('connection refused'))),
      (_, c) => arrived.push(c),
    );
    const logged: unknown[] = [];
    const original = console.error;
    console.error = (e: unknown) => logged.push(e);
    try {
      loader.keep(spans(0));
      await settle();
      loader.keep(spans(0));
    } finally {
      console.error = original;
    }
    expect(arrived).toEqual([null]);
    expect(calls).toBe(1);
    expect(logged).toHaveLength(1);
  });
});
