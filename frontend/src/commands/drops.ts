// Files dropped onto the window. A browser gives a dropped file's bytes, not its path, so each is
// first stored by the back end under the save directory's "dropped" folder and opened from
// there; the user is told where. WAV files open into the lane under the drop point; then the
// first mark file of the drop is read as the marks of the file just opened, or of that lane's
// current file.
import { ApiError } from '../api/client';
import { planDrop } from '../model/drops';
import { defaultGroups } from '../model/marks.svelte';
import type { TabState } from '../model/tab.svelte';
import type { Context } from './context';
import { logError } from './context';
import { openFiles } from './files';
import { settleUnsavedMarks } from './questions';

// A dropped file as the page holds it: its name and its bytes.
export interface DroppedFile {
  name: string;
  blob: Blob;
}

export const notWavMessage = (name: string) => `${name} は WAV ファイルではないため開けません。`;
export const noSpaceMessage = (name: string) => `ディスクの空き容量が足りないため ${name} を受け取れません。`;
export const storedNotice = (path: string) => `ドロップされたファイルを ${path} に保存しました`;

// Stores one dropped file; its path, or null when it was refused (the user has been told why,
// once the window no longer says it is receiving the file).
async function store(ctx: Context, file: DroppedFile): Promise<string | null> {
  const label = `${file.name} を受け取っています`;
  const before = ctx.ws.busy;
  ctx.ws.busy = { label, progress: 0 };
  let refusal: unknown;
  try {
    const path = await ctx.api.storeDroppedFile(file.blob, file.name, (progress) => (ctx.ws.busy = { label, progress }));
    ctx.ui.notify(storedNotice(path));
    return path;
  } catch (error) {
    refusal = error;
  } finally {
    ctx.ws.busy = before;
  }
  logError(refusal);
  const status = refusal instanceof ApiError ? refusal.status : 0;
  const message = status === 415 ? notWavMessage(file.name) : status === 507 ? noSpaceMessage(file.name) : null;
  if (message) await ctx.api.ShowErrorMessageDialog(message).catch(logError);
  return null;
}

async function readDroppedMarks(ctx: Context, tab: TabState, file: DroppedFile): Promise<void> {
  if (!(await settleUnsavedMarks(ctx, tab))) return;
  const path = await store(ctx, file);
  if (path === null) return;
  tab.marks.load(await ctx.api.ReadMarkFile(tab.path, path, defaultGroups()), path);
  tab.marks.managerShown = true;
}

export async function dropFiles(ctx: Context, files: readonly DroppedFile[], laneIndex: number): Promise<void> {
  const plan = planDrop(files);
  for (const file of plan.refused) await ctx.api.ShowErrorMessageDialog(notWavMessage(file.name)).catch(logError);

  const stored: string[] = [];
  for (const file of plan.audio) {
    const path = await store(ctx, file);
    if (path !== null) stored.push(path);
  }
  const opened = await openFiles(ctx, stored, laneIndex);
  const lane = ctx.ws.lanes[laneIndex];
  const target = opened.at(-1) ?? lane?.shown ?? null;
  if (plan.markFile && target) {
    try {
      await readDroppedMarks(ctx, target, plan.markFile);
    } catch (error) {
      logError(error);
    }
  }
}
