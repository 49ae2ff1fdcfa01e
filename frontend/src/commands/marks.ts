// Marks and mark files: adding, deleting, pairing and editing marks of the current file, moving
// the selection between marks and onto zero crossings, reading and writing mark files, and
// cutting the file into pieces by its marks.
import type { FileFilter, Mark, Pan } from '../api/records';
import { plannedPieces } from '../model/extraction';
import {
  deleteQuestion,
  markAt,
  newMark,
  pairMarks,
  regionToNext,
  regionToPrevious,
  unpairMarks,
} from '../model/marks.svelte';
import { baseNameOf, folderOf } from '../model/paths';
import type { TabState } from '../model/tab.svelte';
import type { Context } from './context';
import { busy, logError, modal } from './context';
import { settleUnsavedMarks } from './questions';
import { reveal, select } from './view';
import type { CommandTable } from './table';

export const OPEN_MARK_FILE_TITLE = 'マークファイルを開く';
export const SAVE_MARK_FILE_TITLE = 'マークファイルに名前をつけて保存する';
export const MARK_FILE_FILTERS: FileFilter[] = [
  { DisplayName: 'XK3 (*.xk3)', Pattern: '*.xk3' },
  { DisplayName: 'XK2 (*.xk2)', Pattern: '*.xk2' },
  { DisplayName: 'XMK (*.xmk)', Pattern: '*.xmk' },
  { DisplayName: 'テキスト (*.mrk;*.lbl;*.txt;*)', Pattern: '*.mrk;*.lbl;*.txt;*' },
];
export const SELECT_MARK_MESSAGE = 'マークを選択してください';
export const ADD_MARK_MESSAGE = 'マークを追加してください';
export const CHOOSE_FOLDER_TITLE = '保存先フォルダを選択する';

// ---- Mark files ----------------------------------------------------------------------------

// Tabs whose marks are being written: a second save meanwhile is ignored.
const savingMarks = new WeakSet<TabState>();

async function askMarkPath(ctx: Context, tab: TabState): Promise<string | null> {
  const named = tab.marks.filePath === '' || tab.marks.untitled ? tab.path : tab.marks.filePath;
  try {
    const path = await ctx.api.ShowSavePathDialog(folderOf(named), baseNameOf(named), SAVE_MARK_FILE_TITLE, '.xk3');
    return path === '' ? null : path;
  } catch (error) {
    // Cancelled, or an existing file the user chose not to overwrite.
    logError(error);
    return null;
  }
}

// Writes the marks as they are now; marks changed while the file is written stay unsaved.
async function writeMarks(ctx: Context, tab: TabState, path: string): Promise<boolean> {
  if (savingMarks.has(tab)) return false;
  savingMarks.add(tab);
  const { list, groups } = tab.marks;
  try {
    await ctx.api.WriteMarkFile(list, groups, tab.path, path);
  } catch (error) {
    logError(error);
    // Marks a user believes saved must not be lost quietly: say so.
    await ctx.api
      .ShowErrorMessageDialog(`マークファイルを保存できませんでした。\n${error instanceof Error ? error.message : String(error)}`)
      .catch(logError);
    return false;
  } finally {
    savingMarks.delete(tab);
  }
  tab.marks.filePath = path;
  tab.marks.markSaved(list, groups);
  return true;
}

// Marks are only ever written as XK3. A list read from another format (text labels, XK2, XMK)
// is saved under a name asked for, so that the file it came from keeps its content.
const keepsItsFormat = (path: string) => path.endsWith('.xk3');

// Saves a tab's marks the way "saveMarkFile" does; false when they were not saved.
export async function saveMarkFile(ctx: Context, tab: TabState): Promise<boolean> {
  const { filePath } = tab.marks;
  if (filePath === '') return false;
  const path = tab.marks.untitled || !keepsItsFormat(filePath) ? await askMarkPath(ctx, tab) : filePath;
  return path !== null && writeMarks(ctx, tab, path);
}

async function saveMarkFileAs(ctx: Context, tab: TabState): Promise<boolean> {
  if (tab.marks.filePath === '' && tab.marks.list.length === 0) return false;
  const path = await askMarkPath(ctx, tab);
  return path !== null && writeMarks(ctx, tab, path);
}

// Reads a mark file into a tab; a failure keeps the marks the tab had.
export async function readMarkFile(ctx: Context, tab: TabState, path: string): Promise<boolean> {
  try {
    const data = await ctx.api.ReadMarkFile(tab.path, path, tab.marks.groups);
    const dropped = tab.marks.load(data, path);
    if (dropped > 0) ctx.ui.notify(`同じ位置のマーク ${dropped} 個を読み込みませんでした`);
    return true;
  } catch (error) {
    logError(error);
    ctx.ui.notify(`マークファイルを読み込めませんでした: ${error instanceof Error ? error.message : String(error)}`);
    return false;
  }
}

