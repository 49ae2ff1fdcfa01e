// Saving audio: as it is, under another name, or the selection alone. One save runs at a time;
// a save asked for meanwhile is ignored. A new file ("無題…") has no path yet and always asks.
import { fileNameOf, folderOf } from '../model/paths';
import type { TabState } from '../model/tab.svelte';
import type { Context } from './context';
import { busy, logError } from './context';
import { showAnalysisMenu } from './files';
import type { CommandTable } from './table';

export const SAVE_AS_TITLE = '名前をつけて保存する';
export const INVALID_PATH_MESSAGE = '不正なファイルパスです';

// Runs one save; false at once when another is running.
async function oneAtATime(ctx: Context, save: () => Promise<boolean>): Promise<boolean> {
  if (ctx.ws.saving) return false;
  ctx.ws.saving = true;
  try {
    return await save();
  } finally {
    ctx.ws.saving = false;
  }
}

// Asks where to write a copy of the tab's audio; null when nothing is to be written. A cancelled
// dialog, or a declined overwrite, rejects the call and is only logged. An empty answer, the
// file's own path, or the path of another open file (whose data the copy would replace in the
// back end) is refused with the error box.
async function askPath(ctx: Context, tab: TabState): Promise<string | null> {
  let answer: string;
  try {
    answer = await ctx.api.ShowSavePathDialog(folderOf(tab.path), tab.name, SAVE_AS_TITLE, '.wav');
  } catch (error) {
    logError(error);
    return null;
  }
  if (answer === '' || answer === tab.path || ctx.ws.findTab(answer)) {
    await ctx.api.ShowErrorMessageDialog(INVALID_PATH_MESSAGE).catch(logError);
    return null;
  }
  return answer;
}

// Whether the back end holds a file under `path`.
async function isOpenUnder(ctx: Context, path: string): Promise<boolean> {
  return ctx.api.GetNumOfFrames(path).then(
    () => true,
    () => false,
  );
}

async function saveAs(ctx: Context, tab: TabState): Promise<boolean> {
  const path = await askPath(ctx, tab);
  if (path === null) return false;
  try {
    await busy(ctx, `${fileNameOf(path)} に保存しています`, () => ctx.api.CreateWavAsOtherFile(tab.path, path));
  } catch (error) {
    logError(error);
    // The back end keeps the file under the new path even when writing it failed: the tab
    // follows, and stays unsaved.
    if (await isOpenUnder(ctx, path)) tab.path = path;
    return false;
  }
  tab.path = path;
  tab.audioSaved();
  ctx.ws.recent.touch(path);
  await showAnalysisMenu(ctx);
  return true;
}

async function saveInPlace(ctx: Context, tab: TabState): Promise<boolean> {
  try {
    await busy(ctx, `${tab.name} を保存しています`, () => ctx.api.SaveWav(tab.path));
  } catch (error) {
    logError(error);
    return false;
  }
  tab.audioSaved();
  ctx.ws.recent.touch(tab.path);
  await showAnalysisMenu(ctx);
  return true;
}

// Saves a tab's audio the way "saveAudioFile" does; false when it was not saved.
export function saveAudio(ctx: Context, tab: TabState): Promise<boolean> {
  return oneAtATime(ctx, () => (tab.untitled ? saveAs(ctx, tab) : saveInPlace(ctx, tab)));
}

export function saveAudioAs(ctx: Context, tab: TabState): Promise<boolean> {
  return oneAtATime(ctx, () => saveAs(ctx, tab));
}

// Writes the selected frames to a new file; the tab keeps its path and its unsaved state.
export function saveSelection(ctx: Context, tab: TabState): Promise<boolean> {
  return oneAtATime(ctx, async () => {
    const path = await askPath(ctx, tab);
    if (path === null) return false;
    const { start, end } = tab.selection;
    try {
      await busy(ctx, `選択範囲を ${fileNameOf(path)} に保存しています`, () =>
        ctx.api.SaveWavRange(tab.path, folderOf(path), fileNameOf(path), start, end),
      );
    } catch (error) {
      logError(error);
      return false;
    }
    return true;
  });
}

// Runs a save command on the current tab.
const onCurrent =
  (save: (ctx: Context, tab: TabState) => Promise<boolean>) =>
  async (ctx: Context): Promise<void> => {
    if (ctx.ws.current) await save(ctx, ctx.ws.current);
  };

export const saveCommands = {
  saveAudioFile: onCurrent(saveAudio),
  saveAudioFileAsOtherFile: onCurrent(saveAudioAs),
  saveRangeAudioFile: onCurrent(saveSelection),
} satisfies Partial<CommandTable>;
