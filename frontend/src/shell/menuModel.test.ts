import { describe, expect, it } from 'vitest';
import {
  acceleratorHint,
  acceleratorOfKey,
  acceleratorTable,
  normalizeAccelerator,
  parseMenuModel,
} from './menuModel';
import type { KeyPress } from './menuModel';

const press = (code: string, mods: Partial<KeyPress> = {}): KeyPress => ({
  code,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});

describe('accelerators', () => {
  it.each([
    ['CmdOrCtrl+Shift+O', press('KeyO', { ctrlKey: true, shiftKey: true })],
    ['CmdOrCtrl+Shift+O', press('KeyO', { metaKey: true, shiftKey: true })],
    ['Shift+Alt+Z', press('KeyZ', { shiftKey: true, altKey: true })],
    ['Alt+N', press('KeyN', { altKey: true })],
    ['CmdOrCtrl+,', press('Comma', { ctrlKey: true })],
    ['CmdOrCtrl+.', press('Period', { ctrlKey: true })],
    ['CmdOrCtrl+1', press('Digit1', { ctrlKey: true })],
    ['CmdOrCtrl+1', press('Numpad1', { ctrlKey: true })],
    ['Shift+F11', press('F11', { shiftKey: true })],
    ['F2', press('F2')],
    ['Delete', press('Delete')],
  ])('%s matches its key press', (accelerator, key) => {
    expect(acceleratorOfKey(key)).toBe(normalizeAccelerator(accelerator));
  });

  it('tells combinations apart by every modifier', () => {
    const table = new Set(['F5', 'Shift+F5', 'Alt+F5', 'CmdOrCtrl+O', 'CmdOrCtrl+Shift+O'].map(normalizeAccelerator));
    expect(table.size).toBe(5);
    expect(acceleratorOfKey(press('KeyO'))).not.toBe(normalizeAccelerator('CmdOrCtrl+O'));
    expect(acceleratorOfKey(press('ArrowLeft', { ctrlKey: true }))).toBeNull();
  });

  it('accepts other spellings of the same combination and refuses unknown modifiers', () => {
    expect(normalizeAccelerator('shift+cmdorctrl+o')).toBe('CmdOrCtrl+Shift+O');
    expect(normalizeAccelerator('optionoralt+f5')).toBe('Alt+F5');
    expect(normalizeAccelerator('Hyper+O')).toBeNull();
    expect(normalizeAccelerator('')).toBeNull();
  });

  it('shows hints in the platform’s own way', () => {
    expect(acceleratorHint('CmdOrCtrl+Shift+S', false)).toBe('Ctrl+Shift+S');
    expect(acceleratorHint('CmdOrCtrl+Shift+S', true)).toBe('⇧⌘S');
    expect(acceleratorHint('Shift+Alt+Z', true)).toBe('⌥⇧Z');
    expect(acceleratorHint('', false)).toBe('');
  });
});

describe('the menu model', () => {
  const model = {
    menus: [
      {
        label: 'ファイル',
        items: [
          { id: 'openAudioFile', label: '開く', accelerator: 'CmdOrCtrl+O', action: { kind: 'event', name: 'openAudioFile', data: null } },
          { separator: true },
          {
            label: '保存',
            items: [{ id: 'saveAudioFile', label: '保存', accelerator: 'CmdOrCtrl+S', action: { kind: 'event', name: 'saveAudioFile', data: null } }],
          },
          { id: 'quit', label: '終了', accelerator: '', action: { kind: 'quit' } },
        ],
      },
    ],
  };

  it('finds the commands of submenus by their accelerators', () => {
    const parsed = parseMenuModel(model);
    expect(parsed).not.toBeNull();
    const table = acceleratorTable(parsed!);
    expect([...table.keys()]).toEqual(['CmdOrCtrl+O', 'CmdOrCtrl+S']);
    expect(table.get('CmdOrCtrl+S')?.id).toBe('saveAudioFile');
  });

  it.each([
    null,
    { menus: 'no' },
    { menus: [{ label: 'x' }] },
    { menus: [{ label: 'x', items: [{ label: 'no id', accelerator: '' }] }] },
  ])('refuses a malformed model %j', (data) => {
    expect(parseMenuModel(data)).toBeNull();
  });
});
