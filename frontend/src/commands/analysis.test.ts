import { describe, expect, it } from 'vitest';
import type { CustomWavFormat } from '../api/records';
import { settingsFixture } from '../model/settingsFixture';
import { TabState } from '../model/tab.svelte';
import { analysisCommands, recomputeFZero, setVoicingType } from './analysis';
import type { FakeContext } from './fakeContext';
import { fakeContext } from './fakeContext';

const mono = { SampleRate: 16000, NumChannels: 1, BitsPerSample: 16 } as CustomWavFormat;
const stereo = { ...mono, NumChannels: 2 };

// A context with every setting and one open 3-second file viewed 1000 of 4500 px wide.
function withFile(fake: FakeContext, format = mono, path = '/data/vowel.wav'): TabState {
  fake.ctx.ws.settings = settingsFixture();
  const tab = new TabState(path, format, 48000);
  tab.visibleWidth = 1000;
  fake.ctx.ws.add(tab, 0);
  return tab;
}

describe('analysis modes', () => {
  it('switch the current tab\'s mode, show a hidden panel, and toggle the panel', async () => {
    const fake = fakeContext();
    const tab = withFile(fake);
    tab.analysisShown = false;
    await analysisCommands.analyzeFzero(fake.ctx);
    expect([tab.analysisMode, tab.analysisShown]).toEqual(['fzero', true]);
    await analysisCommands.toggleAnalysisVisibility(fake.ctx);
    expect(tab.analysisShown).toBe(false);
    await analysisCommands.analyzeWideSpectrogram(fake.ctx);
    expect([tab.analysisMode, tab.analysisShown]).toEqual(['wideSpectrogram', true]);
    expect(fake.calls).toEqual([]);
  });
});

describe('block search', () => {
  it('searches forwards from the selection\'s end, selects the block and scrolls it to the middle', async () => {
    const fake = fakeContext({ GetForwardBlock: () => [24000, 28000] });
    const tab = withFile(fake);
    tab.selection = { start: 100, end: 2000 };
    await analysisCommands.searchBlockForward(fake.ctx);
    expect(fake.calls).toEqual([{ name: 'GetForwardBlock', args: ['/data/vowel.wav', 2000, settingsFixture().segment, 0] }]);
    expect(tab.selection).toEqual({ start: 24000, end: 28000 });
    // The block's middle, frame 26000 of 48000, is pixel 2437.5 of 4500: 500 px from the left
    // of a view scrolled to whole pixels.
    expect(tab.scrollPx).toBe(1938);
  });

  it('searches backwards from the selection\'s start and keeps the scroll inside the file', async () => {
    const fake = fakeContext({ GetBackwardBlock: () => [0, 4000] });
    const tab = withFile(fake, stereo);
    tab.pan = 1;
    tab.scrollPx = 3000;
    tab.selection = { start: 30000, end: 31000 };
    await analysisCommands.searchBlockBackward(fake.ctx);
    expect(fake.calls[0]!.args.slice(0, 2)).toEqual(['/data/vowel.wav', 30000]);
    expect(fake.calls[0]!.args[3]).toBe(1);
    expect(tab.selection).toEqual({ start: 0, end: 4000 });
    expect(tab.scrollPx).toBe(0);
  });

  it('leaves the selection when the back end found nothing (it has said so)', async () => {
    const fake = fakeContext({ GetForwardBlock: () => null });
    const tab = withFile(fake);
    tab.selection = { start: 5, end: 5 };
    await analysisCommands.searchBlockForward(fake.ctx);
    expect(tab.selection).toEqual({ start: 5, end: 5 });
  });

  it('says that nothing follows the end of the file, and asks for one channel of a stereo file', async () => {
    const fake = fakeContext();
    const tab = withFile(fake);
    tab.selection = { start: 48000, end: 48000 };
    await analysisCommands.searchBlockForward(fake.ctx);
    expect(fake.calls).toEqual([{ name: 'ShowErrorMessageDialog', args: ['次のブロックが見つかりませんでした'] }]);

    const other = fakeContext();
    withFile(other, stereo);
    await analysisCommands.searchBlockBackward(other.ctx);
    expect(other.calls).toEqual([{ name: 'ShowErrorMessageDialog', args: ['分析には片側のチャンネルのみを指定してください'] }]);
  });
});

