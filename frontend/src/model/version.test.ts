import { describe, expect, it } from 'vitest';
import { isNewerVersion, isWebAddress } from './version';

describe('the version check', () => {
  it.each([
    ['9.3.0', '9.2.0', true],
    ['9.2.1', '9.2.0', true],
    ['9.2.0', '9.2.0', false],
    ['9.1.9', '9.2.0', false],
    // The first number is not compared.
    ['10.1.0', '9.2.0', false],
    ['8.3.0', '9.2.0', true],
    ['9.10.0', '9.9.0', true],
    ['', '9.2.0', false],
    ['9.3', '9.2.0', false],
    ['v9.3.0', '9.2.0', false],
  ])('%s published, %s running: newer is %s', (published, current, newer) => {
    expect(isNewerVersion(published, current)).toBe(newer);
  });

  it('opens web addresses only', () => {
    expect(isWebAddress('https://example.com/download')).toBe(true);
    expect(isWebAddress('javascript:alert(1)')).toBe(false);
    expect(isWebAddress('file:///etc/passwd')).toBe(false);
    expect(isWebAddress('not a url')).toBe(false);
  });
});
