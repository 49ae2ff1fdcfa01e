import { describe, expect, it } from 'vitest';
import type { CustomWavFormat, GeneralSetting } from '../api/records';
import { fakeContext } from './fakeContext';
import { fileCommands } from './files';
import { playbackCommands } from './playback';

const format = { SampleRate: 16000, NumChannels: 1, BitsPerSample: 16 } as CustomWavFormat;

describe('opening audio files', () => {
  it('opens into the first lane in order: registry, frames, sibling marks, then the menu once', async () => {
    const { ctx, calls } = fakeContext({
      ShowOpenFileDialog: () => '/home/u/a.wav',
      AddAnalysis: () => format,
      GetNumOfFrames: () => 1600,
      ReadMarkFile: () => ({ MarkGroups: [], Marks: [{ frame: 5, lenFrm: 0, label: 'x', pan: -1, isLocked: false, groupID: 0 }] }),
    });
    await fileCommands.openAudioFile(ctx);
    expect(calls.map((c) => [c.name, ...c.args.slice(0, 2)])).toEqual([
      ['ShowOpenFileDialog', '音源ファイルを開く', [{ DisplayName: 'Wave (*.wav)', Pattern: '*.wav' }]],
      ['AddAnalysis', '/home/u/a.wav'],
      ['GetNumOfFrames', '/home/u/a.wav'],
      ['ReadMarkFile', '/home/u/a.wav', '/home/u/a.xk3'],
      ['ChangeToAnalyzeMenu', ['/home/u/a.wav']],
    ]);
    const tab = ctx.ws.current!;
    expect(ctx.ws.laneOf(tab)).toBe(0);
    expect(tab.frameCount).toBe(1600);
    expect(tab.marks.list).toHaveLength(1);
    expect(tab.marks.filePath).toBe('/home/u/a.xk3');
    expect(tab.marks.unsaved).toBe(false);
    expect(tab.marks.managerShown).toBe(true);
  });

  it('opens with an empty mark list and no message when the sibling mark file is missing', async () => {
    const { ctx, names } = fakeContext({
      AddAnalysis: () => format,
      GetNumOfFrames: () => 10,
      ReadMarkFile: () => Promise.reject(new Error('open /a.xk3: No such file or directory')),
    });
    await fileCommands.openRecentAudioFile(ctx, '/a.wav');
    const tab = ctx.ws.current!;
    expect(tab.marks.list).toEqual([]);
    expect(tab.marks.filePath).toBe('');
    expect(tab.marks.groups).toHaveLength(7);
    expect(names()).not.toContain('ShowErrorMessageDialog');
  });

  it('reads the sibling mark file while the frames are counted', async () => {
    let markFileAsked = () => {};
    const asked = new Promise<void>((resolve) => (markFileAsked = resolve));
    const { ctx } = fakeContext({
      AddAnalysis: () => format,
      // Counting answers only once the mark file has been asked for meanwhile.
      GetNumOfFrames: () =>
        Promise.race([
          asked.then(() => 10),
          new Promise((_, reject) => setTimeout(() => reject(new Error('the mark file waited for the count')), 50)),
        ]),
      ReadMarkFile: () => {
        markFileAsked();
        return { MarkGroups: [], Marks: [{ frame: 5, lenFrm: 0, label: 'x', pan: -1, isLocked: false, groupID: 0 }] };
      },
    });
    await fileCommands.openRecentAudioFile(ctx, '/a.wav');
    expect(ctx.ws.current?.frameCount).toBe(10);
    expect(ctx.ws.current?.marks.list).toHaveLength(1);
  });

  it('skips a file the back end refuses and shows no menu when nothing opened', async () => {
    const { ctx, names } = fakeContext({
      ShowOpenFileDialog: () => '/bad.wav',
      AddAnalysis: () => Promise.reject(new Error('error: unsupported format')),
    });
    await fileCommands.openAudioFileBlow(ctx);
    expect(ctx.ws.home).toBe(true);
    expect(names()).toEqual(['ShowOpenFileDialog', 'AddAnalysis']);
  });

  it('shows the tab of a file already open instead of reading it again over its changes', async () => {
    const { ctx, names } = fakeContext({ AddAnalysis: () => format, GetNumOfFrames: () => 10 });
    await fileCommands.openRecentAudioFile(ctx, '/a.wav');
    const first = ctx.ws.current!;
    first.editCount = 1;
    await fileCommands.openRecentAudioFile(ctx, '/b.wav');
    await fileCommands.openRecentAudioFile(ctx, '/a.wav');
    expect(ctx.ws.current).toBe(first);
    expect(ctx.ws.tabs).toHaveLength(2);
    expect(names().filter((n) => n === 'AddAnalysis')).toHaveLength(2);
  });

  it('opens beside the others into the first empty lane', async () => {
    const { ctx } = fakeContext({
      ShowOpenFileDialog: () => '/b.wav',
      AddAnalysis: () => format,
      GetNumOfFrames: () => 10,
    });
    await fileCommands.openRecentAudioFile(ctx, '/a.wav');
    await fileCommands.openAudioFileBlow(ctx);
    expect(ctx.ws.laneOf(ctx.ws.current!)).toBe(1);
  });
});

