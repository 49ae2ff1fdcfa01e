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

  it('asks about each unsaved file in turn, showing it, and stops when saving a new file is cancelled', async () => {
    const answers = ['discard', 'save'] as const;
    const fake = fakeContext(
      { ShowSavePathDialog: () => Promise.reject(new Error('error: save canceled')) },
      { saveQuestion: () => answers[fake.dialogs.length - 1]! },
    );
    const [a, b, c] = [new TabState('/a.wav', format, 10), new TabState('無題1', format, 10), new TabState('/c.wav', format, 10)];
    a.editCount = 1;
    b.editCount = 1;
    c.editCount = 1;
    fake.ctx.ws.add(a, 0);
    fake.ctx.ws.add(b, 1);
    fake.ctx.ws.add(c, 1);
    const shown: string[] = [];
    const dialog = fake.ctx.ui.dialog.bind(fake.ctx.ui);
    fake.ctx.ui.dialog = (kind, props) => {
      shown.push(fake.ctx.ws.current!.path);
      return dialog(kind, props);
    };
    await quit(fake.ctx);
    expect(fake.dialogs.map((d) => d.props)).toEqual([
      { message: '音源ファイル a.wav の変更を保存しますか？' },
      { message: '音源ファイル 無題1 の変更を保存しますか？' },
    ]);
    expect(shown).toEqual(['/a.wav', '無題1']);
    expect(fake.names()).not.toContain('AllowClose');
    expect(fake.closed()).toBe(false);
    expect(fake.ctx.ws.tabs).toEqual([a, b, c]);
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