describe('F0 and formant files', () => {
  it('export under the proposed name with the current setting and channel', async () => {
    const fake = fakeContext({ ShowSavePathDialog: (_f, name) => `/out/${name}` });
    withFile(fake);
    await analysisCommands.exportFZeros(fake.ctx);
    await analysisCommands.exportFormants(fake.ctx);
    expect(fake.calls).toEqual([
      { name: 'ShowSavePathDialog', args: ['/data', 'vowel_fzeros.txt', 'F0 ファイルに書き出す', '.txt'] },
      { name: 'ExportFZeroFile', args: ['/data/vowel.wav', '/out/vowel_fzeros.txt', settingsFixture().fzero, 0] },
      { name: 'ShowSavePathDialog', args: ['/data', 'vowel_formants.txt', 'フォルマントファイルに書き出す', '.txt'] },
      { name: 'ExportFormantFile', args: ['/data/vowel.wav', '/out/vowel_formants.txt', settingsFixture().formant, 0] },
    ]);
    expect(fake.notes).toEqual(['/out/vowel_fzeros.txt に書き出しました', '/out/vowel_formants.txt に書き出しました']);
  });

  it('export nothing when the save dialog is cancelled', async () => {
    const fake = fakeContext({ ShowSavePathDialog: () => Promise.reject(new Error('error: save canceled')) });
    withFile(fake);
    await analysisCommands.exportFZeros(fake.ctx);
    expect(fake.names()).toEqual(['ShowSavePathDialog']);
  });

  it('import a file, take its frame shift, clear the other files\' caches and show the track', async () => {
    const fake = fakeContext({ ShowOpenFileDialog: () => '/in/a_fzeros.txt', ImportFZeroFile: () => 5 });
    const tab = withFile(fake);
    withFile(fake, mono, '/data/other.wav');
    fake.ctx.ws.show(tab);
    const version = fake.ctx.ws.analysis.version;
    await analysisCommands.importFZeros(fake.ctx);
    expect(fake.calls).toEqual([
      { name: 'ShowOpenFileDialog', args: ['F0 ファイルを読み込む', [{ DisplayName: 'Text (*.txt)', Pattern: '*.txt' }]] },
      { name: 'ImportFZeroFile', args: ['/data/vowel.wav', '/in/a_fzeros.txt', 0] },
      { name: 'ClearFZeroCache', args: ['/data/other.wav'] },
      { name: 'SaveFZeroSettingToFile', args: [{ ...settingsFixture().fzero, shiftMSec: 5 }] },
    ]);
    expect(fake.ctx.ws.settings.fzero.shiftMSec).toBe(5);
    expect(tab.analysisMode).toBe('fzero');
    expect(fake.ctx.ws.analysis.version).toBeGreaterThan(version);
  });

  it('import formants of a file whose shift is the setting\'s without touching any cache', async () => {
    const fake = fakeContext({ ShowOpenFileDialog: () => '/in/f.txt', ImportFormantFile: () => 5 });
    const tab = withFile(fake, stereo);
    tab.pan = -1;
    await analysisCommands.importFormants(fake.ctx);
    expect(fake.names()).toEqual(['ShowOpenFileDialog', 'ImportFormantFile']);
    expect(tab.analysisMode).toBe('formant');
  });
});

describe('F0 correction', () => {
  it('recomputes the rectangle\'s time range within its whole hertz, then redraws', async () => {
    const fake = fakeContext();
    const tab = withFile(fake);
    const version = fake.ctx.ws.analysis.version;
    const done = await recomputeFZero(fake.ctx, tab, { startSec: 0.5, endSec: 1.25, minHz: 100.7, maxHz: 140.2 });
    expect(done).toBe(true);
    expect(fake.calls).toEqual([
      { name: 'UpdateFzeroFrq', args: ['/data/vowel.wav', 0.5, 1.25, { ...settingsFixture().fzero, anaMinHz: 100, anaMaxHz: 141 }, 0] },
    ]);
    expect(fake.ctx.ws.analysis.version).toBe(version + 1);
  });

  it('sets the voicing type of the selection, and of nothing without one', async () => {
    const fake = fakeContext();
    const tab = withFile(fake);
    await setVoicingType(fake.ctx, tab, 2);
    expect(fake.calls).toEqual([]);
    tab.selection = { start: 8000, end: 16000 };
    await setVoicingType(fake.ctx, tab, -1);
    expect(fake.calls).toEqual([{ name: 'UpdateFZeroUVType', args: ['/data/vowel.wav', 0.5, 1, -1, settingsFixture().fzero, 0] }]);
  });
});

describe('the short-time spectrum window', () => {
  it('shows and hides with its menu item', async () => {
    const fake = fakeContext();
    withFile(fake);
    await analysisCommands.showSTSpectrumDialog(fake.ctx);
    expect(fake.ctx.ws.analysis.stsShown).toBe(true);
    await analysisCommands.showSTSpectrumDialog(fake.ctx);
    expect(fake.ctx.ws.analysis.stsShown).toBe(false);
  });
});
