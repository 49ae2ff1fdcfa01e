// Opening audio files: from the file dialog, the recent files, the home screen, drops and the
// command line; each file gets a tab, its sibling mark file is read, and after all files of one
// action the analysis menu is shown with the recent files. Also new empty files, closing a tab
// and the about box.
import type { FileFilter } from '../api/records';
import { newFileFormat } from '../model/audioFormats';
import { TabMarks, defaultGroups } from '../model/marks.svelte';
import { fileNameOf, withExtension } from '../model/paths';
import { TabState } from '../model/tab.svelte';
import type { Context } from './context';
import { busy, logError, modal } from './context';
import { settleUnsaved } from './questions';
import { stop } from './playback';
import type { CommandTable } from './table';

export const OPEN_AUDIO_TITLE = '音源ファイルを開く';
export const NEW_AUDIO_TITLE = '音源ファイルを新規作成';
export const AUDIO_FILTERS: FileFilter[] = [{ DisplayName: 'Wave (*.wav)', Pattern: '*.wav' }];

// Reads the sibling mark file ("a.xk3" beside "a.wav") into the marks of a new tab; none (or one
// that cannot be read) is no message: the file opens without marks.
async function readSiblingMarks(ctx: Context, path: string): Promise<TabMarks> {
  const marks = new TabMarks();
  const markPath = withExtension(path, '.xk3');
  if (markPath === null) return marks;
  try {
    marks.load(await ctx.api.ReadMarkFile(path, markPath, defaultGroups()), markPath);
  } catch {
    // The file opens without marks.
  }
  return marks;
}

// Opens one file into a lane; null when the back end refused it (it has told the user why).
// A file already open is not read again, which would drop its unsaved changes: its tab is shown.
export async function openOne(ctx: Context, path: string, laneIndex: number): Promise<TabState | null> {
  const { api, ws } = ctx;
  const open = ws.findTab(path);
  if (open) {
    ws.recent.touch(path);
    ws.show(open);
    return open;
  }
  let tab: TabState;
  try {
    tab = await busy(ctx, `${fileNameOf(path)} を開いています`, async () => {
      const format = await api.AddAnalysis(path);
      // The mark file needs the audio's format only: it is read while the frames are counted.
      const [frames, marks] = await Promise.all([api.GetNumOfFrames(path), readSiblingMarks(ctx, path)]);
      const opened = new TabState(path, format, frames);
      opened.marks = marks;
      return opened;
    });
  } catch (error) {
    logError(error);
    return null;
  }
  ws.recent.touch(path);
  ws.add(tab, laneIndex);
  return tab;
}

// Shows the analysis menu with the recent files, newest first; keys pressed meanwhile wait for it.
export async function showAnalysisMenu(ctx: Context): Promise<void> {
  const settled = ctx.ui.expectMenu();
  try {
    await ctx.api.ChangeToAnalyzeMenu(ctx.ws.recent.paths());
    settled(true);
  } catch (error) {
    settled(false);
    logError(error);
  }
}

// Opens the files of one action, then shows the analysis menu once.
export async function openFiles(ctx: Context, paths: string[], laneIndex: number): Promise<TabState[]> {
  const opened: TabState[] = [];
  for (const path of paths) {
    const tab = await openOne(ctx, path, laneIndex);
    if (tab) opened.push(tab);
  }
  if (opened.length > 0) await showAnalysisMenu(ctx);
  return opened;
}

export async function openFromDialog(ctx: Context, laneIndex: number): Promise<void> {
  const path = await ctx.api.ShowOpenFileDialog(OPEN_AUDIO_TITLE, AUDIO_FILTERS);
  if (path !== '') await openFiles(ctx, [path], laneIndex);
}

// "新規音源ファイル": an empty file of the chosen format in a new tab of the first lane.
async function newAudioFile(ctx: Context): Promise<void> {
  const choice = await modal(ctx, 'newAudioFile', {});
  if (!choice) return;
  const path = await ctx.api.AddEmptyAudio(choice.bits, choice.sampleRate, choice.channels);
  const frames = await ctx.api.GetNumOfFrames(path);
  ctx.ws.add(new TabState(path, newFileFormat(choice), frames), 0);
  await showAnalysisMenu(ctx);
}

// Closes the current tab after its save questions, stopping its playback before the file is
// released; the home screen and the file-open menu come back after the last.
export async function closeTab(ctx: Context): Promise<void> {
  const tab = ctx.ws.current;
  if (!tab || !(await settleUnsaved(ctx, tab))) return;
  if (tab.playing) await stop();
  await ctx.api.ReleaseAudioData(tab.path).catch(logError);
  ctx.ws.remove(tab);
  if (ctx.ws.home) await ctx.api.ChangeToAudioReadMenu().catch(logError);
}

async function showAbout(ctx: Context): Promise<void> {
  await modal(ctx, 'about', { info: await ctx.api.GetAppInfo() });
}

export const fileCommands = {
  openAudioFile: (ctx) => openFromDialog(ctx, 0),
  openAudioFileBlow: (ctx) => openFromDialog(ctx, ctx.ws.firstEmptyLane()),
  openRecentAudioFile: async (ctx, path) => void (await openFiles(ctx, [path], 0)),
  showNewAudioFileDialog: newAudioFile,
  closeTab,
  showAboutDialog: showAbout,
} satisfies Partial<CommandTable>;
