// The shell's own routes: answering dialogs, listing folders for the file dialogs, menu items
// and closing.
import { getOk, postJson } from '../api/client';

export interface FsEntry {
  name: string;
  kind: 'dir' | 'file';
  size: number;
}

export interface FsListing {
  path: string;
  parent: string; // empty at the root
  entries: FsEntry[];
}

export async function answerDialog(id: string, answer: string): Promise<void> {
  await postJson('/shell/answer', { id, answer });
}

// Lists a folder; no path lists the home folder. Rejects with the back end's text when the
// folder cannot be read.
export async function listFolder(path?: string): Promise<FsListing> {
  const query = path ? `?path=${encodeURIComponent(path)}` : '';
  return (await (await getOk(`/shell/fs${query}`)).json()) as FsListing;
}

export async function activateMenuItem(id: string): Promise<void> {
  await postJson(`/shell/menu/${encodeURIComponent(id)}`, null);
}

// Asks the back end to close (the before-close hook decides). From an unloading page only a
// beacon is still delivered.
export function requestClose(fromUnload = false): void {
  if (fromUnload && navigator.sendBeacon('/shell/close')) return;
  void fetch('/shell/close', { method: 'POST', keepalive: true }).catch(() => undefined);
}
