import { describe, expect, it } from 'vitest';
import type { CustomWavFormat } from '../api/records';
import { TabState } from '../model/tab.svelte';
import { editCommands, editCurrent, editHappened } from './edit';
import { fakeContext } from './fakeContext';

const stereo = { SampleRate: 16000, NumChannels: 2 } as CustomWavFormat;

// A stereo tab of 1000 frames with [100, 300) selected and the right channel chosen.
function editing(answers: Parameters<typeof fakeContext>[0] = {}) {
  const fake = fakeContext(answers);
  const tab = new TabState('/a.wav', stereo, 1000);
  tab.selection = { start: 100, end: 300 };
  tab.pan = 1;
  fake.ctx.ws.add(tab, 0);
  return { ...fake, tab };
}

describe('edits and the selection they leave', () => {
  it.each([
    ['cut collapses to the start', 'cutSamples', 'Cut', [100, 300, 1], 800, { start: 100, end: 100 }],
    ['delete collapses to the start', 'deleteSamples', 'Delete', [100, 300, 1], 800, { start: 100, end: 100 }],
    ['paste selects what it inserted', 'pasteSamples', 'Paste', [100, 300, 1], 1250, { start: 100, end: 550 }],
  ] as const)('%s', async (_, event, operation, args, frames, selection) => {
    const { ctx, calls, tab } = editing({ Paste: () => 450, GetNumOfFrames: () => frames });
    await editCommands[event](ctx);
    expect(calls).toEqual([
      { name: operation, args: ['/a.wav', ...args] },
      { name: 'GetNumOfFrames', args: ['/a.wav'] },
    ]);
    expect(tab.selection).toEqual(selection);
    expect(tab.frameCount).toBe(frames);
    expect(tab.editCount).toBe(1);
    expect(tab.contentVersion).toBe(1);
  });

  it('copies without counting an edit', async () => {
    const { ctx, names, tab } = editing();
    await editCommands.copySamples(ctx);
    expect(names()).toEqual(['Copy']);
    expect(tab.editCount).toBe(0);
    expect(tab.selection).toEqual({ start: 100, end: 300 });
  });

  it('pastes at the cursor as an insertion', async () => {
    const { ctx, calls, tab } = editing({ Paste: () => 40, GetNumOfFrames: () => 1040 });
    tab.selection = { start: 500, end: 500 };
    await editCommands.pasteSamples(ctx);
    expect(calls[0]).toEqual({ name: 'Paste', args: ['/a.wav', 500, 500, 1] });
    expect(tab.selection).toEqual({ start: 500, end: 540 });
  });

  it('takes nothing from a cursor alone', async () => {
    const { ctx, names, tab } = editing();
    tab.selection = { start: 200, end: 200 };
    for (const event of ['cutSamples', 'copySamples', 'deleteSamples'] as const) await editCommands[event](ctx);
    expect(names()).toEqual([]);
    expect(tab.editCount).toBe(0);
  });

  it('undo selects what it put back and takes the edit off the count', async () => {
    let frames = 800;
    const { ctx, names, tab } = editing({ GetNumOfFrames: () => frames, Undo: () => [100, 200] });
    await editCommands.cutSamples(ctx);
    frames = 1000;
    await editCommands.undo(ctx);
    expect(names()).toEqual(['Cut', 'GetNumOfFrames', 'Undo', 'GetNumOfFrames']);
    expect(tab.selection).toEqual({ start: 100, end: 300 });
    expect(tab.frameCount).toBe(1000);
    expect(tab.editCount).toBe(0);
    expect(tab.unsaved).toBe(false);
    expect(tab.contentVersion).toBe(2);
  });

  it('changes nothing when the history is empty', async () => {
    const { ctx, tab } = editing({ Undo: () => [0, 0], GetNumOfFrames: () => 1000 });
    await editCommands.undo(ctx);
    expect(tab.selection).toEqual({ start: 100, end: 300 });
    expect(tab.editCount).toBe(0);
    expect(tab.contentVersion).toBe(0);
  });

  it('counts an undo of an insertion at frame 0, which answers [0, 0] too', async () => {
    const { ctx, tab } = editing({ Undo: () => [0, 0], GetNumOfFrames: () => 900 });
    tab.editCount = 1;
    await editCommands.undo(ctx);
    expect(tab.selection).toEqual({ start: 0, end: 0 });
    expect(tab.frameCount).toBe(900);
    expect(tab.editCount).toBe(0);
  });

  it('stays unsaved after undoing past a save, even when a new edit brings the count back', async () => {
    const { ctx, tab } = editing({ Undo: () => [100, 50], GetNumOfFrames: () => 1050 });
    await editCommands.undo(ctx);
    expect(tab.editCount).toBe(-1);
    expect(tab.unsaved).toBe(true);
    await editCommands.cutSamples(ctx);
    expect(tab.editCount).toBe(0);
    expect(tab.unsaved).toBe(true);
  });
});

describe('refused edits', () => {
  it.each([
    ['while the tab plays', (f: ReturnType<typeof editing>) => void (f.tab.playing = true)],
    ['while a text field has the focus', (f: ReturnType<typeof editing>) => void (f.ctx.ui.textFieldFocused = () => true)],
  ])('nothing is sent %s', async (_, arrange) => {
    const fake = editing();
    arrange(fake);
    for (const event of ['undo', 'cutSamples', 'copySamples', 'pasteSamples', 'deleteSamples'] as const) {
      await editCommands[event](fake.ctx);
    }
    expect(fake.names()).toEqual([]);
    expect(fake.tab.editCount).toBe(0);
  });

  it('runs one edit of a file at a time', async () => {
    let release!: () => void;
    const { ctx, names } = editing({ Cut: () => new Promise<null>((r) => (release = () => r(null))), GetNumOfFrames: () => 800 });
    const first = editCommands.cutSamples(ctx);
    await editCommands.deleteSamples(ctx);
    release();
    await first;
    expect(names()).toEqual(['Cut', 'GetNumOfFrames']);
  });

  it('counts nothing when the back end refuses the edit', async () => {
    const { ctx, tab } = editing({ Paste: () => Promise.reject(new Error('error: sample stack is empty')) });
    await editCommands.pasteSamples(ctx);
    expect(tab.editCount).toBe(0);
    expect(tab.selection).toEqual({ start: 100, end: 300 });
  });
});

describe('the step after an edit', () => {
  it('keeps the selection within a file that got shorter', async () => {
    const { ctx, tab } = editing({ GetNumOfFrames: () => 200 });
    await editCurrent(ctx, (t) => editHappened(ctx, t));
    expect(tab.selection).toEqual({ start: 100, end: 200 });
    expect(tab.editCount).toBe(1);
  });
});
