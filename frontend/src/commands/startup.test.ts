import { describe, expect, it } from 'vitest';
import type { SettingKind } from '../api/records';
import { SETTING_NAMES } from '../model/settings';
import { fakeContext } from './fakeContext';
import { checkVersion, loadRecentFiles, loadSettings, start } from './startup';

// A table with one field per kind, enough to tell defaults from file values.
const table: SettingKind[] = SETTING_NAMES.map((name) => ({
  name,
  file: `${name}.json`,
  fields: [{ key: 'windowWidthMSec', type: 'float', default: name === 'wideSpectrogram' ? 5 : 20 }],
}));

describe('loading the settings', () => {
  it('uses and saves the defaults of each kind whose read fails, and the file values of the others', async () => {
    const fileValue = () => ({ windowWidthMSec: 33 });
    const { ctx, calls } = fakeContext({
      GetSettingTable: () => table,
      GetGeneralSettingFromFile: fileValue,
      // The wide spectrogram's file is damaged, the power file is missing.
      GetSpectrogramSettingFromFile: (isNarrow) =>
        isNarrow ? fileValue() : Promise.reject(new Error('json: parse error at line 1, column 1')),
      GetPowerSettingFromFile: () => Promise.reject(new Error('open power.json: No such file or directory')),
      GetFZeroSettingFromFile: fileValue,
      GetFormantSettingFromFile: fileValue,
      GetSTSAnalysisSettingFromFile: fileValue,
      GetSTSViewSettingFromFile: fileValue,
      GetSegmentSettingFromFile: fileValue,
    });

    const settings = await loadSettings(ctx.api);
    const saved = calls.filter((c) => c.name.startsWith('Save')).map((c) => [c.name, c.args[0]]);
    expect(settings.wideSpectrogram).toEqual({ windowWidthMSec: 5 });
    expect(settings.power).toEqual({ windowWidthMSec: 20 });
    expect(settings.narrowSpectrogram).toEqual({ windowWidthMSec: 33 });
    expect(settings.segment).toEqual({ windowWidthMSec: 33 });
    expect(saved.sort()).toEqual([
      ['SavePowerSettingToFile', { windowWidthMSec: 20 }],
      ['SaveSpectrogramSettingToFile', { windowWidthMSec: 5 }],
    ]);
  });

  it('starts the recent files empty when the file cannot be read, and saves that at once', async () => {
    const { ctx, calls } = fakeContext({
      GetAudioUsageDatesFromFile: () => Promise.reject(new Error('parsing "x": invalid syntax')),
    });
    ctx.ws.recent.touch('/stale.wav', 1);
    await loadRecentFiles(ctx);
    expect(ctx.ws.recent.paths()).toEqual([]);
    expect(calls.at(-1)).toEqual({ name: 'SaveAudioUsageDatesToFile', args: [{}] });
  });
});

describe('the version check', () => {
  const info = { companyName: 'Norvane', productVersion: '9.2.0', copyright: '', comments: '' };
  const published = (version: string, download_url = 'https://norvane.example/download') => ({ version, download_url });

  it('asks in two lines about a newer version and opens the download page on yes', async () => {
    const fake = fakeContext({
      GetVersionJson: () => published('9.2.1'),
      GetAppInfo: () => info,
      ShowQuestionFileDialog: () => true,
    });
    await checkVersion(fake.ctx);
    expect(fake.calls.map((c) => [c.name, ...c.args])).toEqual([
      ['GetVersionJson'],
      ['GetAppInfo'],
      ['ShowQuestionFileDialog', '新しいバージョンが公開されています。\nダウンロードページを開きますか？'],
    ]);
    expect(fake.opened).toEqual(['https://norvane.example/download']);
  });

  it.each([
    ['the same version', () => published('9.2.0')],
    ['no download page', () => published('9.3.0', '')],
    ['a download address that is no web page', () => published('9.3.0', 'javascript:alert(1)')],
    ['no network', () => Promise.reject(new Error('error: could not resolve host'))],
  ])('asks nothing with %s', async (_, answer) => {
    const fake = fakeContext({ GetVersionJson: answer, GetAppInfo: () => info, ShowQuestionFileDialog: () => true });
    await checkVersion(fake.ctx);
    expect(fake.names()).not.toContain('ShowQuestionFileDialog');
    expect(fake.opened).toEqual([]);
  });
});

describe('the start', () => {
  it('loads settings and recent files, checks the version, shows the file-open menu, then opens the start-up files', async () => {
    const fake = fakeContext({
      GetSettingTable: () => table,
      GetAudioUsageDatesFromFile: () => ({}),
      // The maker's server does not answer: the start goes on without waiting for it.
      GetVersionJson: () => new Promise(() => {}),
      PopStartupWavs: () => ['/a.wav', '/b.wav'],
      AddAnalysis: () => ({ SampleRate: 16000, NumChannels: 1 }),
      GetNumOfFrames: () => 16000,
    });
    await start(fake.ctx);
    expect(fake.names().indexOf('GetGeneralSettingFromFile')).toBeLessThan(fake.names().indexOf('GetAudioUsageDatesFromFile'));
    const order = fake.names().filter((name) => !name.startsWith('Get') || name === 'GetVersionJson');
    expect(order.slice(order.indexOf('SaveAudioUsageDatesToFile'))).toEqual([
      'SaveAudioUsageDatesToFile',
      'GetVersionJson',
      'ChangeToAudioReadMenu',
      'PopStartupWavs',
      'AddAnalysis',
      'ReadMarkFile',
      'AddAnalysis',
      'ReadMarkFile',
      'ChangeToAnalyzeMenu',
    ]);
    expect(fake.ctx.ws.lanes[0]!.tabs.map((t) => t.path)).toEqual(['/a.wav', '/b.wav']);
  });
});