async function openMarkFile(ctx: Context, tab: TabState): Promise<void> {
  if (!(await settleUnsavedMarks(ctx, tab))) return;
  const path = await ctx.api.ShowOpenFileDialog(OPEN_MARK_FILE_TITLE, MARK_FILE_FILTERS);
  if (path !== '') await readMarkFile(ctx, tab, path);
}

// ---- Marks ---------------------------------------------------------------------------------

function addMark(tab: TabState): void {
  if (tab.marks.filePath === '') tab.marks.startNew();
  const { start, end } = tab.selection;
  const { mark } = tab.marks.add(newMark(start, end - start, tab.pan));
  tab.marks.select([mark]);
}

async function deleteMarks(ctx: Context, tab: TabState): Promise<void> {
  const selected = tab.marks.selected;
  if (selected.length === 0) return;
  if (!(await ctx.api.ShowQuestionFileDialog(deleteQuestion(selected)))) return;
  tab.marks.remove(selected);
}

async function extendRegion(ctx: Context, tab: TabState, toNext: boolean): Promise<void> {
  const { list, selected } = tab.marks;
  const region = toNext ? regionToNext(list, selected, tab.frameCount) : regionToPrevious(list, selected);
  if (!region) {
    await ctx.api.ShowWarningMessageDialog(SELECT_MARK_MESSAGE).catch(logError);
    return;
  }
  select(tab, { start: region.start, end: region.end });
  // The mark selection walks on, so the next key press takes the next step.
  if (region.mark) tab.marks.select([region.mark]);
  reveal(tab, toNext ? region.end : region.start);
}

async function editProperties(ctx: Context, tab: TabState): Promise<void> {
  const marks = tab.marks.selected;
  if (marks.length === 0) {
    await ctx.api.ShowWarningMessageDialog(SELECT_MARK_MESSAGE).catch(logError);
    return;
  }
  const changes = await modal(ctx, 'markProperty', {
    marks,
    groups: tab.marks.groups,
    sampleRate: tab.sampleRate,
    frameCount: tab.frameCount,
    taken: (pan, frame) => markAt(tab.marks.list, pan, frame) !== undefined,
  });
  if (!changes) return;
  for (const mark of marks) {
    // A place taken meanwhile leaves that mark as it was.
    if (tab.marks.list.includes(mark)) tab.marks.update(mark, changes);
  }
}

async function editGroups(ctx: Context, tab: TabState): Promise<void> {
  const groups = await modal(ctx, 'markGroups', { groups: tab.marks.groups });
  if (groups) tab.marks.setGroups(groups);
}

// ---- Zero crossings ------------------------------------------------------------------------

// The channel a search runs on: the mark's own channel, else the one the view shows. A file of
// one channel takes 0 for its channel.
function searchPan(tab: TabState, pan: number): Pan {
  if (tab.format.NumChannels < 2) return 0;
  return pan === -1 || pan === 1 ? pan : tab.pan;
}

async function zeroCross(ctx: Context, tab: TabState, forward: boolean): Promise<void> {
  const { selected } = tab.marks;
  if (selected.length === 0) {
    const { start, end } = tab.selection;
    const frame = await ctx.api.CalcZeroCross(tab.path, start, searchPan(tab, tab.pan), forward);
    select(tab, { start: frame, end: frame + (end - start) });
    reveal(tab, frame);
    return;
  }
  const moves = new Map<Mark, Mark>();
  const taken = new Set(tab.marks.list.map((m) => `${m.pan}:${m.frame}`));
  for (const mark of selected.filter((m) => !m.isLocked)) {
    const pan = searchPan(tab, mark.pan);
    let frame: number;
    try {
      frame = await ctx.api.CalcZeroCross(tab.path, mark.frame, pan, forward);
    } catch (error) {
      logError(error);
      // The back end has told the user the channel is centred; once is enough.
      if (pan === 0 && tab.format.NumChannels >= 2) break;
      continue;
    }
    const key = `${mark.pan}:${frame}`;
    if (frame === mark.frame || taken.has(key) || frame + Math.max(0, mark.lenFrm) > tab.frameCount) continue;
    taken.delete(`${mark.pan}:${mark.frame}`);
    taken.add(key);
    moves.set(mark, { ...mark, frame });
  }
  // Marks changed while the searches ran are left as they now are.
  for (const mark of moves.keys()) if (!tab.marks.list.includes(mark)) moves.delete(mark);
  tab.marks.replace(moves);
}

// ---- Extraction ----------------------------------------------------------------------------

// The names of a folder's entries; null when it cannot be read.
async function namesIn(ctx: Context, folder: string): Promise<Set<string> | null> {
  try {
    return new Set((await ctx.api.listFolder(folder)).entries.map((e) => e.name));
  } catch {
    return null;
  }
}

