// Loads what an analysis drawing needs for the visible pixels: the spectrogram image (of the
// mode, or behind the F0 and formant points) and the tracks (power, F0, formants), each filled
// into its stream by the back end and drained from it.
import { GetFZeros, GetFormants, GetPowers, GetSpectrogram } from '../../api/operations';
import type { FZeroSetting, FormantSetting, Pan, PowerSetting, SpectrogramSetting } from '../../api/records';
import type { StreamName } from '../../api/routes';
import { drainStream } from '../../api/routes';
import { VALUE_ROWS } from '../../model/readout';
import { spectrogramPixels } from './spectrogramPixels';
import type { AnalysisMode } from '../../model/tab.svelte';

export interface PlotRequest {
  path: string;
  pan: Pan;
  mode: AnalysisMode;
  startPx: number;
  endPx: number;
  totalWidth: number;
  // The spectrogram to draw (the mode's own or the background), or null.
  spectrogram: SpectrogramSetting | null;
  // The tracks' setting, for power, F0 and formants.
  tracks: PowerSetting | FZeroSetting | FormantSetting | null;
  // The analysis and zoom the drawing belongs to, whatever part of the file it shows.
  family: string;
  // What the drawing stands for, to tell an answer still wanted from a stale one.
  key: string;
}

export interface SpectrogramImage {
  // The image as far as it has arrived: its first `filled` of `width` columns, `rows` high,
  // each column put in once as it comes.
  canvas: HTMLCanvasElement;
  filled: number;
  width: number;
  rows: number;
  setting: SpectrogramSetting;
}

export interface PlotData {
  request: PlotRequest;
  image: SpectrogramImage | null;
  // Rows of the tracks: [x, y] power points, [x, y, voicing] F0 frames, [x, y, index] formants;
  // y counts VALUE_ROWS rows from the top.
  tracks: Int32Array[] | null;
  // False while the image is still arriving (the tracks come when it is whole).
  complete: boolean;
}

// Every stream is filled and drained by one request at a time: the operation replaces the
// stream's content, so two drains at once (two panels, or a panel and the print page) would take
// each other's rows.
const tails = new Map<StreamName, Promise<unknown>>();

function withStream<T>(name: StreamName, work: () => Promise<T>): Promise<T> {
  const run = (tails.get(name) ?? Promise.resolve()).then(work);
  tails.set(
    name,
    run.catch(() => undefined),
  );
  return run;
}

type IsCurrent = () => boolean;

// Fills a stream with `fill` and drains it, telling `onRows` of every batch with the size the
// operation reported (rows in all, values a row); null when the request was overtaken meanwhile.
async function fillAndDrain(
  name: StreamName,
  fill: () => Promise<[number, number]>,
  isCurrent: IsCurrent,
  onRows?: (batch: Int32Array[], size: [number, number]) => void,
): Promise<Int32Array[] | null> {
  return withStream(name, async () => {
    if (!isCurrent()) return null;
    const size = await fill();
    const [count, rowLength] = size;
    const rows = count > 0 && rowLength > 0 ? await drainStream(name, rowLength, (batch) => onRows?.(batch, size), isCurrent) : [];
    return isCurrent() ? rows : null;
  });
}

function tracksOf(request: PlotRequest, isCurrent: IsCurrent): Promise<Int32Array[] | null> {
  const { path, pan, startPx, endPx, totalWidth } = request;
  switch (request.mode) {
    case 'power':
      return fillAndDrain(
        'power',
        () => GetPowers(path, startPx, endPx, totalWidth, VALUE_ROWS, request.tracks as PowerSetting, pan),
        isCurrent,
      );
    case 'fzero':
      return fillAndDrain(
        'fzero',
        () => GetFZeros(path, startPx, endPx, totalWidth, VALUE_ROWS, request.tracks as FZeroSetting, pan),
        isCurrent,
      );
    case 'formant':
      return fillAndDrain(
        'formant',
        () => GetFormants(path, startPx, endPx, totalWidth, VALUE_ROWS, request.tracks as FormantSetting, pan),
        isCurrent,
      );
    default:
      return Promise.resolve([]);
  }
}

// The drawing's data, or null when a newer request overtook this one. The image and the tracks
// come from different streams and are asked for at once. A spectrogram takes a request per
// column, so `onPartial` is given the image as far as it has arrived.
export async function loadPlot(
  request: PlotRequest,
  isCurrent: IsCurrent,
  onPartial?: (partial: PlotData) => void,
): Promise<PlotData | null> {
  const setting = request.spectrogram;
  let image: SpectrogramImage | null = null;
  // Each batch of columns goes into the image once, where it belongs.
  const addColumns = (batch: Int32Array[], [width, rows]: [number, number]) => {
    if (!setting || batch.length === 0) return;
    if (!image) {
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = rows;
      image = { canvas, filled: 0, width, rows, setting };
    }
    image.canvas
      .getContext('2d')
      ?.putImageData(new ImageData(spectrogramPixels(batch, rows), batch.length, rows), image.filled, 0);
    image = { ...image, filled: image.filled + batch.length };
    onPartial?.({ request, image, tracks: null, complete: false });
  };
  const [columns, tracks] = await Promise.all([
    setting
      ? fillAndDrain(
          setting.isNarrow ? 'nspc' : 'wspc',
          () => GetSpectrogram(request.path, request.startPx, request.endPx, request.totalWidth, setting, request.pan),
          isCurrent,
          addColumns,
        )
      : Promise.resolve([]),
    request.tracks ? tracksOf(request, isCurrent) : Promise.resolve([]),
  ]);
  if (columns === null || tracks === null || !isCurrent()) return null;
  return { request, image, tracks: request.tracks ? tracks : null, complete: true };
}
