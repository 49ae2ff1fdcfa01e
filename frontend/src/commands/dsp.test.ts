import { describe, expect, it } from 'vitest';
import type { CustomWavFormat } from '../api/records';
import { defaultValues } from '../model/formFields';
import type { FormValues } from '../model/formFields';
import { TabState } from '../model/tab.svelte';
import type { EventMap } from '../shell/eventMap';
import { dspCommands } from './dsp';
import { fakeContext } from './fakeContext';
import type { Answers } from './fakeContext';

const format = { SampleRate: 16000, NumChannels: 2, BitsPerSample: 16 } as CustomWavFormat;
const FRAMES = 16000;

// A context whose current tab is a 1 s stereo file at 16 kHz with `selection`, its dialogs
// answered with their defaults changed by `values` (or cancelled with null).
function setup(
  selection: { start: number; end: number },
  values: FormValues | null = {},
  frames = FRAMES,
  answers: Answers = {},
) {
  const fake = fakeContext(
    { GetNumOfFrames: () => frames, ...answers },
    { dspForm: (props) => (values === null ? null : { ...defaultValues(props.form), ...values }) },
  );
  const tab = new TabState('/data/a.wav', format, FRAMES);
  tab.selection = selection;
  tab.pan = -1;
  fake.ctx.ws.add(tab, 0);
  return { ...fake, tab, edits: () => fake.calls.filter((c) => !/DialogVisible|GetNumOfFrames/.test(c.name)) };
}

type Run = [keyof typeof dspCommands, unknown];
const run = (fake: ReturnType<typeof setup>, [name, arg]: Run) =>
  (dspCommands[name] as (ctx: unknown, arg: unknown) => Promise<void>)(fake.ctx, arg as EventMap[typeof name]);

// Every range effect, with the call it makes on [0, 16000) with pan -1 and its dialog's defaults.
const rangeEffects: [Run, unknown[]][] = [
  [['fadein', null], ['FadeIn', 0, FRAMES, -1]],
  [['fadeout', null], ['FadeOut', 0, FRAMES, -1]],
  [['reverse', null], ['Reverse', 0, FRAMES, -1]],
  [['silence', null], ['Silence', 0, FRAMES, -1]],
  [['rectify', null], ['Rectify', 0, FRAMES, -1]],
  [['showAmpNormalizeDialog', null], ['Normalize', 0, FRAMES, 90, -1]],
  [['showMoveingAverageDialog', null], ['MoveingAverage', 0, FRAMES, 'HAMMING', 5, -1]],
  [['showPassFilterDialog', 'lpf'], ['PassFilter', 0, FRAMES, 1000, 2000, 3, 60, 'lpf', -1]],
  [['showPassFilterDialog', 'hpf'], ['PassFilter', 0, FRAMES, 1000, 2000, 3, 60, 'hpf', -1]],
  [['showEmphasisDialog', 'pre-emphasis'], ['Emphasis', 0, FRAMES, 0.98, 'pre-emphasis', -1]],
  [['showEmphasisDialog', 'de-emphasis'], ['Emphasis', 0, FRAMES, 0.98, 'de-emphasis', -1]],
  [['showOperationDialog', 'add'], ['Operate', 0, FRAMES, 0, 'add', -1]],
  [['showOperationDialog', 'sub'], ['Operate', 0, FRAMES, 0, 'sub', -1]],
  [['showOperationDialog', 'mult'], ['Operate', 0, FRAMES, 1, 'mult', -1]],
  [['showOperationDialog', 'div'], ['Operate', 0, FRAMES, 1, 'div', -1]],
];

