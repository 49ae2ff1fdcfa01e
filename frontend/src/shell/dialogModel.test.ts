import { describe, expect, it } from 'vitest';
import type { DialogRequest } from './dialogModel';
import {
  DialogQueue,
  escapeAnswer,
  formatSize,
  initialButton,
  isDialogRequest,
  matchesPattern,
} from './dialogModel';

const box = (fields: Partial<DialogRequest>): DialogRequest => ({
  id: '1',
  kind: 'messageBox',
  title: '確認',
  ...fields,
});

describe('matchesPattern', () => {
  it.each([
    ['a.wav', '*.wav', true],
    ['A.WAV', '*.wav', true],
    ['a.wave', '*.wav', false],
    ['a.wav.txt', '*.wav', false],
    ['notes.lbl', '*.mrk;*.lbl;*.txt;*', true],
    ['README', '*.mrk;*.lbl;*.txt;*', true],
    ['x.xk3', '*.xk3', true],
    ['a+b (1).wav', '*.wav', true],
    ['a1.wav', 'a?.wav', true],
    ['a12.wav', 'a?.wav', false],
    ['a.wav', '', false],
  ])('%s against "%s" is %s', (name, pattern, want) => {
    expect(matchesPattern(name, pattern)).toBe(want);
  });
});

describe('message box buttons', () => {
  it('focuses the default button when it is one of the buttons, else the first', () => {
    expect(initialButton(box({ buttons: ['はい', 'いいえ'], defaultButton: 'いいえ' }))).toBe('いいえ');
    expect(initialButton(box({ buttons: ['はい', 'いいえ'], defaultButton: 'Ok' }))).toBe('はい');
    expect(initialButton(box({ buttons: [] }))).toBe('Ok');
  });

  it.each([
    ['a question dismissed answers its own no, never the empty text', ['はい', 'いいえ'], undefined, 'いいえ'],
    ['the cancel button wins', ['保存する', '保存しない', 'キャンセル'], 'キャンセル', 'キャンセル'],
    ['a box with one button answers that button', ['OK'], undefined, 'OK'],
    ['a box given no buttons answers its implicit one', [], undefined, 'Ok'],
    ['a box with no way to say no stays open', ['上書き', '別名'], undefined, null],
  ])('Escape: %s', (_, buttons, cancelButton, want) => {
    expect(escapeAnswer(box({ buttons, cancelButton }))).toBe(want);
  });
});

describe('DialogQueue', () => {
  it('shows dialogs in order and ignores one sent again after a reconnect', () => {
    const queue = new DialogQueue();
    expect(queue.add(box({ id: 'a' }))).toBe(true);
    expect(queue.add(box({ id: 'b' }))).toBe(true);
    expect(queue.add(box({ id: 'a' }))).toBe(false);
    expect(queue.current?.id).toBe('a');
    queue.remove('a');
    expect(queue.current?.id).toBe('b');
    // Answered already: a late resend must not show it a second time.
    expect(queue.add(box({ id: 'a' }))).toBe(false);
    expect(queue.size).toBe(1);
  });

  it('accepts only well-formed requests', () => {
    expect(isDialogRequest({ id: 'x', kind: 'saveFile', title: '' })).toBe(true);
    expect(isDialogRequest({ id: '', kind: 'saveFile' })).toBe(false);
    expect(isDialogRequest({ id: 'x', kind: 'format' })).toBe(false);
    expect(isDialogRequest(null)).toBe(false);
  });
});

describe('file sizes', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1536, '1.5 KB'],
    [10 * 1024, '10 KB'],
    [345 * 1024 * 1024, '345 MB'],
  ])('%d bytes read %s', (bytes, want) => expect(formatSize(bytes)).toBe(want));
});
