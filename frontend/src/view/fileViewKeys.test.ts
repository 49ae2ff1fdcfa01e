import { describe, expect, it } from 'vitest';
import type { KeyPress } from './fileViewKeys';
import { fileViewKey } from './fileViewKeys';

const press = (key: string, mods: Partial<KeyPress> = {}): KeyPress => ({
  key,
  shiftKey: false,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  ...mods,
});

describe('the file view keys', () => {
  it.each([
    ['Space plays or stops', press(' '), { kind: 'event', name: 'playOrStopAudio' }],
    ['← moves the cursor', press('ArrowLeft'), { kind: 'arrow', direction: 'left', mode: 'move' }],
    ['Shift+→ extends', press('ArrowRight', { shiftKey: true }), { kind: 'arrow', direction: 'right', mode: 'extend' }],
    ['Ctrl+Shift+← shrinks', press('ArrowLeft', { shiftKey: true, ctrlKey: true }), { kind: 'arrow', direction: 'left', mode: 'shrink' }],
    ['Home jumps to the head', press('Home'), { kind: 'event', name: 'jumpToHead' }],
    ['End jumps to the tail', press('End'), { kind: 'event', name: 'jumpToTail' }],
    ['Page Down turns a page', press('PageDown'), { kind: 'page', direction: 1 }],
    ['Alt+→ is left to others', press('ArrowRight', { altKey: true }), null],
    ['Ctrl+Space is left to others', press(' ', { ctrlKey: true }), null],
    ['a letter is left to others', press('a'), null],
  ])('%s', (_, key, want) => {
    expect(fileViewKey(key)).toEqual(want);
  });
});
