import { describe, expect, it } from 'vitest';
import type { CustomWavFormat } from '../api/records';
import { TabState } from '../model/tab.svelte';
import { fakeContext } from './fakeContext';
import { leavePrintMode, printCommands, printOut } from './print';

describe('print mode', () => {
  it('shows the print menu and page, prints, and goes back to the analysis menu with the recent files', async () => {
    const table = [{ name: 'power', file: 'power.json', fields: [] }];
    const fake = fakeContext({ GetSettingTable: () => table });
    fake.ctx.ws.add(new TabState('/a.wav', { SampleRate: 16000, NumChannels: 1 } as CustomWavFormat, 10), 0);
    fake.ctx.ws.recent.touch('/a.wav', 2);
    fake.ctx.ws.recent.touch('/b.wav', 1);
    await printCommands.printMode(fake.ctx);
    expect(fake.ctx.ws.print).toEqual({ table });
    await printOut(fake.ctx);
    await leavePrintMode(fake.ctx);
    expect(fake.ctx.ws.print).toBeNull();
    expect(fake.calls).toEqual([
      { name: 'GetSettingTable', args: [] },
      { name: 'ChangeToPrintoutMenu', args: [] },
      { name: 'Printout', args: [] },
      { name: 'ChangeToAnalyzeMenu', args: [['/a.wav', '/b.wav']] },
    ]);
  });

  it('needs an open file', async () => {
    const fake = fakeContext();
    await printCommands.printMode(fake.ctx);
    expect(fake.calls).toEqual([]);
    expect(fake.ctx.ws.print).toBeNull();
  });
});
