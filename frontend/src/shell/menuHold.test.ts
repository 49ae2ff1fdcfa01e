import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MENU_GRACE_MS, MenuHold } from './menuHold';

describe('MenuHold', () => {
  beforeEach(() => void vi.useFakeTimers());
  afterEach(() => void vi.useRealTimers());

  it('keeps presses only while a menu is awaited, and hands them over in order when it arrives', () => {
    const hold = new MenuHold();
    expect(hold.hold('F5')).toBe(false);
    const settled = hold.expect();
    expect(hold.hold('CmdOrCtrl+1')).toBe(true);
    settled(true);
    expect(hold.hold('F11')).toBe(true);
    expect(hold.arrived()).toEqual(['CmdOrCtrl+1', 'F11']);
    expect(hold.hold('F5')).toBe(false);
    expect(hold.arrived()).toEqual([]);
  });

  it('drops the presses when the request fails, or when no menu comes after the answer', () => {
    const hold = new MenuHold();
    const failed = hold.expect();
    hold.hold('F5');
    failed(false);
    expect(hold.hold('F6')).toBe(false);

    const answered = hold.expect();
    hold.hold('F5');
    answered(true);
    vi.advanceTimersByTime(MENU_GRACE_MS);
    expect(hold.arrived()).toEqual([]);
    expect(hold.hold('F6')).toBe(false);
  });

  it('lets only the latest request end the wait', () => {
    const hold = new MenuHold();
    const first = hold.expect();
    const second = hold.expect();
    first(false);
    expect(hold.hold('F5')).toBe(true);
    second(true);
    vi.advanceTimersByTime(MENU_GRACE_MS - 1);
    expect(hold.arrived()).toEqual(['F5']);
  });
});
