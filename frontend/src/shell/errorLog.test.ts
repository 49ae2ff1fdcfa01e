import { describe, expect, it } from 'vitest';
import { describe as describeValue, logLine } from './errorLog';

describe('log lines', () => {
  it('are one JSON object on one line, even for a multi-line stack', () => {
    const error = new Error('boom');
    const line = logLine('error', describeValue(error), new Date('2024-01-02T03:04:05.678Z'));
    expect(line.endsWith('\n')).toBe(true);
    expect(line.slice(0, -1)).not.toContain('\n');
    const parsed = JSON.parse(line) as Record<string, string>;
    expect(Object.keys(parsed)).toEqual(['time', 'error']);
    expect(parsed.time).toBe('2024-01-02T03:04:05.678Z');
    expect(parsed.error).toContain('boom');
  });

  it('name a rejection "reason" and keep its value readable', () => {
    const parsed = JSON.parse(logLine('reason', describeValue({ code: 7 }))) as Record<string, string>;
    expect(Object.keys(parsed)).toEqual(['time', 'reason']);
    expect(parsed.reason).toBe('{"code":7}');
  });
});
