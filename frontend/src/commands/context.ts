// What every command works with: the workspace (the model), the back end's operations and
// routes, and the few services of the page that are not the back end. Vitest passes a fake api
// and a fake ui; the page passes the real ones.
import type * as operations from '../api/operations';
import type * as routes from '../api/routes';
import type { PageDialogKind, PageDialogProps, PageDialogResult } from '../model/pageDialogs.svelte';
import type { Workspace } from '../model/workspace.svelte';

export type Api = typeof operations & typeof routes;

export interface Ui {
  // Shows one of the page's own dialogs; null when cancelled.
  dialog<K extends PageDialogKind>(kind: K, props: PageDialogProps<K>): Promise<PageDialogResult<K> | null>;
  // Whether a text field has the keyboard focus (edits then belong to the field).
  textFieldFocused(): boolean;
  // A short message that needs no answer ("stored in ...").
  notify(text: string): void;
  // The page is being closed or reloaded.
  unloading(): boolean;
  // The back end allowed the close: the window goes.
  closeWindow(): void;
}

export interface Context {
  ws: Workspace;
  api: Api;
  ui: Ui;
}

// Logs a failed call: failures are only logged unless a command names a message to show.
export function logError(error: unknown): void {
  console.error(error);
}

// Opens a page dialog the modal way: only when the back end reports no dialog up, and marked
// visible while it is open.
export async function modal<K extends PageDialogKind>(
  ctx: Context,
  kind: K,
  props: PageDialogProps<K>,
): Promise<PageDialogResult<K> | null> {
  if (await ctx.api.GetDialogVisible()) return null;
  await ctx.api.SetDialogVisible(true);
  try {
    return await ctx.ui.dialog(kind, props);
  } finally {
    await ctx.api.SetDialogVisible(false).catch(logError);
  }
}

// Runs long work with the window showing what is happening.
export async function busy<T>(ctx: Context, label: string, work: () => Promise<T>): Promise<T> {
  const before = ctx.ws.busy;
  ctx.ws.busy = { label };
  try {
    return await work();
  } finally {
    ctx.ws.busy = before;
  }
}
