// Keeps the waveform tiles of one channel: requests the tiles to keep, those on screen first,
// drops the others, and drops every answer that belongs to an older generation (the file
// changed, or the zoom), so a slow answer never paints stale points over a newer drawing.
import type { Coords } from '../api/routes';
import type { TileSpan } from './tiles';

export type TileFetcher = (span: TileSpan, signal: AbortSignal) => Promise<Coords | null>;

interface InFlight {
  generation: number;
  controller: AbortController;
}

export class TileLoader {
  private generationValue = 0;
  private readonly tiles = new Map<number, Coords | null>();
  private readonly inFlight = new Map<number, InFlight>();
  // Tiles off screen, asked for once every tile on screen has arrived: the first picture of a
  // file or a zoom waits for its own tiles only, not for the ones kept around it.
  private waiting: TileSpan[] = [];
  private readonly urgent = new Set<number>();

  constructor(
    private readonly fetchTile: TileFetcher,
    // Called when a tile of the current generation arrives (null: the back end refused it).
    private readonly onTile: (index: number, coords: Coords | null) => void,
    // Runs the requests for the tiles off screen once the last one on screen has arrived: the
    // page passes "after the next frame", so that they do not hold up its painting.
    private readonly later: (run: () => void) => void = (run) => run(),
  ) {}

  get generation(): number {
    return this.generationValue;
  }

  // Forgets every tile and cancels every request: the next `keep` starts afresh.
  reset(): void {
    this.generationValue++;
    this.tiles.clear();
    for (const request of this.inFlight.values()) request.controller.abort();
    this.inFlight.clear();
    this.waiting = [];
    this.urgent.clear();
  }

  tile(index: number): Coords | null | undefined {
    return this.tiles.get(index);
  }

  // Requests the spans not yet held or requested, those `onScreen` first: the others once every
  // one on screen has arrived. Drops the tiles and requests outside them.
  keep(spans: readonly TileSpan[], onScreen: (span: TileSpan) => boolean = () => true): void {
    const wanted = new Set(spans.map((s) => s.index));
    for (const index of this.tiles.keys()) if (!wanted.has(index)) this.tiles.delete(index);
    for (const [index, request] of this.inFlight) {
      if (!wanted.has(index)) {
        request.controller.abort();
        this.inFlight.delete(index);
        this.urgent.delete(index);
      }
    }
    this.waiting = [];
    for (const span of spans) {
      if (this.tiles.has(span.index) || this.inFlight.has(span.index)) continue;
      if (onScreen(span)) {
        this.urgent.add(span.index);
        this.request(span);
      } else {
        this.waiting.push(span);
      }
    }
    this.requestWaiting();
  }

  private requestWaiting(): void {
    if (this.urgent.size > 0) return;
    const waiting = this.waiting;
    this.waiting = [];
    for (const span of waiting) this.request(span);
  }

  private request(span: TileSpan): void {
    const request: InFlight = { generation: this.generationValue, controller: new AbortController() };
    this.inFlight.set(span.index, request);
    const settle = (coords: Coords | null) => {
      // Only the request this map still holds for the tile may answer it.
      if (this.inFlight.get(span.index) !== request || request.generation !== this.generationValue) return;
      this.inFlight.delete(span.index);
      this.urgent.delete(span.index);
      this.tiles.set(span.index, coords);
      this.onTile(span.index, coords);
      if (this.urgent.size === 0 && this.waiting.length > 0) this.later(() => this.requestWaiting());
    };
    this.fetchTile(span, request.controller.signal).then(settle, (error: unknown) => {
      if (request.controller.signal.aborted) return;
      // A transport failure leaves the tile empty for this generation; it is not retried in a
      // loop, and the next reset asks again.
      console.error(error);
      settle(null);
    });
  }
}
