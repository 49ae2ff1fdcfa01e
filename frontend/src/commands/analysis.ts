// The analysis panel's modes, F0 correction, F0 and formant files, block search and the
// short-time spectrum window.
import type { FileFilter, Pan } from '../api/records';
import { PAN_NOTICE, analysisPan } from '../model/analysis';
import { frameToPx } from '../model/coords';
import type { FZeroRange, VoicingType } from '../model/fzeroEdit';
import { recomputeSetting } from '../model/fzeroEdit';
import { baseNameOf, folderOf } from '../model/paths';
import type { AnalysisMode, TabState } from '../model/tab.svelte';
import type { Context } from './context';
import { busy, logError } from './context';
import { storeSetting } from './startup';
import type { CommandTable } from './table';
import { scrollTo, select } from './view';

const NO_BLOCK_MESSAGE = '次のブロックが見つかりませんでした';
const TRACK_FILTERS: FileFilter[] = [{ DisplayName: 'Text (*.txt)', Pattern: '*.txt' }];

function showMode(mode: AnalysisMode) {
  return (ctx: Context) => {
    const tab = ctx.ws.current;
    if (!tab) return;
    tab.analysisMode = mode;
    tab.analysisShown = true;
  };
}

// The channel an analysis of one channel reads, or null after telling the user to pick one.
async function oneChannel(ctx: Context, tab: TabState): Promise<Pan | null> {
  const pan = analysisPan(tab.format.NumChannels, tab.pan);
  if (pan === null) await ctx.api.ShowErrorMessageDialog(PAN_NOTICE).catch(logError);
  return pan;
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

// F0 and formant text files: the suffix of the proposed name, the dialogs' titles and what the
// window says while the file is written or read.
const TRACK_FILES = {
  fzero: {
    suffix: '_fzeros',
    exportTitle: 'F0 ファイルに書き出す',
    importTitle: 'F0 ファイルを読み込む',
    exporting: 'F0 を書き出しています',
    importing: 'F0 を読み込んでいます',
  },
  formant: {
    suffix: '_formants',
    exportTitle: 'フォルマントファイルに書き出す',
    importTitle: 'フォルマントファイルを読み込む',
    exporting: 'フォルマントを書き出しています',
    importing: 'フォルマントを読み込んでいます',
  },
} as const;

type Track = keyof typeof TRACK_FILES;

async function exportTrack(ctx: Context, track: Track): Promise<void> {
  const { api, ws } = ctx;
  const tab = ws.current;
  if (!tab) return;
  const pan = await oneChannel(ctx, tab);
  if (pan === null) return;
  const file = TRACK_FILES[track];
  let target: string;
  try {
    target = await api.ShowSavePathDialog(folderOf(tab.path), `${baseNameOf(tab.path)}${file.suffix}.txt`, file.exportTitle, '.txt');
  } catch (error) {
    // Cancelled, or an existing file the user would not overwrite.
    console.info(errorText(error));
    return;
  }
  if (target === '') return;
  try {
    await busy(ctx, file.exporting, () =>
      track === 'fzero'
        ? api.ExportFZeroFile(tab.path, target, ws.settings.fzero, pan)
        : api.ExportFormantFile(tab.path, target, ws.settings.formant, pan),
    );
    ctx.ui.notify(`${target} に書き出しました`);
  } catch (error) {
    logError(error);
    ctx.ui.notify(`書き出せませんでした: ${errorText(error)}`);
  }
}

async function importTrack(ctx: Context, track: Track): Promise<void> {
  const { api, ws } = ctx;
  const tab = ws.current;
  if (!tab) return;
  // An F0 file fills both channels' caches; a formant file the one channel chosen.
  const pan = track === 'fzero' ? tab.pan : await oneChannel(ctx, tab);
  if (pan === null) return;
  const file = TRACK_FILES[track];
  const source = await api.ShowOpenFileDialog(file.importTitle, TRACK_FILTERS);
  if (source === '') return;
  let shiftMSec: number;
  try {
    shiftMSec = await busy(ctx, file.importing, () =>
      track === 'fzero' ? api.ImportFZeroFile(tab.path, source, pan) : api.ImportFormantFile(tab.path, source, pan),
    );
  } catch (error) {
    logError(error);
    ctx.ui.notify(`読み込めませんでした: ${errorText(error)}`);
    // A failed import has emptied the cache it was filling.
    ws.analysis.redraw();
    return;
  }
  await adoptShift(ctx, track, tab, shiftMSec);
  tab.analysisMode = track;
  tab.analysisShown = true;
  ws.analysis.redraw();
}

// The imported file's frame shift becomes the setting's. The caches of the other open files hold
// frames on the old grid, which the new shift would misplace: they are cleared, the imported
// file's own cache is not.
async function adoptShift(ctx: Context, track: Track, tab: TabState, shiftMSec: number): Promise<void> {
  const setting = ctx.ws.settings[track];
  if (shiftMSec === setting.shiftMSec) return;
  if (!(Number.isFinite(shiftMSec) && shiftMSec > 0)) {
    ctx.ui.notify(`ファイルのフレームシフト ${shiftMSec} ms は使えません`);
    return;
  }
  for (const other of ctx.ws.tabs) {
    if (other === tab) continue;
    const clear = track === 'fzero' ? ctx.api.ClearFZeroCache : ctx.api.ClearFSetCache;
    await clear(other.path).catch(logError);
  }
  await storeSetting(ctx, track, { ...setting, shiftMSec }).catch(logError);
}

// Finds the next block after the selection's end, or the one before its start, selects it and
// scrolls it to the middle.
async function searchBlock(ctx: Context, forward: boolean): Promise<void> {
  const { api, ws } = ctx;
  const tab = ws.current;
  if (!tab) return;
  const pan = await oneChannel(ctx, tab);
  if (pan === null) return;
  const frame = forward ? tab.selection.end : tab.selection.start;
  // Past the last frame there is nothing to search.
  if (forward && frame >= tab.frameCount) {
    await api.ShowErrorMessageDialog(NO_BLOCK_MESSAGE).catch(logError);
    return;
  }
  const search = forward ? api.GetForwardBlock : api.GetBackwardBlock;
  let block: [number, number] | null;
  try {
    block = await search(tab.path, frame, ws.settings.segment, pan);
  } catch (error) {
    logError(error);
    return;
  }
  // No block: the back end has shown its message.
  if (!block) return;
  const [start, end] = block;
  select(tab, { start, end });
  scrollTo(tab, frameToPx((start + end) / 2, tab.frameCount, tab.virtualWidth) - tab.visibleWidth / 2);
}

// Searches the F0 of a rectangle's time range again within its frequency range.
export async function recomputeFZero(ctx: Context, tab: TabState, range: FZeroRange): Promise<boolean> {
  const pan = analysisPan(tab.format.NumChannels, tab.pan);
  const setting = recomputeSetting(ctx.ws.settings.fzero, range, tab.sampleRate);
  if (pan === null || setting === null) return false;
  try {
    await ctx.api.UpdateFzeroFrq(tab.path, range.startSec, range.endSec, setting, pan);
  } catch (error) {
    logError(error);
    return false;
  }
  ctx.ws.analysis.redraw();
  return true;
}

// Sets the voicing type of the F0 frames in the selection.
export async function setVoicingType(ctx: Context, tab: TabState, type: VoicingType): Promise<void> {
  const pan = analysisPan(tab.format.NumChannels, tab.pan);
  const { start, end } = tab.selection;
  if (pan === null || end <= start) return;
  try {
    await ctx.api.UpdateFZeroUVType(tab.path, start / tab.sampleRate, end / tab.sampleRate, type, ctx.ws.settings.fzero, pan);
  } catch (error) {
    logError(error);
    return;
  }
  ctx.ws.analysis.redraw();
}

// Sets up the back end's short-time spectrum calculator for a tab's file, channel and settings,
// with a plot `width` × `height` pixels; false when it refused.
export async function initShortTimeSpectrum(ctx: Context, tab: TabState, width: number, height: number): Promise<boolean> {
  const { stsAnalysis, stsView } = ctx.ws.settings;
  try {
    await ctx.api.InitSTSCalculator(tab.path, width, height, stsAnalysis, stsView, tab.pan);
    return true;
  } catch (error) {
    logError(error);
    return false;
  }
}

export const analysisCommands = {
  analyzeNarrowSpectrogram: showMode('narrowSpectrogram'),
  analyzeWideSpectrogram: showMode('wideSpectrogram'),
  analyzePower: showMode('power'),
  analyzeFzero: showMode('fzero'),
  analyzeFormant: showMode('formant'),
  toggleAnalysisVisibility: (ctx) => {
    const tab = ctx.ws.current;
    if (tab) tab.analysisShown = !tab.analysisShown;
  },
  showSTSpectrumDialog: (ctx) => {
    ctx.ws.analysis.stsShown = !ctx.ws.analysis.stsShown;
  },
  exportFZeros: (ctx) => exportTrack(ctx, 'fzero'),
  importFZeros: (ctx) => importTrack(ctx, 'fzero'),
  exportFormants: (ctx) => exportTrack(ctx, 'formant'),
  importFormants: (ctx) => importTrack(ctx, 'formant'),
  searchBlockForward: (ctx) => searchBlock(ctx, true),
  searchBlockBackward: (ctx) => searchBlock(ctx, false),
} satisfies Partial<CommandTable>;
