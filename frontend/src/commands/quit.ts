// Quitting: the program's "quit" is acknowledged, every tab settles its unsaved audio and marks
// (a "キャンセル" keeps everything open), the recent files are saved, and the window may close.
import type { Context } from './context';
import { logError } from './context';
import { settleUnsaved } from './questions';
import type { CommandTable } from './table';

let quitting = false;

export async function quit(ctx: Context): Promise<void> {
  // A page going away can no longer answer for its files: it leaves the quit to the program's
  // own time-out instead of acknowledging it.
  if (quitting || ctx.ui.unloading()) return;
  quitting = true;
  try {
    await ctx.api.ReportQuitEvent();
    for (const tab of ctx.ws.tabs) {
      // The file asked about is the one on screen.
      if (tab.unsaved || tab.marks.unsaved) ctx.ws.show(tab);
      if (!(await settleUnsaved(ctx, tab))) return;
    }
    await ctx.api.SaveAudioUsageDatesToFile(ctx.ws.recent.snapshot()).catch(logError);
    await ctx.api.AllowClose();
    ctx.ui.closeWindow();
  } finally {
    quitting = false;
  }
}

export const quitCommands = { quit } satisfies Partial<CommandTable>;
