// The shell's own routes: answering dialogs, menu items and closing (listing folders is
// api/routes' listFolder).
import { postJson } from '../api/client';

export async function answerDialog(id: string, answer: string): Promise<void> {
  await postJson('/shell/answer', { id, answer });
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
