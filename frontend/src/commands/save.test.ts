import { describe, expect, it } from 'vitest';
import type { CustomWavFormat } from '../api/records';
import { TabState } from '../model/tab.svelte';
import { fakeContext } from './fakeContext';
import { saveCommands } from './save';

const format = { SampleRate: 16000, NumChannels: 1, BitsPerSample: 16 } as CustomWavFormat;

function withTab(fake: ReturnType<typeof fakeContext>, path: string, edits = 1): TabState {
  const tab = new TabState(path, format, 1600);
  tab.editCount = edits;
  fake.ctx.ws.add(tab, 0);
  return tab;
}

// The calls that matter to a save (the dialog-visibility bookkeeping left out).
const saveCalls = (fake: ReturnType<typeof fakeContext>) =>
  fake.calls.filter((c) => !c.name.endsWith('DialogVisible')).map((c) => [c.name, ...c.args]);

describe('saving audio', () => {
  it('writes a file to its own path, records the time and leaves it saved', async () => {
    const fake = fakeContext();
    const tab = withTab(fake, '/home/u/a.wav', 3);
    tab.changedForGood = true;
    await saveCommands.saveAudioFile(fake.ctx);
    expect(saveCalls(fake)).toEqual([
      ['SaveWav', '/home/u/a.wav'],
      ['ChangeToAnalyzeMenu', ['/home/u/a.wav']],
    ]);
    expect(tab.unsaved).toBe(false);
    expect(fake.ctx.ws.recent.paths()).toEqual(['/home/u/a.wav']);
  });

  it('keeps the file unsaved when writing fails', async () => {
    const fake = fakeContext({ SaveWav: () => Promise.reject(new Error('open /ro/a.wav: Permission denied')) });
    const tab = withTab(fake, '/ro/a.wav', 2);
    await saveCommands.saveAudioFile(fake.ctx);
    expect(tab.editCount).toBe(2);
    expect(fake.ctx.ws.recent.paths()).toEqual([]);
  });

  it('asks for a path for a new file even on "saveAudioFile", and the tab takes it', async () => {
    const fake = fakeContext({ ShowSavePathDialog: () => '/home/u/rec.wav' });
    const tab = withTab(fake, '無題1');
    await saveCommands.saveAudioFile(fake.ctx);
    expect(saveCalls(fake)).toEqual([
      ['ShowSavePathDialog', '', '無題1', '名前をつけて保存する', '.wav'],
      ['CreateWavAsOtherFile', '無題1', '/home/u/rec.wav'],
      ['ChangeToAnalyzeMenu', ['/home/u/rec.wav']],
    ]);
    expect(tab.path).toBe('/home/u/rec.wav');
    expect(tab.unsaved).toBe(false);
  });

  it.each([
    ['an empty answer', ''],
    ['the file’s own path', '/home/u/a.wav'],
    ['the path of another open file', '/home/u/b.wav'],
  ])('refuses %s with "不正なファイルパスです" and saves nothing', async (_, answer) => {
    const fake = fakeContext({ ShowSavePathDialog: () => answer });
    withTab(fake, '/home/u/b.wav');
    const tab = withTab(fake, '/home/u/a.wav');
    await saveCommands.saveAudioFileAsOtherFile(fake.ctx);
    expect(saveCalls(fake)).toEqual([
      ['ShowSavePathDialog', '/home/u', 'a.wav', '名前をつけて保存する', '.wav'],
      ['ShowErrorMessageDialog', '不正なファイルパスです'],
    ]);
    expect(tab.path).toBe('/home/u/a.wav');
    expect(tab.unsaved).toBe(true);
  });

  it('takes a cancelled dialog as no save, without an error box', async () => {
    const fake = fakeContext({ ShowSavePathDialog: () => Promise.reject(new Error('error: save canceled')) });
    withTab(fake, '無題2');
    await saveCommands.saveAudioFile(fake.ctx);
    expect(fake.names()).toEqual(['ShowSavePathDialog']);
  });

  it('follows the file to its new path when the back end moved it but could not write it', async () => {
    const fake = fakeContext({
      ShowSavePathDialog: () => '/full/a.wav',
      CreateWavAsOtherFile: () => Promise.reject(new Error('write /full/a.wav: No space left on device')),
      GetNumOfFrames: (path) => (path === '/full/a.wav' ? 1600 : Promise.reject(new Error('error: audio does not exist'))),
    });
    const tab = withTab(fake, '/home/u/a.wav', 1);
    await saveCommands.saveAudioFileAsOtherFile(fake.ctx);
    expect(tab.path).toBe('/full/a.wav');
    expect(tab.unsaved).toBe(true);
    expect(fake.ctx.ws.recent.paths()).toEqual([]);
  });

  it('runs one save at a time and ignores a save asked for meanwhile', async () => {
    let finish!: () => void;
    const fake = fakeContext({ SaveWav: () => new Promise<null>((resolve) => (finish = () => resolve(null))) });
    withTab(fake, '/a.wav');
    const first = saveCommands.saveAudioFile(fake.ctx);
    await saveCommands.saveAudioFile(fake.ctx);
    await saveCommands.saveRangeAudioFile(fake.ctx);
    finish();
    await first;
    expect(fake.names().filter((n) => n !== 'ChangeToAnalyzeMenu')).toEqual(['SaveWav']);
    expect(fake.ctx.ws.saving).toBe(false);
  });

  it('writes the selection to the chosen folder and name and leaves the tab as it was', async () => {
    const fake = fakeContext({ ShowSavePathDialog: () => '/out/part.wav' });
    const tab = withTab(fake, '/home/u/a.wav', 2);
    tab.selection = { start: 100, end: 900 };
    await saveCommands.saveRangeAudioFile(fake.ctx);
    expect(saveCalls(fake)).toEqual([
      ['ShowSavePathDialog', '/home/u', 'a.wav', '名前をつけて保存する', '.wav'],
      ['SaveWavRange', '/home/u/a.wav', '/out', 'part.wav', 100, 900],
    ]);
    expect(tab.path).toBe('/home/u/a.wav');
    expect(tab.editCount).toBe(2);
  });
});
