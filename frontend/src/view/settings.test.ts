import { afterEach, describe, expect, it } from 'vitest';
import { setFetch } from '../api/client';
import type { SettingKind } from '../api/records';
import { SETTING_NAMES, loadSettings } from './settings';

// A table with one field per kind, enough to tell defaults from file values.
const table: SettingKind[] = SETTING_NAMES.map((name) => ({
  name,
  file: `${name}.json`,
  fields: [{ key: 'windowWidthMSec', type: 'float', default: name === 'wideSpectrogram' ? 5 : 20 }],
}));

afterEach(() => setFetch((input, init) => globalThis.fetch(input, init)));

describe('loading the settings', () => {
  it('uses and saves the defaults of each kind whose read fails, and the file values of the others', async () => {
    const saved: [string, unknown][] = [];
    setFetch(async (url, init) => {
      const op = url.replace('/call/', '');
      const args = JSON.parse(String(init?.body)) as unknown[];
      if (op === 'GetSettingTable') return Response.json(table);
      if (op.startsWith('Save')) {
        saved.push([op, args[0]]);
        return Response.json(null);
      }
      // The wide spectrogram's file is damaged, the power file is missing.
      if (op === 'GetSpectrogramSettingFromFile' && args[0] === false) {
        return Response.json({ error: 'json: parse error at line 1, column 1' }, { status: 400 });
      }
      if (op === 'GetPowerSettingFromFile') {
        return Response.json({ error: 'open power.json: No such file or directory' }, { status: 400 });
      }
      return Response.json({ windowWidthMSec: 33 });
    });

    const settings = await loadSettings();
    expect(settings.wideSpectrogram).toEqual({ windowWidthMSec: 5 });
    expect(settings.power).toEqual({ windowWidthMSec: 20 });
    expect(settings.narrowSpectrogram).toEqual({ windowWidthMSec: 33 });
    expect(settings.segment).toEqual({ windowWidthMSec: 33 });
    expect(saved.sort()).toEqual([
      ['SavePowerSettingToFile', { windowWidthMSec: 20 }],
      ['SaveSpectrogramSettingToFile', { windowWidthMSec: 5 }],
    ]);
  });
});
