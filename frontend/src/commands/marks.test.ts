import { describe, expect, it } from 'vitest';
import type { CustomWavFormat } from '../api/records';
import { mark } from '../model/markFixture';
import { TabState } from '../model/tab.svelte';
import { fakeContext } from './fakeContext';
import type { FakeContext } from './fakeContext';
import { fileCommands } from './files';
import { MARK_FILE_FILTERS, markCommands } from './marks';

const mono = { SampleRate: 16000, NumChannels: 1, BitsPerSample: 16 } as CustomWavFormat;
const stereo = { ...mono, NumChannels: 2 };
function withTab(fake: FakeContext, format = mono, path = '/home/u/take.wav', frames = 16000): TabState {
  const tab = new TabState(path, format, frames);
  fake.ctx.ws.add(tab, 0);
  return tab;
}

// The calls that are not the modal bookkeeping around page dialogs.
const work = (fake: FakeContext) => fake.names().filter((n) => !n.endsWith('DialogVisible'));

describe('adding and deleting marks', () => {
  it('adds at the selection start with its length and the tab pan, starting an untitled list', async () => {
    const fake = fakeContext();
    const tab = withTab(fake, stereo);
    tab.selection = { start: 100, end: 250 };
    tab.pan = -1;
    await markCommands.addMark(fake.ctx);
    expect(tab.marks.filePath).toBe('無題');
    expect(tab.marks.managerShown).toBe(true);
    expect(tab.marks.list).toEqual([mark(100, { lenFrm: 150, pan: -1 })]);
    expect(tab.marks.selected).toEqual(tab.marks.list);
    // The same place again adds nothing.
    await markCommands.addMark(fake.ctx);
    expect(tab.marks.list).toHaveLength(1);
    expect(tab.marks.unsaved).toBe(true);
  });

  it('deletes the selected marks only after "はい"', async () => {
    let answer = false;
    const fake = fakeContext({ ShowQuestionFileDialog: () => answer });
    const tab = withTab(fake);
    tab.marks.startNew();
    const [a, b] = [tab.marks.add(mark(1, { label: 'あ' })).mark, tab.marks.add(mark(2)).mark];
    tab.marks.select([a]);
    await markCommands.deleteMark(fake.ctx);
    expect(fake.calls).toEqual([{ name: 'ShowQuestionFileDialog', args: ['マーク「あ」 を削除しますか？'] }]);
    expect(tab.marks.list).toHaveLength(2);
    answer = true;
    tab.marks.select([a, b]);
    await markCommands.deleteMark(fake.ctx);
    expect(fake.calls[1]!.args).toEqual(['2 個のマークが選択されています。削除しますか？']);
    expect(tab.marks.list).toEqual([]);
  });
});