async function chooseFolder(ctx: Context): Promise<string> {
  try {
    return await ctx.api.ShowOpenDirDialog(CHOOSE_FOLDER_TITLE);
  } finally {
    // The folder dialog marks the back end's dialogs as closed when it goes; the extraction's own
    // dialog is still open.
    await ctx.api.SetDialogVisible(true).catch(logError);
  }
}

export function overwriteQuestion(names: string[]): string {
  const shown = names.slice(0, 10).join('\n');
  const more = names.length > 10 ? `\n… ほか ${names.length - 10} 個` : '';
  return `次のファイルはすでに存在しています。\n${shown}${more}\n上書きして保存しますか？`;
}

async function extractRegions(ctx: Context, tab: TabState): Promise<void> {
  if (tab.marks.list.length === 0) {
    await ctx.api.ShowErrorMessageDialog(ADD_MARK_MESSAGE).catch(logError);
    return;
  }
  // A new file has no folder of its own: its pieces go to the home folder unless chosen.
  const folder = folderOf(tab.path) || (await ctx.api.listFolder().catch(() => null))?.path || '';
  const plan = await modal(ctx, 'extractRegion', {
    marks: tab.marks.list,
    frameCount: tab.frameCount,
    sampleRate: tab.sampleRate,
    prefix: baseNameOf(tab.path),
    folder,
    chooseFolder: () => chooseFolder(ctx),
    namesIn: (f) => namesIn(ctx, f),
  });
  if (!plan) return;
  const pieces = plannedPieces(tab.marks.list, plan, tab.sampleRate, tab.frameCount);
  if (pieces.length === 0) return;
  // Asked here, before anything is written: the back end writes over a file without asking.
  const existing = await namesIn(ctx, plan.folder);
  const clashes = pieces.map((p) => p.name).filter((name) => existing?.has(name));
  if (clashes.length > 0 && !(await ctx.api.ShowQuestionFileDialog(overwriteQuestion(clashes)))) return;

  let written = 0;
  await busy(ctx, '波形を切り出しています', async () => {
    for (const piece of pieces) {
      ctx.ws.busy = {
        label: `波形を切り出しています (${written + 1} / ${pieces.length}) ${piece.name}`,
        progress: written / pieces.length,
      };
      try {
        await ctx.api.SaveWavRange(tab.path, plan.folder, piece.name, piece.start, piece.end);
      } catch (error) {
        // The back end has shown why (a missing folder, a file it cannot write).
        logError(error);
        break;
      }
      written++;
    }
  });
  ctx.ui.notify(`${written} / ${pieces.length} 個のファイルを ${plan.folder} に書き出しました`);
}

// ---- The table -----------------------------------------------------------------------------

// Runs `work` on the current tab, if there is one.
function onCurrent(work: (ctx: Context, tab: TabState) => Promise<unknown> | void) {
  return async (ctx: Context) => {
    const tab = ctx.ws.current;
    if (tab) await work(ctx, tab);
  };
}

export const markCommands = {
  newMarkFile: onCurrent(async (ctx, tab) => {
    if (await settleUnsavedMarks(ctx, tab)) tab.marks.startNew();
  }),
  openMarkFile: onCurrent(openMarkFile),
  closeMarkFile: onCurrent(async (ctx, tab) => {
    if (await settleUnsavedMarks(ctx, tab)) tab.marks.close();
  }),
  saveMarkFile: onCurrent(saveMarkFile),
  saveMarkFileAs: onCurrent(saveMarkFileAs),
  addMark: onCurrent((_, tab) => addMark(tab)),
  deleteMark: onCurrent(deleteMarks),
  showLabeledMarkSearchDialog: onCurrent((_, tab) => {
    tab.marks.managerShown = true;
    tab.marks.searchRequested = true;
  }),
  showMarkColorDispDialog: onCurrent(editGroups),
  extendRegionToPreviousMark: onCurrent((ctx, tab) => extendRegion(ctx, tab, false)),
  extendRegionToNextMark: onCurrent((ctx, tab) => extendRegion(ctx, tab, true)),
  showExtractRegionDialog: onCurrent(extractRegions),
  pair: onCurrent((_, tab) => {
    const { list, selected } = pairMarks(tab.marks.list, tab.marks.selected);
    tab.marks.setList(list, selected);
  }),
  unpair: onCurrent((_, tab) => {
    const { list, selected } = unpairMarks(tab.marks.list, tab.marks.selected);
    tab.marks.setList(list, selected);
  }),
  showMarkPropertyDialog: onCurrent(editProperties),
  goToZeroCross: onCurrent((ctx, tab) => zeroCross(ctx, tab, true)),
  backToZeroCross: onCurrent((ctx, tab) => zeroCross(ctx, tab, false)),
} satisfies Partial<CommandTable>;
