import { describe, expect, it } from 'vitest';
import type { CustomWavFormat } from '../api/records';
import { TabState } from '../model/tab.svelte';
import { fakeContext } from './fakeContext';
import { quit } from './quit';

const format = { SampleRate: 16000, NumChannels: 1 } as CustomWavFormat;

describe('quitting', () => {
  it('asks about every unsaved tab and keeps everything open on "キャンセル"', async () => {
    const fake = fakeContext({}, { saveQuestion: () => 'cancel' });
    const tab = new TabState('/home/u/a.wav', format, 10);
    tab.editCount = 1;
    fake.ctx.ws.add(tab, 0);
    await quit(fake.ctx);
    expect(fake.dialogs).toEqual([{ kind: 'saveQuestion', props: { message: '音源ファイル a.wav の変更を保存しますか？' } }]);
    expect(fake.names()).toEqual(['ReportQuitEvent', 'GetDialogVisible', 'SetDialogVisible', 'SetDialogVisible']);
    expect(fake.closed()).toBe(false);
    expect(fake.ctx.ws.tabs).toEqual([tab]);
  });

  it('saves the recent files and lets the window close when nothing is unsaved', async () => {
    const fake = fakeContext();
    fake.ctx.ws.add(new TabState('/a.wav', format, 10), 0);
    fake.ctx.ws.recent.touch('/a.wav', 5);
    await quit(fake.ctx);
    expect(fake.calls).toEqual([
      { name: 'ReportQuitEvent', args: [] },
      { name: 'SaveAudioUsageDatesToFile', args: [{ '/a.wav': 5 }] },
      { name: 'AllowClose', args: [] },
    ]);
    expect(fake.closed()).toBe(true);
  });
});
