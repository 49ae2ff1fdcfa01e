// What every command works with: the workspace (the model), the back end's operations and
// routes, and the few services of the page that are not the back end. Vitest passes a fake api
// and a fake ui; the page passes the real ones.
import type * as operations from '../api/operations';
import type * as routes from '../api/routes';
import type { PageDialogKind, PageDialogProps, PageDialogResult } from '../model/pageDialogs.svelte';
import type { Workspace } from '../model/workspace.svelte';

export type Api = typeof operations & typeof routes;

// The sound output of one playback: decodes WAV data and plays it on its own clock, which runs
// from when it opened. Vitest passes one with a clock of its own.
export interface AudioOutput {
  // The output clock, in seconds.
  now(): number;
  decode(wav: ArrayBuffer): Promise<AudioPiece>;
  // Plays a decoded piece from `at` on the output clock; `channel` keeps one channel of a
  // two-channel piece (heard on both sides). `started` and `ended` are called when it does.
  play(piece: AudioPiece, at: number, channel: PlayedChannel, events: { started(): void; ended(): void }): void;
  // Stops everything at once and lets the output go.
  close(): Promise<void>;
}

export interface AudioPiece {
  // Seconds.
  readonly duration: number;
}

export type PlayedChannel = 'both' | 'left' | 'right';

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
  // A new sound output for one playback.
  openAudioOutput(): AudioOutput;
  // Opens a web page in the system's browser.
  openExternal(url: string): void;
  // A new menu has been asked for: key presses wait for it. The result is called once the
  // request has settled (`answered` false: it failed).
  expectMenu(): (answered: boolean) => void;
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