describe('mark files', () => {
  it('saves a new list under a path it asks for, in the audio file folder with its name', async () => {
    const fake = fakeContext({ ShowSavePathDialog: () => '/home/u/take.xk3', WriteMarkFile: (...args) => args[3] });
    const tab = withTab(fake);
    tab.marks.startNew();
    tab.marks.add(mark(5, { label: 'a' }));
    await markCommands.saveMarkFile(fake.ctx);
    expect(fake.calls[0]).toEqual({
      name: 'ShowSavePathDialog',
      args: ['/home/u', 'take', 'マークファイルに名前をつけて保存する', '.xk3'],
    });
    expect(fake.calls[1]).toEqual({
      name: 'WriteMarkFile',
      args: [tab.marks.list, tab.marks.groups, '/home/u/take.wav', '/home/u/take.xk3'],
    });
    expect(tab.marks.filePath).toBe('/home/u/take.xk3');
    expect(tab.marks.unsaved).toBe(false);
    // A named list is written where it is, without asking.
    tab.marks.add(mark(9));
    await markCommands.saveMarkFile(fake.ctx);
    expect(fake.names().slice(2)).toEqual(['WriteMarkFile']);
  });

  it('keeps the marks unsaved when the path question is cancelled or the write fails, and says so', async () => {
    const fake = fakeContext({
      ShowSavePathDialog: () => Promise.reject(new Error('error: save canceled')),
      WriteMarkFile: () => Promise.reject(new Error('error: casting 4294967296 to 32 will cause an overflow;')),
    });
    const tab = withTab(fake);
    tab.marks.startNew();
    tab.marks.add(mark(5));
    await markCommands.saveMarkFile(fake.ctx);
    expect(fake.names()).toEqual(['ShowSavePathDialog']);
    tab.marks.filePath = '/home/u/take.xk3';
    await markCommands.saveMarkFile(fake.ctx);
    expect(fake.calls.at(-1)).toEqual({
      name: 'ShowErrorMessageDialog',
      args: ['マークファイルを保存できませんでした。\nerror: casting 4294967296 to 32 will cause an overflow;'],
    });
    expect(tab.marks.unsaved).toBe(true);
  });

  it('"saveMarkFileAs" always asks, starting from the mark file itself', async () => {
    const fake = fakeContext({ ShowSavePathDialog: () => '/tmp/other.xk3' });
    const tab = withTab(fake);
    tab.marks.load({ MarkGroups: [], Marks: [mark(1)] }, '/data/labels/take.xk3');
    await markCommands.saveMarkFileAs(fake.ctx);
    expect(fake.calls[0]!.args.slice(0, 2)).toEqual(['/data/labels', 'take']);
    expect(tab.marks.filePath).toBe('/tmp/other.xk3');
  });

  // Only XK3 is written: saving in place would put XK3 bytes into the text or XK2 file.
  it.each([
    ['text labels', '/data/take.txt'],
    ['an XK2 file', '/data/take.xk2'],
    ['a text file without extension', '/data/take'],
  ])('saves marks read from %s under a name it asks for, never over their file', async (_, from) => {
    const fake = fakeContext({ ShowSavePathDialog: () => '/data/take.xk3', WriteMarkFile: (...a) => a[3] });
    const tab = withTab(fake);
    tab.marks.load({ MarkGroups: [], Marks: [mark(1)] }, from);
    tab.marks.add(mark(2));
    await markCommands.saveMarkFile(fake.ctx);
    expect(fake.calls[0]).toEqual({
      name: 'ShowSavePathDialog',
      args: ['/data', 'take', 'マークファイルに名前をつけて保存する', '.xk3'],
    });
    expect(fake.calls[1]!.args[3]).toBe('/data/take.xk3');
    expect(tab.marks.filePath).toBe('/data/take.xk3');
    expect(tab.marks.unsaved).toBe(false);
  });

  it('opens a mark file after the unsaved-marks question, with its title and filters, and keeps the marks on failure', async () => {
    let read: () => unknown = () => ({ MarkGroups: [{ isVisible: true, label: 'G', colorID: 2 }], Marks: [mark(7, { label: 'x' })] });
    const fake = fakeContext(
      { ShowOpenFileDialog: () => '/home/u/take.xk2', ReadMarkFile: () => read(), WriteMarkFile: (...a) => a[3] },
      { saveQuestion: () => 'save' },
    );
    const tab = withTab(fake);
    tab.marks.load({ MarkGroups: [], Marks: [] }, '/home/u/old.xk3');
    tab.marks.add(mark(1));
    await markCommands.openMarkFile(fake.ctx);
    expect(fake.dialogs.map((d) => d.props)).toEqual([{ message: 'マークファイル old.xk3 の変更を保存しますか？' }]);
    expect(work(fake)).toEqual(['WriteMarkFile', 'ShowOpenFileDialog', 'ReadMarkFile']);
    expect(fake.calls.find((c) => c.name === 'ShowOpenFileDialog')!.args).toEqual(['マークファイルを開く', MARK_FILE_FILTERS]);
    expect(MARK_FILE_FILTERS.map((f) => f.Pattern)).toEqual(['*.xk3', '*.xk2', '*.xmk', '*.mrk;*.lbl;*.txt;*']);
    expect(tab.marks.filePath).toBe('/home/u/take.xk2');
    expect(tab.marks.list).toEqual([mark(7, { label: 'x' })]);
    expect(tab.marks.groups).toEqual([{ isVisible: true, label: 'G', colorID: 2 }]);

    read = () => Promise.reject(new Error('error: different audio formats'));
    await markCommands.openMarkFile(fake.ctx);
    expect(tab.marks.list).toEqual([mark(7, { label: 'x' })]);
    expect(fake.notes.at(-1)).toContain('error: different audio formats');
  });

  it('starts and closes lists after the question; "キャンセル" keeps everything', async () => {
    let answer: 'cancel' | 'discard' = 'cancel';
    const fake = fakeContext({}, { saveQuestion: () => answer });
    const tab = withTab(fake);
    tab.marks.startNew();
    tab.marks.add(mark(3));
    await markCommands.closeMarkFile(fake.ctx);
    await markCommands.newMarkFile(fake.ctx);
    expect(tab.marks.list).toHaveLength(1);
    answer = 'discard';
    await markCommands.newMarkFile(fake.ctx);
    expect([tab.marks.filePath, tab.marks.list, tab.marks.managerShown]).toEqual(['無題', [], true]);
    await markCommands.closeMarkFile(fake.ctx);
    expect([tab.marks.filePath, tab.marks.managerShown]).toEqual(['', false]);
  });

  it('saves the marks from the close question before the file is released', async () => {
    const fake = fakeContext({ WriteMarkFile: (...a) => a[3] }, { saveQuestion: () => 'save' });
    const tab = withTab(fake);
    tab.marks.load({ MarkGroups: [], Marks: [] }, '/home/u/take.xk3');
    tab.marks.add(mark(3));
    await fileCommands.closeTab(fake.ctx);
    expect(work(fake)).toEqual(['WriteMarkFile', 'ReleaseAudioData', 'ChangeToAudioReadMenu']);
  });
});