describe('range effects', () => {
  it('work on the whole file when nothing is selected, and select it', async () => {
    for (const [command, call] of rangeEffects) {
      const fake = setup({ start: 300, end: 300 });
      await run(fake, command);
      expect(fake.edits().map((c) => [c.name, ...c.args.slice(1)]), command.join(' ')).toEqual([call]);
      expect(fake.tab.selection).toEqual({ start: 0, end: FRAMES });
      expect(fake.tab.editCount).toBe(1);
    }
  });

  it('work on the selection, which stays, showing what runs, then re-read the length and count one edit', async () => {
    let busyLabel: string | undefined;
    const fake: ReturnType<typeof setup> = setup({ start: 100, end: 900 }, { value: 250 }, FRAMES, {
      Operate: () => void (busyLabel = fake.ctx.ws.busy?.label),
    });
    const version = fake.tab.contentVersion;
    await run(fake, ['showOperationDialog', 'sub']);
    // The window says what runs, and no longer afterwards.
    expect(busyLabel).toBe('減算を実行しています');
    expect(fake.ctx.ws.busy).toBe(null);
    expect(fake.names().filter((n) => !n.endsWith('DialogVisible'))).toEqual(['Operate', 'GetNumOfFrames']);
    expect(fake.calls.find((c) => c.name === 'Operate')!.args).toEqual(['/data/a.wav', 100, 900, 250, 'sub', -1]);
    expect(fake.tab.selection).toEqual({ start: 100, end: 900 });
    expect(fake.tab.editCount).toBe(1);
    expect(fake.tab.contentVersion).toBe(version + 1);
  });

  it('do nothing when the dialog is cancelled, or is not shown because another is up', async () => {
    const cancelled = setup({ start: 5, end: 5 }, null);
    await run(cancelled, ['showAmpNormalizeDialog', null]);
    expect(cancelled.edits()).toEqual([]);
    expect(cancelled.tab.selection).toEqual({ start: 5, end: 5 });

    const busy = setup({ start: 5, end: 5 }, {}, FRAMES, { GetDialogVisible: () => true });
    await run(busy, ['showAmpNormalizeDialog', null]);
    expect(busy.dialogs).toEqual([]);
    expect(busy.edits()).toEqual([]);
    expect(busy.tab.editCount).toBe(0);
  });

  it('count no edit when the back end refuses', async () => {
    const fake = setup({ start: 0, end: 10 }, {}, FRAMES, {
      Normalize: () => Promise.reject(new Error('error: division by zero')),
    });
    await run(fake, ['showAmpNormalizeDialog', null]);
    expect(fake.tab.editCount).toBe(0);
    expect(fake.names()).not.toContain('GetNumOfFrames');
  });
});

describe('generation and taper', () => {
  it('send an empty selection unchanged', async () => {
    const taper = setup({ start: 300, end: 300 });
    await run(taper, ['showTaperDialog', null]);
    expect(taper.edits().map((c) => c.args)).toEqual([['/data/a.wav', 300, 300, 'LINEAR', 0, 1, 1, 100, 100, -1]]);
    expect(taper.tab.selection).toEqual({ start: 300, end: 300 });
    expect(taper.tab.editCount).toBe(1);

    const sine = setup({ start: 300, end: 300 }, {}, FRAMES + 1600);
    await run(sine, ['showDSPDialog', 'sin']);
    expect(sine.edits().map((c) => c.args)).toEqual([['/data/a.wav', 300, 300, 100, 80, 1000, 'sin', -1]]);
    // The generated frames are selected.
    expect(sine.tab.selection).toEqual({ start: 300, end: 1900 });
    expect(sine.tab.frameCount).toBe(FRAMES + 1600);
  });

  it('replace the selection, sending what a pause or noise does not ask for as the defaults', async () => {
    const pause = setup({ start: 1000, end: 9000 }, { durationMSec: 250 }, FRAMES - 8000 + 4000);
    await run(pause, ['showDSPDialog', 'pose']);
    expect(pause.edits().map((c) => c.args)).toEqual([['/data/a.wav', 1000, 9000, 250, 80, 1000, 'pose', -1]]);
    expect(pause.tab.selection).toEqual({ start: 1000, end: 5000 });

    const noise = setup({ start: 0, end: 0 }, { amplitudeDb: 60, durationMSec: 0.05 });
    await run(noise, ['showDSPDialog', 'noise']);
    expect(noise.edits().map((c) => c.args)).toEqual([['/data/a.wav', 0, 0, 0.05, 60, 1000, 'noise', -1]]);
    // round(0.05 ms × 16 kHz) = round(0.8) = 1 frame.
    expect(noise.tab.selection).toEqual({ start: 0, end: 1 });
  });
});

describe('refusals', () => {
  it('change nothing while the tab plays or a text field has the focus', async () => {
    for (const [command] of [...rangeEffects, [['showDSPDialog', 'sin']] as [Run], [['showTaperDialog', null]] as [Run]]) {
      const playing = setup({ start: 0, end: 0 });
      playing.tab.playing = true;
      await run(playing, command);
      const typing = setup({ start: 0, end: 0 });
      typing.ctx.ui.textFieldFocused = () => true;
      await run(typing, command);
      for (const fake of [playing, typing]) {
        expect(fake.calls, command.join(' ')).toEqual([]);
        expect(fake.tab.selection).toEqual({ start: 0, end: 0 });
      }
    }
  });

  it('drop the edit when playback started while the dialog was up', async () => {
    const fake = setup({ start: 0, end: 0 });
    fake.ctx.ui.dialog = async (_kind, props) => {
      fake.tab.playing = true;
      return defaultValues((props as { form: Parameters<typeof defaultValues>[0] }).form) as never;
    };
    await run(fake, ['showEmphasisDialog', 'pre-emphasis']);
    expect(fake.edits()).toEqual([]);
  });
});
