// The dialog requests the back end sends (event "shell:dialog") and the decisions the dialog host
// makes about them, kept apart from the components so they can be tested without a browser.
import type { FileFilter } from '../api/records';

export type DialogKind = 'messageBox' | 'openFile' | 'openDir' | 'saveFile';
export type MessageType = 'error' | 'warning' | 'question' | 'info';

export interface DialogRequest {
  id: string;
  kind: DialogKind;
  type?: MessageType;
  title: string;
  message?: string;
  buttons?: string[];
  defaultButton?: string;
  cancelButton?: string;
  defaultFolder?: string;
  defaultName?: string;
  filters?: FileFilter[];
  canCreateFolders?: boolean;
}

// A message box given no buttons has the one button a desktop shell shows then.
export const IMPLICIT_BUTTON = 'Ok';

export function buttonsOf(request: DialogRequest): string[] {
  const buttons = request.buttons?.filter((b) => b !== '') ?? [];
  return buttons.length > 0 ? buttons : [IMPLICIT_BUTTON];
}

// The button focused when the box opens: the default button when it is one of the buttons,
// else the first.
export function initialButton(request: DialogRequest): string {
  const buttons = buttonsOf(request);
  return buttons.includes(request.defaultButton ?? '') ? request.defaultButton! : buttons[0]!;
}

const NEGATIVE_ANSWERS = ['いいえ', 'No', 'Cancel', 'Abort', 'キャンセル'];

// The answer Escape gives, or null when Escape must not close the box. An empty answer is never
// used for a box with several buttons: the back end counts anything but a "no" as a yes, so a
// dismissed overwrite question must answer the box's own "no".
export function escapeAnswer(request: DialogRequest): string | null {
  const buttons = buttonsOf(request);
  if (request.cancelButton && buttons.includes(request.cancelButton)) return request.cancelButton;
  if (buttons.length === 1) return buttons[0]!;
  return buttons.find((b) => NEGATIVE_ANSWERS.includes(b)) ?? null;
}

// The dialogs waiting to be shown, oldest first. A page that reconnects is sent the pending
// dialogs again; a request already held is not added twice.
export class DialogQueue {
  private items: DialogRequest[] = [];
  private readonly answered = new Set<string>();

  add(request: DialogRequest): boolean {
    if (this.answered.has(request.id) || this.items.some((r) => r.id === request.id)) return false;
    this.items.push(request);
    return true;
  }

  get current(): DialogRequest | undefined {
    return this.items[0];
  }

  get size(): number {
    return this.items.length;
  }

  remove(id: string): void {
    this.items = this.items.filter((r) => r.id !== id);
    this.answered.add(id);
  }
}

// Whether a file name matches a filter pattern such as "*.wav" or "*.mrk;*.lbl;*.txt;*":
// patterns separated by ";", "*" any run of characters, "?" one character, letters compared
// without case (as the desktop dialogs do).
export function matchesPattern(name: string, pattern: string): boolean {
  return pattern
    .split(';')
    .map((p) => p.trim())
    .filter((p) => p !== '')
    .some((p) => globToRegExp(p).test(name));
}

function globToRegExp(glob: string): RegExp {
  const body = Array.from(glob, (c) => {
    if (c === '*') return '.*';
    if (c === '?') return '.';
    return c.replace(/[.+^${}()|[\]\\]/g, '\\$&');
  }).join('');
  return new RegExp(`^${body}$`, 'iu');
}

// A size for the file list: bytes up to 1 KiB, then KiB, MiB, GiB with one decimal below 10.
export function formatSize(bytes: number): string {
  const units = ['B', 'KB', 'MB', 'GB', 'TB'];
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit++;
  }
  const digits = unit === 0 || value >= 10 ? 0 : 1;
  return `${value.toFixed(digits)} ${units[unit]}`;
}

const KINDS: readonly string[] = ['messageBox', 'openFile', 'openDir', 'saveFile'];

// Checks the shape of an event's data before the host trusts it.
export function isDialogRequest(data: unknown): data is DialogRequest {
  if (data === null || typeof data !== 'object') return false;
  const r = data as Record<string, unknown>;
  return typeof r.id === 'string' && r.id !== '' && typeof r.kind === 'string' && KINDS.includes(r.kind);
}
