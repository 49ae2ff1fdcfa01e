// The application menu as the back end sends it ("shell:menu"), and its accelerators: key
// combinations such as "CmdOrCtrl+Shift+O", "Alt+F5" or "Delete" that the page matches against
// key presses.

export type MenuAction =
  | { kind: 'event'; name: string; data: unknown }
  | { kind: 'quit' }
  | { kind: 'fullScreen' }
  | { kind: 'unFullScreen' };

export interface MenuCommand {
  id: string;
  label: string;
  accelerator: string;
  action: MenuAction;
}

export interface MenuSeparator {
  separator: true;
}

export interface Submenu {
  label: string;
  items: MenuEntry[];
}

export type MenuEntry = MenuCommand | MenuSeparator | Submenu;

export interface MenuModel {
  menus: Submenu[];
}

export const isSeparator = (entry: MenuEntry): entry is MenuSeparator => 'separator' in entry;
export const isSubmenu = (entry: MenuEntry): entry is Submenu => 'items' in entry;
export const isCommand = (entry: MenuEntry): entry is MenuCommand => 'id' in entry;

function isEntry(value: unknown): value is MenuEntry {
  if (value === null || typeof value !== 'object') return false;
  const entry = value as Record<string, unknown>;
  if (entry.separator === true) return true;
  if (typeof entry.label !== 'string') return false;
  if (Array.isArray(entry.items)) return entry.items.every(isEntry);
  return (
    typeof entry.id === 'string' &&
    typeof entry.accelerator === 'string' &&
    entry.action !== null &&
    typeof entry.action === 'object'
  );
}

// The model of a "shell:menu" event, or null when it is malformed.
export function parseMenuModel(data: unknown): MenuModel | null {
  if (data === null || typeof data !== 'object') return null;
  const menus = (data as { menus?: unknown }).menus;
  if (!Array.isArray(menus) || !menus.every((m) => isEntry(m) && isSubmenu(m))) return null;
  return { menus: menus as Submenu[] };
}

// Every command of the model, submenus included, in menu order.
export function commandsOf(entries: MenuEntry[]): MenuCommand[] {
  return entries.flatMap((entry) =>
    isSubmenu(entry) ? commandsOf(entry.items) : isCommand(entry) ? [entry] : [],
  );
}

interface Combination {
  ctrl: boolean;
  shift: boolean;
  alt: boolean;
  key: string; // "A", "1", ",", "F5", "Delete"
}

// One spelling per combination, so that an accelerator and a key press compare as strings.
function canonical(c: Combination): string {
  return [c.ctrl && 'CmdOrCtrl', c.shift && 'Shift', c.alt && 'Alt', c.key].filter(Boolean).join('+');
}

// "CmdOrCtrl+Shift+o" → "CmdOrCtrl+Shift+O"; modifiers in any order and case; null for an
// empty or unknown spelling.
export function normalizeAccelerator(text: string): string | null {
  if (text === '') return null;
  const parts = text.split('+');
  // "CmdOrCtrl++" would name the plus key; no menu uses it.
  const key = parts.pop();
  if (!key) return null;
  const c: Combination = { ctrl: false, shift: false, alt: false, key: key.length === 1 ? key.toUpperCase() : key };
  for (const part of parts) {
    switch (part.toLowerCase()) {
      case 'cmdorctrl':
      case 'commandorcontrol':
      case 'ctrl':
      case 'control':
      case 'cmd':
      case 'command':
        c.ctrl = true;
        break;
      case 'shift':
        c.shift = true;
        break;
      case 'alt':
      case 'option':
      case 'optionoralt':
        c.alt = true;
        break;
      default:
        return null;
    }
  }
  if (/^f([1-9]|1[0-2])$/i.test(c.key)) c.key = c.key.toUpperCase();
  return canonical(c);
}

// The key of a physical key code, independent of the keyboard layout and of Shift and Alt,
// which change `key` ("<" for Shift+Comma, "å" for Alt+A on a Mac).
function keyOfCode(code: string): string | null {
  let m: RegExpMatchArray | null;
  if ((m = /^Key([A-Z])$/.exec(code))) return m[1] ?? null;
  if ((m = /^(?:Digit|Numpad)([0-9])$/.exec(code))) return m[1] ?? null;
  if (/^F([1-9]|1[0-2])$/.test(code)) return code;
  switch (code) {
    case 'Comma':
      return ',';
    case 'Period':
      return '.';
    case 'Delete':
      return 'Delete';
    default:
      return null;
  }
}

export interface KeyPress {
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

// The accelerator a key press stands for, or null for a key no accelerator uses.
export function acceleratorOfKey(press: KeyPress): string | null {
  const key = keyOfCode(press.code);
  if (key === null) return null;
  return canonical({ ctrl: press.ctrlKey || press.metaKey, shift: press.shiftKey, alt: press.altKey, key });
}

// Accelerator → command, for one model.
export function acceleratorTable(model: MenuModel): Map<string, MenuCommand> {
  const table = new Map<string, MenuCommand>();
  for (const command of commandsOf(model.menus)) {
    const accelerator = normalizeAccelerator(command.accelerator);
    if (accelerator !== null && !table.has(accelerator)) table.set(accelerator, command);
  }
  return table;
}

// Keys a text field uses itself: inside one they edit the text instead of the audio.
const TEXT_EDITING = new Set(['CmdOrCtrl+Z', 'CmdOrCtrl+X', 'CmdOrCtrl+C', 'CmdOrCtrl+V', 'CmdOrCtrl+A', 'Delete']);

export function isTextEditingKey(accelerator: string): boolean {
  return TEXT_EDITING.has(accelerator);
}

// The hint shown beside an item: "Ctrl+Shift+O" on Windows and Linux, "⇧⌘O" on a Mac.
export function acceleratorHint(text: string, mac: boolean): string {
  const accelerator = normalizeAccelerator(text);
  if (accelerator === null) return '';
  if (!mac) return accelerator.replace('CmdOrCtrl', 'Ctrl');
  const parts = accelerator.split('+');
  const key = parts.pop() ?? '';
  const symbols: Record<string, string> = { CmdOrCtrl: '⌘', Shift: '⇧', Alt: '⌥' };
  // The Mac's order of modifier symbols: ⌥ ⇧ ⌘.
  const order = ['Alt', 'Shift', 'CmdOrCtrl'];
  return (
    order
      .filter((m) => parts.includes(m))
      .map((m) => symbols[m])
      .join('') + (key === 'Delete' ? '⌦' : key)
  );
}
