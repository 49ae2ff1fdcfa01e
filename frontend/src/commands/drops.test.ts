import { describe, expect, it } from 'vitest';
import { ApiError } from '../api/client';
import type { CustomWavFormat, Mark } from '../api/records';
import { TabState } from '../model/tab.svelte';
import type { DroppedFile } from './drops';
import { dropFiles } from './drops';
import { fakeContext } from './fakeContext';

const format = { SampleRate: 16000, NumChannels: 1, BitsPerSample: 16 } as CustomWavFormat;
const file = (name: string): DroppedFile => ({ name, blob: new Blob(['x']) });
const marks: Mark[] = [{ frame: 8, lenFrm: 0, label: 'a', pan: -1, isLocked: false, groupID: 0 }];
const stored = (name: string) => `/cfg/dropped/${name}`;

// A back end that stores every drop under its own name and opens every WAV file. It notes what
// the window says it is doing whenever an error box comes up.
function backEnd(refuse: Record<string, number> = {}) {
  const busyAtErrors: unknown[] = [];
  const fake = fakeContext({
    storeDroppedFile: (_, name) => (refuse[name] ? Promise.reject(new ApiError(`error: ${name}`, refuse[name])) : stored(name)),
    AddAnalysis: () => format,
    GetNumOfFrames: () => 1600,
    // Only dropped mark files exist: no sibling beside a dropped WAV file.
    ReadMarkFile: (_, markPath) =>
      markPath.includes('labels') ? { Marks: marks, MarkGroups: [] } : Promise.reject(new Error('no file')),
    ShowErrorMessageDialog: () => void busyAtErrors.push(fake.ctx.ws.busy),
  });
  return { ...fake, busyAtErrors };
}

describe('dropping files onto the window', () => {
  it('stores and opens the WAV files in the lane, reads the first mark file for the last one, and says where', async () => {
    const fake = backEnd();
    await dropFiles(fake.ctx, [file('a.wav'), file('labels.xk3'), file('b.WAV'), file('second.lbl')], 2);
    expect(fake.calls.map((c) => [c.name, ...c.args.filter((a) => typeof a === 'string')])).toEqual([
      ['storeDroppedFile', 'a.wav'],
      ['storeDroppedFile', 'b.WAV'],
      ['AddAnalysis', stored('a.wav')],
      ['GetNumOfFrames', stored('a.wav')],
      ['ReadMarkFile', stored('a.wav'), '/cfg/dropped/a.xk3'],
      ['AddAnalysis', stored('b.WAV')],
      ['GetNumOfFrames', stored('b.WAV')],
      ['ReadMarkFile', stored('b.WAV'), '/cfg/dropped/b.xk3'],
      ['ChangeToAnalyzeMenu'],
      ['storeDroppedFile', 'labels.xk3'],
      ['ReadMarkFile', stored('b.WAV'), stored('labels.xk3')],
    ]);
    const [a, b] = fake.ctx.ws.lanes[2]!.tabs;
    expect(b!.marks.list).toEqual(marks);
    expect(b!.marks.filePath).toBe(stored('labels.xk3'));
    expect(b!.marks.managerShown).toBe(true);
    expect(a!.marks.list).toEqual([]);
    expect(fake.notes).toEqual([
      `ドロップされたファイルを ${stored('a.wav')} に保存しました`,
      `ドロップされたファイルを ${stored('b.WAV')} に保存しました`,
      `ドロップされたファイルを ${stored('labels.xk3')} に保存しました`,
    ]);
    expect(fake.ctx.ws.busy).toBeNull();
  });

  it('tells the user about a file that is not WAV and keeps nothing of it', async () => {
    const fake = backEnd({ 'fake.wav': 415 });
    await dropFiles(fake.ctx, [file('song.mp3'), file('fake.wav')], 0);
    expect(fake.names()).toEqual(['ShowErrorMessageDialog', 'storeDroppedFile', 'ShowErrorMessageDialog']);
    expect(fake.calls.filter((c) => c.name === 'ShowErrorMessageDialog').map((c) => c.args[0])).toEqual([
      'song.mp3 は WAV ファイルではないため開けません。',
      'fake.wav は WAV ファイルではないため開けません。',
    ]);
    // The refusal is not shown under a window that still says it receives the file.
    expect(fake.busyAtErrors).toEqual([null, null]);
    expect(fake.ctx.ws.home).toBe(true);
    expect(fake.notes).toEqual([]);
  });

  it('reads a mark file dropped alone as the marks of the lane’s current file, after asking about unsaved ones', async () => {
    const fake = backEnd();
    const tab = new TabState('/home/u/a.wav', format, 1600);
    fake.ctx.ws.add(tab, 1);
    tab.marks.filePath = '/home/u/a.xk3';
    tab.marks.list = [{ ...marks[0]!, label: 'changed' }];
    await dropFiles(fake.ctx, [file('take2.xk3')], 1);
    // No question answered: the unsaved marks stay.
    expect(fake.dialogs.map((d) => d.kind)).toEqual(['saveQuestion']);
    expect(tab.marks.list[0]!.label).toBe('changed');
    expect(fake.names()).not.toContain('storeDroppedFile');
  });
});
