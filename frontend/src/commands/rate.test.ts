import { describe, expect, it } from 'vitest';
import type { CustomWavFormat, Mark } from '../api/records';
import { TabState } from '../model/tab.svelte';
import { fakeContext } from './fakeContext';
import { rateCommands } from './rate';

const format = { SampleRate: 44100, NumChannels: 2, BitsPerSample: 16, BlockAlign: 4, ByteRate: 176400 } as CustomWavFormat;
const mark = (frame: number, lenFrm: number): Mark => ({ frame, lenFrm, label: '', pan: -1, isLocked: false, groupID: 0 });

describe('sampling-rate conversion', () => {
  it('converts, then takes the new length and rate and moves marks and selection to the same times', async () => {
    const fake = fakeContext(
      { GetNumOfFrames: () => 16000 },
      { sampleRate: () => ({ rate: 16000, cutoffPercent: 80, rippleDb: 0.01, stopGainDb: 60 }) },
    );
    const tab = new TabState('/a.wav', format, 44100);
    fake.ctx.ws.add(tab, 0);
    tab.marks.filePath = '/a.xk3';
    tab.marks.list = [mark(441, 0), mark(22050, 4410), mark(44099, 1)];
    tab.marks.markSaved();
    tab.marks.selected = [tab.marks.list[1]!];
    tab.selection = { start: 4410, end: 44100 };

    await rateCommands.showSampleRateDialog(fake.ctx);

    expect(fake.dialogs).toEqual([{ kind: 'sampleRate', props: { name: 'a.wav', currentRate: 44100 } }]);
    expect(fake.calls.filter((c) => !c.name.endsWith('DialogVisible')).map((c) => [c.name, ...c.args])).toEqual([
      ['ConvertSamplingRate', '/a.wav', 16000, 0.8, 0.01, 60],
      ['GetNumOfFrames', '/a.wav'],
    ]);
    expect(tab.frameCount).toBe(16000);
    expect(tab.format.SampleRate).toBe(16000);
    expect(tab.format.ByteRate).toBe(64000);
    // round(frame × 16000 / 44100): 160, 8000 (length 1600), 15999.6 → 16000 (length 0.36 → 0).
    expect(tab.marks.list.map((m) => [m.frame, m.lenFrm])).toEqual([
      [160, 0],
      [8000, 1600],
      [16000, 0],
    ]);
    expect(tab.marks.selected).toEqual([tab.marks.list[1]]);
    expect(tab.marks.selected[0]).toBe(tab.marks.list[1]);
    expect(tab.marks.unsaved).toBe(true);
    expect(tab.selection).toEqual({ start: 1600, end: 16000 });

    // Undo cannot take the file back to the saved state: only a save does.
    tab.editCount = 0;
    expect(tab.unsaved).toBe(true);
    tab.audioSaved();
    expect(tab.unsaved).toBe(false);
  });

  it('changes nothing when the back end refuses the conversion', async () => {
    const fake = fakeContext(
      { ConvertSamplingRate: () => Promise.reject(new Error('error: a-law is unsupported')) },
      { sampleRate: () => ({ rate: 8000, cutoffPercent: 80, rippleDb: 0.01, stopGainDb: 60 }) },
    );
    const tab = new TabState('/alaw.wav', format, 44100);
    tab.marks.list = [mark(441, 0)];
    fake.ctx.ws.add(tab, 0);
    await expect(rateCommands.showSampleRateDialog(fake.ctx)).rejects.toThrow('a-law');
    expect(fake.names()).not.toContain('GetNumOfFrames');
    expect([tab.frameCount, tab.sampleRate, tab.marks.list[0]!.frame, tab.unsaved]).toEqual([44100, 44100, 441, false]);
    expect(fake.ctx.ws.busy).toBeNull();
  });

  it('does not open while the file plays', async () => {
    const fake = fakeContext();
    const tab = new TabState('/a.wav', format, 44100);
    tab.playing = true;
    fake.ctx.ws.add(tab, 0);
    await rateCommands.showSampleRateDialog(fake.ctx);
    expect(fake.dialogs).toEqual([]);
  });
});