describe('moving between marks', () => {
  it('asks for a mark when none is selected, else selects to the neighbour and walks on', async () => {
    const fake = fakeContext();
    const tab = withTab(fake);
    tab.marks.startNew();
    const [a, b] = [tab.marks.add(mark(100)).mark, tab.marks.add(mark(300)).mark];
    await markCommands.extendRegionToNextMark(fake.ctx);
    expect(fake.calls).toEqual([{ name: 'ShowWarningMessageDialog', args: ['マークを選択してください'] }]);
    tab.marks.select([a]);
    await markCommands.extendRegionToNextMark(fake.ctx);
    expect(tab.selection).toEqual({ start: 100, end: 300 });
    expect(tab.marks.selected).toEqual([b]);
    await markCommands.extendRegionToNextMark(fake.ctx);
    expect(tab.selection).toEqual({ start: 300, end: 16000 });
    await markCommands.extendRegionToPreviousMark(fake.ctx);
    expect(tab.selection).toEqual({ start: 100, end: 300 });
    expect(tab.marks.selected).toEqual([a]);
  });
});

describe('zero crossings', () => {
  it('moves the selected unlocked marks, each searched on its own channel', async () => {
    const fake = fakeContext({ CalcZeroCross: (_path, frame, _pan, forward) => frame + (forward ? 7 : -7) });
    const tab = withTab(fake, stereo);
    tab.pan = 1;
    tab.marks.startNew();
    const left = tab.marks.add(mark(100, { pan: -1 })).mark;
    const both = tab.marks.add(mark(200, { lenFrm: 10 })).mark;
    const locked = tab.marks.add(mark(300, { isLocked: true })).mark;
    tab.marks.select([left, both, locked]);
    await markCommands.goToZeroCross(fake.ctx);
    expect(fake.calls.map((c) => c.args)).toEqual([
      ['/home/u/take.wav', 100, -1, true],
      ['/home/u/take.wav', 200, 1, true],
    ]);
    expect(tab.marks.list.map((m) => [m.frame, m.lenFrm])).toEqual([
      [107, 0],
      [207, 10],
      [300, 0],
    ]);
    expect(tab.marks.selected).toHaveLength(3);
  });

  it('moves the selection start without selected marks, keeping the length', async () => {
    const fake = fakeContext({ CalcZeroCross: () => 95 });
    const tab = withTab(fake);
    tab.selection = { start: 100, end: 160 };
    await markCommands.backToZeroCross(fake.ctx);
    expect(fake.calls[0]!.args).toEqual(['/home/u/take.wav', 100, 0, false]);
    expect(tab.selection).toEqual({ start: 95, end: 155 });
  });
});

describe('extraction by marks', () => {
  it('needs a mark', async () => {
    const fake = fakeContext();
    withTab(fake);
    await markCommands.showExtractRegionDialog(fake.ctx);
    expect(fake.calls).toEqual([{ name: 'ShowErrorMessageDialog', args: ['マークを追加してください'] }]);
  });

  it('writes one range per piece, asking first about files already there', async () => {
    let overwrite = false;
    const fake = fakeContext(
      {
        listFolder: () => ({ path: '/out', parent: '/', entries: [{ name: 'take_2.wav', kind: 'file', size: 1 }] }),
        ShowQuestionFileDialog: () => overwrite,
      },
      {
        extractRegion: (props) => {
          expect([props.prefix, props.folder]).toEqual(['take', '/home/u']);
          return { mode: 'borders', marginMSec: 1, prefix: 'take', format: 'wav', folder: '/out' };
        },
      },
    );
    const tab = withTab(fake);
    tab.marks.startNew();
    tab.marks.add(mark(1000));
    tab.marks.add(mark(8000));
    await markCommands.showExtractRegionDialog(fake.ctx);
    expect(work(fake)).toEqual(['listFolder', 'ShowQuestionFileDialog']);
    expect(fake.calls.at(-1)!.args[0]).toBe('次のファイルはすでに存在しています。\ntake_2.wav\n上書きして保存しますか？');

    overwrite = true;
    fake.calls.length = 0;
    await markCommands.showExtractRegionDialog(fake.ctx);
    expect(fake.calls.filter((c) => c.name === 'SaveWavRange').map((c) => c.args)).toEqual([
      ['/home/u/take.wav', '/out', 'take_1.wav', 984, 7984],
      ['/home/u/take.wav', '/out', 'take_2.wav', 7984, 16000],
    ]);
    expect(fake.notes.at(-1)).toBe('2 / 2 個のファイルを /out に書き出しました');
    expect(fake.ctx.ws.busy).toBeNull();
  });
});