describe('new files and the about box', () => {
  it('creates an empty file of the chosen format in a new tab of the first lane', async () => {
    const fake = fakeContext(
      { AddEmptyAudio: () => '無題1', GetNumOfFrames: () => 0 },
      { newAudioFile: () => ({ bits: 8, sampleRate: 8000, channels: 1 }) },
    );
    await fileCommands.openRecentAudioFile(fake.ctx, '/b.wav');
    fake.ctx.ws.move(fake.ctx.ws.current!, 1, 0);
    fake.calls.length = 0;
    await fileCommands.showNewAudioFileDialog(fake.ctx);
    expect(fake.calls.filter((c) => !c.name.endsWith('DialogVisible')).map((c) => [c.name, ...c.args])).toEqual([
      ['AddEmptyAudio', 8, 8000, 1],
      ['GetNumOfFrames', '無題1'],
      ['ChangeToAnalyzeMenu', ['/b.wav']],
    ]);
    const tab = fake.ctx.ws.current!;
    expect([tab.path, tab.untitled, fake.ctx.ws.laneOf(tab), tab.format.SampleRate, tab.format.NumChannels]).toEqual([
      '無題1',
      true,
      0,
      8000,
      1,
    ]);
  });

  it('creates nothing when the dialog is cancelled', async () => {
    const fake = fakeContext();
    await fileCommands.showNewAudioFileDialog(fake.ctx);
    expect(fake.names()).toEqual(['GetDialogVisible', 'SetDialogVisible', 'SetDialogVisible']);
  });

  it('shows the program’s information in the about box', async () => {
    const info = { companyName: 'Norvane', productVersion: '9.2.0', copyright: '© Norvane', comments: '' };
    const fake = fakeContext({ GetAppInfo: () => info });
    await fileCommands.showAboutDialog(fake.ctx);
    expect(fake.dialogs).toEqual([{ kind: 'about', props: { info } }]);
  });
});

describe('closing a tab', () => {
  const open = async (fake: ReturnType<typeof fakeContext>, path: string) => {
    await fileCommands.openRecentAudioFile(fake.ctx, path);
    return fake.ctx.ws.current!;
  };

  it('asks about unsaved audio, then releases the file and shows the home screen after the last', async () => {
    const fake = fakeContext({ AddAnalysis: () => format, GetNumOfFrames: () => 10 }, { saveQuestion: () => 'discard' });
    const tab = await open(fake, '/a.wav');
    tab.editCount = 2;
    fake.calls.length = 0;
    await fileCommands.closeTab(fake.ctx);
    expect(fake.dialogs.map((d) => d.props)).toEqual([{ message: '音源ファイル a.wav の変更を保存しますか？' }]);
    expect(fake.names().filter((n) => !n.endsWith('DialogVisible'))).toEqual(['ReleaseAudioData', 'ChangeToAudioReadMenu']);
    expect(fake.ctx.ws.home).toBe(true);
  });

  it('keeps the tab open on "キャンセル"', async () => {
    const fake = fakeContext({ AddAnalysis: () => format, GetNumOfFrames: () => 10 }, { saveQuestion: () => 'cancel' });
    const tab = await open(fake, '/a.wav');
    tab.marks.filePath = '/a.xk3';
    tab.marks.list = [{ frame: 1, lenFrm: 0, label: '', pan: -1, isLocked: false, groupID: 0 }];
    await fileCommands.closeTab(fake.ctx);
    expect(fake.dialogs.map((d) => d.props)).toEqual([{ message: 'マークファイル a.xk3 の変更を保存しますか？' }]);
    expect(fake.names()).not.toContain('ReleaseAudioData');
    expect(fake.ctx.ws.tabs).toEqual([tab]);
  });

  it('stops the playback of the tab it closes before releasing the file', async () => {
    const fake = fakeContext({
      AddAnalysis: () => format,
      GetNumOfFrames: () => 16000 * 20,
      UpdateBlob: () => 'blob',
      fetchBlob: () => new ArrayBuffer(6),
    });
    fake.ctx.ws.settings.general = { movePlayheadAfterPlayback: false } as GeneralSetting;
    const tab = await open(fake, '/a.wav');
    await playbackCommands.playFullAudio(fake.ctx);
    expect(tab.playing).toBe(true);
    fake.calls.length = 0;
    await fileCommands.closeTab(fake.ctx);
    expect(tab.playing).toBe(false);
    expect(fake.audio.last!.closed).toBe(true);
    expect(fake.names()).toEqual(['clearBlobs', 'ReleaseAudioData', 'ChangeToAudioReadMenu']);
  });
});
