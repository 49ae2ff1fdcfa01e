import { describe, expect, it } from 'vitest';
import type { SettingKind } from '../api/records';
import { settingsFixture } from '../model/settingsFixture';
import { TabState } from '../model/tab.svelte';
import type { CustomWavFormat } from '../api/records';
import { fakeContext } from './fakeContext';
import { applyOptions, showOptionDialog } from './options';

const format = { SampleRate: 16000, NumChannels: 1 } as CustomWavFormat;

function withTabs() {
  const fake = fakeContext();
  fake.ctx.ws.settings = settingsFixture();
  fake.ctx.ws.add(new TabState('/a.wav', format, 10), 0);
  fake.ctx.ws.add(new TabState('/b.wav', format, 10), 1);
  return fake;
}

describe('closing the options dialog', () => {
  it('clears the F0 cache of every open file for a new analysis range, before taking and saving the values', async () => {
    const fake = withTabs();
    const next = settingsFixture();
    next.fzero.anaMaxHz = 600;
    await applyOptions(fake.ctx, next);
    expect(fake.calls).toEqual([
      { name: 'ClearFZeroCache', args: ['/a.wav'] },
      { name: 'ClearFZeroCache', args: ['/b.wav'] },
      { name: 'SaveFZeroSettingToFile', args: [next.fzero] },
    ]);
    expect(fake.ctx.ws.settings.fzero.anaMaxHz).toBe(600);
  });

  it('clears the formant caches for a new order, and no cache for a display change', async () => {
    const fake = withTabs();
    const next = settingsFixture();
    next.formant.order = 12;
    next.fzero.dispMaxHz = 500;
    next.narrowSpectrogram.maxHz = 5000;
    await applyOptions(fake.ctx, next);
    expect(fake.names()).toEqual([
      'ClearFSetCache',
      'ClearFSetCache',
      'SaveSpectrogramSettingToFile',
      'SaveFZeroSettingToFile',
      'SaveFormantSettingToFile',
    ]);
  });

  it('does nothing when no value changed or the dialog was cancelled', async () => {
    const fake = withTabs();
    await applyOptions(fake.ctx, settingsFixture());
    expect(fake.calls).toEqual([]);

    const table: SettingKind[] = [];
    const cancelled = fakeContext({ GetSettingTable: () => table, GetDialogVisible: () => false });
    cancelled.ctx.ws.settings = settingsFixture();
    await showOptionDialog(cancelled.ctx);
    expect(cancelled.names()).toEqual(['GetSettingTable', 'GetDialogVisible', 'SetDialogVisible', 'SetDialogVisible']);
    expect(cancelled.dialogs).toEqual([{ kind: 'options', props: { table, settings: settingsFixture() } }]);
  });

  it('opens on a copy: what the dialog edits is not the workspace\'s until it closes', async () => {
    const fake = fakeContext(
      { GetSettingTable: () => [], GetDialogVisible: () => false },
      {
        options: ({ settings }) => {
          settings.power.maxDecibel = 80;
          return settings;
        },
      },
    );
    fake.ctx.ws.settings = settingsFixture();
    const original = fake.ctx.ws.settings.power;
    await showOptionDialog(fake.ctx);
    expect(original.maxDecibel).toBe(90);
    expect(fake.ctx.ws.settings.power.maxDecibel).toBe(80);
    expect(fake.names().at(-1)).toBe('SavePowerSettingToFile');
  });
});
