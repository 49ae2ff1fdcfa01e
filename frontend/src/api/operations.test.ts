import { describe, expect, it } from 'vitest';
import * as operations from './operations';

// The back end's one table of bound operations.
import table from '../../../src/shell/operations.cpp?raw';

const boundNames = Array.from(table.matchAll(/\{\s*"(\w+)"\s*,\s*bindOperation\(/g), (m) => m[1]!);

describe('typed operations', () => {
  it('cover every operation the back end binds, under its own name', () => {
    expect(boundNames.length).toBeGreaterThan(0);
    const missing = boundNames.filter((name) => typeof (operations as Record<string, unknown>)[name] !== 'function');
    expect(missing).toEqual([]);
  });
});
