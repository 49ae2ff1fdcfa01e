import { describe, expect, it } from 'vitest';
import type { SettingKind } from '../api/records';
import { SETTING_NAMES } from '../model/settings';
import { fakeContext } from './fakeContext';
import { loadRecentFiles, loadSettings } from './startup';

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
