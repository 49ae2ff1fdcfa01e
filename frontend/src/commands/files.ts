// Opening audio files: from the file dialog, the recent files, the home screen, drops and the
// command line; each file gets a tab, its sibling mark file is read, and after all files of one
// action the analysis menu is shown with the recent files.
import type { FileFilter } from '../api/records';
import { defaultGroups } from '../model/marks.svelte';
import { withExtension } from '../model/paths';
import { TabState } from '../model/tab.svelte';
import type { Context } from './context';
import { logError } from './context';
import { settleUnsaved } from './questions';
import { pending } from './table';
import type { CommandTable } from './table';

export const OPEN_AUDIO_TITLE = '音源ファイルを開く';
export const AUDIO_FILTERS: FileFilter[] = [{ DisplayName: 'Wave (*.wav)', Pattern: '*.wav' }];

// Opens one file into a lane; null when the back end refused it (it has told the user why).
export async function openOne(ctx: Context, path: string, laneIndex: number): Promise<TabState | null> {
  const { api, ws } = ctx;
  let tab: TabState;
  try {
    const format = await api.AddAnalysis(path);
    tab = new TabState(path, format, await api.GetNumOfFrames(path));
  } catch (error) {
    logError(error);
    return null;
  }
  ws.recent.touch(path);
  const markPath = withExtension(path, '.xk3');
  if (markPath !== null) {
    try {
      tab.marks.load(await api.ReadMarkFile(path, markPath, defaultGroups()), markPath);
    } catch {
      // No sibling mark file (or one that cannot be read): the file opens without marks.
    }
  }
  ws.add(tab, laneIndex);
  return tab;
}

// Opens the files of one action, then shows the analysis menu once.
export async function openFiles(ctx: Context, paths: string[], laneIndex: number): Promise<TabState[]> {
  const opened: TabState[] = [];
  for (const path of paths) {
    const tab = await openOne(ctx, path, laneIndex);
    if (tab) opened.push(tab);
  }
  if (opened.length > 0) await ctx.api.ChangeToAnalyzeMenu(ctx.ws.recent.paths()).catch(logError);
  return opened;
}

async function openFromDialog(ctx: Context, laneIndex: number): Promise<void> {
  const path = await ctx.api.ShowOpenFileDialog(OPEN_AUDIO_TITLE, AUDIO_FILTERS);
  if (path !== '') await openFiles(ctx, [path], laneIndex);
}

// Closes the current tab after its save questions; the home screen and the file-open menu come
// back after the last.
export async function closeTab(ctx: Context): Promise<void> {
  const tab = ctx.ws.current;
  if (!tab || !(await settleUnsaved(ctx, tab))) return;
  await ctx.api.ReleaseAudioData(tab.path).catch(logError);
  ctx.ws.remove(tab);
  if (ctx.ws.home) await ctx.api.ChangeToAudioReadMenu().catch(logError);
}

export const fileCommands = {
  openAudioFile: (ctx) => openFromDialog(ctx, 0),
  openAudioFileBlow: (ctx) => openFromDialog(ctx, ctx.ws.firstEmptyLane()),
  openRecentAudioFile: async (ctx, path) => void (await openFiles(ctx, [path], 0)),
  showNewAudioFileDialog: pending('showNewAudioFileDialog'),
  closeTab,
  showAboutDialog: pending('showAboutDialog'),
} satisfies Partial<CommandTable>;
