import { describe, expect, it } from 'vitest';
import { LatestOnly } from './latestOnly';

describe('latest-only requests', () => {
  it('run one at a time and skip those overtaken while waiting', async () => {
    const started: number[] = [];
    const superseded: number[] = [];
    let release: (() => void) | undefined;
    const runner = new LatestOnly<number>(async (value, isCurrent) => {
      started.push(value);
      await new Promise<void>((resolve) => (release = resolve));
      if (!isCurrent()) superseded.push(value);
    });
    runner.request(1);
    runner.request(2);
    runner.request(3);
    expect(started).toEqual([1]);
    release!();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(started).toEqual([1, 3]);
    expect(superseded).toEqual([1]);
    release!();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(superseded).toEqual([1]);
  });
});
