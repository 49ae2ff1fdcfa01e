import { describe, expect, it } from 'vitest';
import type { CustomWavFormat } from '../api/records';
import { TabState } from './tab.svelte';
import { MAX_LANES, Workspace } from './workspace.svelte';

const format = { SampleRate: 16000, NumChannels: 1 } as CustomWavFormat;
const tab = (path: string) => new TabState(path, format, 100);

describe('the workspace of lanes and tabs', () => {
  it('opens beside into the first empty lane, else the last', () => {
    const ws = new Workspace();
    expect(ws.home).toBe(true);
    for (let i = 0; i < MAX_LANES; i++) {
      expect(ws.firstEmptyLane()).toBe(i);
      ws.add(tab(`/${i}.wav`), ws.firstEmptyLane());
    }
    expect(ws.firstEmptyLane()).toBe(MAX_LANES - 1);
    expect(ws.home).toBe(false);
    expect(ws.current?.path).toBe('/3.wav');
  });

  it('shows a neighbour when the shown tab closes, and the home screen after the last', () => {
    const ws = new Workspace();
    const [a, b, c] = [tab('/a.wav'), tab('/b.wav'), tab('/c.wav')];
    ws.add(a, 0);
    ws.add(b, 0);
    ws.add(c, 1);
    ws.show(b);
    ws.remove(b);
    expect(ws.lanes[0]!.shown).toBe(a);
    expect(ws.current).toBe(a);
    ws.remove(a);
    expect(ws.lanes[0]!.shown).toBeNull();
    expect(ws.current).toBe(c);
    ws.remove(c);
    expect(ws.current).toBeNull();
    expect(ws.home).toBe(true);
  });

  it('moves a tab between lanes and keeps it current', () => {
    const ws = new Workspace();
    const [a, b, c] = [tab('/a.wav'), tab('/b.wav'), tab('/c.wav')];
    ws.add(a, 0);
    ws.add(b, 0);
    ws.add(c, 1);
    ws.move(b, 1, 0);
    expect(ws.lanes[0]!.tabs).toEqual([a]);
    expect(ws.lanes[0]!.shown).toBe(a);
    expect(ws.lanes[1]!.tabs).toEqual([b, c]);
    expect(ws.current).toBe(b);
    expect(ws.laneOf(b)).toBe(1);
  });
});
