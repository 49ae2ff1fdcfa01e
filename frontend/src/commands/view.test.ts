import { describe, expect, it } from 'vitest';
import type { CustomWavFormat } from '../api/records';
import { frameToViewX, visibleFrames } from '../model/coords';
import type { RegionProps } from '../model/pageDialogs.svelte';
import { TabState } from '../model/tab.svelte';
import { fakeContext } from './fakeContext';
import { arrowKey, viewCommands } from './view';

// 100 s at 10 kHz (1 000 000 frames), 4000 px wide, 1000 px shown from 500 px (12.5 s).
function viewing(channels = 2, region: ((p: RegionProps) => { start: number; end: number } | null) | null = null) {
  const fake = fakeContext({}, region ? { region } : {});
  fake.ctx.ws.settings.general = {
    arrowKeyShiftMSec: 10,
    movePlayheadAfterPlayback: false,
    selectSameColorMarkOnly: true,
    disableWaveformWheelScroll: false,
  };
  const tab = new TabState('/a.wav', { SampleRate: 10000, NumChannels: channels } as CustomWavFormat, 1_000_000);
  Object.assign(tab, { virtualWidth: 4000, scrollPx: 500, visibleWidth: 1000 });
  fake.ctx.ws.add(tab, 0);
  return { ...fake, tab };
}

describe('selecting', () => {
  it('selects everything, or the visible part', () => {
    const { ctx, tab } = viewing();
    viewCommands.selectAllSamples(ctx);
    expect(tab.selection).toEqual({ start: 0, end: 1_000_000 });
    viewCommands.selectViewRegion(ctx);
    expect(tab.selection).toEqual({ start: 125_000, end: 375_000 });
  });

  it('selects a typed range and brings it into view', async () => {
    const { ctx, tab, calls, dialogs } = viewing(2, () => ({ start: 900_000, end: 950_000 }));
    tab.selection = { start: 10, end: 20 };
    await viewCommands.showSelectedRegionDialog(ctx);
    expect(dialogs).toEqual([
      { kind: 'region', props: { title: '指定範囲を選択', start: 10, end: 20, frameCount: 1_000_000, sampleRate: 10000 } },
    ]);
    expect(calls.map((c) => [c.name, ...c.args])).toEqual([
      ['GetDialogVisible'],
      ['SetDialogVisible', true],
      ['SetDialogVisible', false],
    ]);
    expect(tab.selection).toEqual({ start: 900_000, end: 950_000 });
    const x = frameToViewX(900_000, tab);
    expect(x).toBeGreaterThanOrEqual(0);
    expect(x).toBeLessThan(1000);
  });

  it('changes nothing when the dialog is cancelled', async () => {
    const { ctx, tab } = viewing(2, () => null);
    await viewCommands.showSelectedRegionDialog(ctx);
    await viewCommands.showRegionDialog(ctx);
    expect(tab.selection).toEqual({ start: 0, end: 0 });
    expect([tab.virtualWidth, tab.scrollPx]).toEqual([4000, 500]);
  });

  it('moves and extends with the arrow keys by "arrowKeyShiftMSec", keeping the moved edge in view', () => {
    const { ctx, tab } = viewing();
    tab.selection = { start: 200_000, end: 200_000 };
    arrowKey(ctx, tab, 'right', 'move');
    expect(tab.selection).toEqual({ start: 200_100, end: 200_100 });
    arrowKey(ctx, tab, 'left', 'extend');
    expect(tab.selection).toEqual({ start: 200_000, end: 200_100 });
    tab.selection = { start: 999_990, end: 999_990 };
    arrowKey(ctx, tab, 'right', 'extend');
    expect(tab.selection).toEqual({ start: 999_990, end: 1_000_000 });
    expect(visibleFrames(tab).end).toBe(1_000_000);
  });

  it('jumps to the head and the tail', () => {
    const { ctx, tab } = viewing();
    viewCommands.jumpToTail(ctx);
    expect(tab.selection).toEqual({ start: 1_000_000, end: 1_000_000 });
    expect(tab.scrollPx).toBe(3000);
    viewCommands.jumpToHead(ctx);
    expect(tab.selection).toEqual({ start: 0, end: 0 });
    expect(tab.scrollPx).toBe(0);
  });
});

describe('zooming', () => {
  it('zooms in and out around the cursor when it is in view', () => {
    const { ctx, tab } = viewing();
    tab.selection = { start: 200_000, end: 200_000 }; // 300 px into the view
    viewCommands.zoomin(ctx);
    expect(tab.virtualWidth).toBe(8000);
    expect(frameToViewX(200_000, tab)).toBe(300);
    viewCommands.zoomout(ctx);
    viewCommands.zoomout(ctx);
    expect(tab.virtualWidth).toBe(2000);
    expect(frameToViewX(200_000, tab)).toBe(300);
  });

  it('zooms around the middle of the view when the cursor is out of it', () => {
    const { ctx, tab } = viewing();
    const middle = visibleFrames(tab);
    viewCommands.zoomin(ctx);
    expect(visibleFrames(tab).start + visibleFrames(tab).end).toBeCloseTo(middle.start + middle.end, -2);
  });

  it('fits the whole file, and shows a typed range', async () => {
    const { ctx, tab } = viewing(2, () => ({ start: 100_000, end: 200_000 }));
    viewCommands.zoomOutToFit(ctx);
    expect([tab.virtualWidth, tab.scrollPx]).toEqual([1000, 0]);
    await viewCommands.showRegionDialog(ctx);
    expect(visibleFrames(tab)).toEqual({ start: 100_000, end: 200_000 });
  });
});

describe('channels', () => {
  it('switches between left, right and both on a two-channel file', () => {
    const { ctx, tab } = viewing();
    viewCommands.panningLeft(ctx);
    expect(tab.pan).toBe(-1);
    viewCommands.panningRight(ctx);
    expect(tab.pan).toBe(1);
    viewCommands.panningCenter(ctx);
    expect(tab.pan).toBe(0);
  });

  it('keeps a one-channel file on its only channel', () => {
    const { ctx, tab } = viewing(1);
    viewCommands.panningRight(ctx);
    viewCommands.panningLeft(ctx);
    expect(tab.pan).toBe(0);
  });
});
