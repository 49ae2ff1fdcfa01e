// Helpers for the back end's HTTP routes (everything that is not a bound operation).
import { ApiError, errorText, getOk, httpFetch } from './client';
import { int16LE, int32LE, splitRows } from './binary';
import type { WaveformCalculateParams } from './records';

export type StreamName = 'nspc' | 'wspc' | 'power' | 'fzero' | 'formant';

// Fetches an analysis stream batch by batch until an empty body, handing each batch's rows to
// `onRows` as it arrives (so drawing can start before the whole result is there). Returns every
// row. `isCurrent` is asked before each request: when it turns false (a newer analysis replaced
// this one) the loop stops and the rows fetched so far are returned.
export async function drainStream(
  name: StreamName,
  rowLength: number,
  onRows?: (rows: Int32Array[]) => void,
  isCurrent: () => boolean = () => true,
): Promise<Int32Array[]> {
  const all: Int32Array[] = [];
  while (isCurrent()) {
    const response = await getOk(`/stream/${name}`);
    const body = await response.arrayBuffer();
    if (body.byteLength === 0) break;
    const rows = splitRows(int32LE(body), rowLength);
    all.push(...rows);
    onRows?.(rows);
  }
  return all;
}

// Fetches a playback blob once; the back end forgets it on the first fetch.
export async function fetchBlob(id: string): Promise<ArrayBuffer> {
  return (await getOk(`/blob/${encodeURIComponent(id)}`)).arrayBuffer();
}

// Drops every blob not yet fetched (playback stopped).
export async function clearBlobs(): Promise<void> {
  await getOk('/blob/clear');
}

// Plot coordinates of a route answer: `size` values per point (2 for a waveform, 3 for a
// short-time spectrum), or null when the answer is not one to draw.
export interface Coords {
  values: Int16Array;
  size: number;
}

async function coordsOf(response: Response, size: number): Promise<Coords | null> {
  if (response.headers.get('x-coord-size') !== String(size)) return null;
  if (!(response.headers.get('x-array-type') ?? '').includes('int16')) return null;
  const body = await response.arrayBuffer();
  if (body.byteLength === 0) return null;
  return { values: int16LE(body), size };
}

// The polyline of one waveform tile as (x, y) pairs; null when the back end refuses the tile
// (an empty file, a stale geometry): the tile is then left empty, as nothing can be drawn.
export async function waveformTile(
  params: WaveformCalculateParams,
  signal?: AbortSignal,
): Promise<Coords | null> {
  const response = await httpFetch('/waveform', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(params),
    signal,
  });
  if (!response.ok) return null;
  return coordsOf(response, 2);
}

// The short-time spectrum at `frame` as (x, y, kind) triples. Gives up after 10 seconds.
export async function shortTimeSpectrum(frame: number, signal?: AbortSignal): Promise<Coords | null> {
  const timeout = AbortSignal.timeout(10_000);
  const response = await httpFetch(`/sts/${Math.trunc(frame)}`, {
    signal: signal ? AbortSignal.any([signal, timeout]) : timeout,
  });
  if (!response.ok) throw new ApiError(await errorText(response), response.status);
  return coordsOf(response, 3);
}

// One entry of a folder listing (the file dialogs and the extraction's check for existing files).
export interface FsEntry {
  name: string;
  kind: 'dir' | 'file';
  size: number;
}

export interface FsListing {
  path: string;
  parent: string; // empty at the root
  entries: FsEntry[];
}

// Lists a folder; no path lists the home folder. Rejects with the back end's text when the
// folder cannot be read.
export async function listFolder(path?: string): Promise<FsListing> {
  const query = path ? `?path=${encodeURIComponent(path)}` : '';
  return (await (await getOk(`/shell/fs${query}`)).json()) as FsListing;
}

// Stores a file dropped onto the window (the browser gives its bytes, not its path) under the
// save directory's "dropped" folder, never replacing a file there; resolves with the path of the
// copy. The bytes stream from disk; `onProgress` hears the fraction sent. Rejects with the back
// end's text and status: 415 when the file is not WAV (or a mark file), 507 when the disk is full.
export function storeDroppedFile(file: Blob, name: string, onProgress?: (fraction: number) => void): Promise<string> {
  return new Promise((resolve, reject) => {
    // XMLHttpRequest, not fetch: only it reports the progress of an upload.
    const request = new XMLHttpRequest();
    request.open('POST', `/shell/drop?name=${encodeURIComponent(name)}`);
    request.setRequestHeader('Content-Type', 'application/octet-stream');
    request.responseType = 'text';
    request.upload.onprogress = (event) => {
      if (event.lengthComputable && event.total > 0) onProgress?.(event.loaded / event.total);
    };
    request.onload = () => {
      const response = new Response(request.responseText, { status: request.status });
      if (request.status !== 200) {
        void errorText(response).then((text) => reject(new ApiError(text, request.status)));
        return;
      }
      void response.json().then((body: { path: string }) => resolve(body.path), reject);
    };
    request.onerror = () => reject(new ApiError(`the dropped file ${name} could not be sent`, 0));
    request.send(file);
  });
}
