// Editing through the clipboard and the edit history, and the steps every edit of the samples
// shares (the signal processing uses them too): when an edit may run, and what follows it.
import { clampSelection, cursorAt } from '../model/selection';
import type { Selection, TabState } from '../model/tab.svelte';
import type { Context } from './context';
import { logError } from './context';
import type { CommandTable } from './table';

// Tabs with an edit under way: the back end takes one edit of a file at a time.
const editing = new WeakSet<TabState>();

// Runs `edit` on the current tab unless it plays, a text field has the keyboard (the key was
// meant for the text), or another edit of the tab is under way. A failed edit is logged.
export async function editCurrent(ctx: Context, edit: (tab: TabState) => Promise<void>): Promise<void> {
  const tab = ctx.ws.current;
  if (!tab || tab.playing || ctx.ui.textFieldFocused() || editing.has(tab)) return;
  editing.add(tab);
  try {
    await edit(tab);
  } catch (error) {
    logError(error);
  } finally {
    editing.delete(tab);
  }
}

// After every successful edit: the new frame count, the selection it leaves (within the file),
// one more edit to save, and every drawing of the file asked for again.
export async function editHappened(ctx: Context, tab: TabState, selection: Selection = tab.selection): Promise<void> {
  tab.frameCount = await ctx.api.GetNumOfFrames(tab.path);
  tab.selection = clampSelection(selection, tab.frameCount);
  tab.edited();
}

// Cut, copy and delete act on a selection; a cursor alone selects nothing to take.
function taken(tab: TabState): Selection | null {
  return tab.selection.end > tab.selection.start ? tab.selection : null;
}

// Cut and delete take the selection out and leave the cursor where it began.
function take(operation: 'Cut' | 'Delete') {
  return (ctx: Context) =>
    editCurrent(ctx, async (tab) => {
      const range = taken(tab);
      if (!range) return;
      await ctx.api[operation](tab.path, range.start, range.end, tab.pan);
      await editHappened(ctx, tab, cursorAt(range.start));
    });
}

async function copy(ctx: Context): Promise<void> {
  await editCurrent(ctx, async (tab) => {
    const range = taken(tab);
    if (range) await ctx.api.Copy(tab.path, range.start, range.end, tab.pan);
  });
}

async function paste(ctx: Context): Promise<void> {
  await editCurrent(ctx, async (tab) => {
    const { start, end } = tab.selection;
    const inserted = await ctx.api.Paste(tab.path, start, end, tab.pan);
    await editHappened(ctx, tab, { start, end: start + inserted });
  });
}

// Undo selects what it put back. An empty history answers [0, 0] and changes nothing; an undo
// that put nothing back at frame 0 answers the same but changes the length, so the frame count
// tells them apart.
async function undo(ctx: Context): Promise<void> {
  await editCurrent(ctx, async (tab) => {
    const [start, restored] = await ctx.api.Undo(tab.path);
    const frameCount = await ctx.api.GetNumOfFrames(tab.path);
    if (start === 0 && restored === 0 && frameCount === tab.frameCount) return;
    tab.frameCount = frameCount;
    tab.selection = clampSelection({ start, end: start + restored }, frameCount);
    tab.undone();
  });
}

export const editCommands = {
  undo,
  cutSamples: take('Cut'),
  copySamples: copy,
  pasteSamples: paste,
  deleteSamples: take('Delete'),
} satisfies Partial<CommandTable>;
