import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CustomWavFormat } from '../api/records';
import type { PageDialogProps } from '../model/pageDialogs.svelte';
import {
  INSERT_FAILED,
  NO_RECORDABLE_TIME,
  PERMISSION_DENIED,
  START_FAILED,
  formatClock,
  limitForm,
} from '../model/recording.svelte';
import type { RecordingSession } from '../model/recording.svelte';
import { checkForm } from '../model/formFields';
import { TabState } from '../model/tab.svelte';
import type { Answers } from './fakeContext';
import { fakeContext } from './fakeContext';
import { LEVEL_POLL_MS, LIMIT_GRACE_SEC, recordingCommands } from './recording';

const format = { SampleRate: 44100, NumChannels: 1, BitsPerSample: 16 } as CustomWavFormat;

type Props = PageDialogProps<'recording'>;

// Opens the recording dialog on a 1000-frame file with the cursor at 400; `drive` plays the
// user's part with the dialog's props, and the dialog closes when its session is over.
async function record(drive: (props: Props) => Promise<void>, answers: Answers = {}) {
  let frames = 1000;
  let session: RecordingSession | undefined;
  const fake = fakeContext(
    {
      GetPermissionStatus: () => 'granted',
      GetRecordableDuration: () => 2 * 3600 + 59,
      GetVolumeLevel: () => 42,
      FinishRecording: () => void (frames += 441),
      GetNumOfFrames: () => frames,
      ...answers,
    },
    {
      recording: ((props: Props) => {
        session = props.session;
        return drive(props).then(() => (props.session.phase === 'closed' ? 'closed' : null));
      }) as never,
    },
  );
  const tab = new TabState('/rec/a.wav', format, 1000);
  tab.selection = { start: 400, end: 700 };
  fake.ctx.ws.add(tab, 0);
  await recordingCommands.showSettingDialog(fake.ctx);
  const recorded = fake.names().filter((n) => /Recording|GetVolumeLevel/.test(n));
  return { ...fake, tab, session: session!, recorded };
}

describe('recording', () => {
  beforeEach(() => void vi.useFakeTimers());
  afterEach(() => void vi.useRealTimers());

  it('records with the chosen limit, polls the level every 300 ms and lands at the cursor as one edit', async () => {
    const { calls, tab, session, recorded } = await record(async ({ session, control }) => {
      expect(session.recordableMinutes).toBe(120);
      await control.start(600);
      await vi.advanceTimersByTimeAsync(3 * LEVEL_POLL_MS);
      expect(session.phase).toBe('recording');
      expect(session.level).toBe(42);
      expect(session.elapsedSec).toBeCloseTo(0.9);
      expect(session.remainingSec).toBeCloseTo(599.1);
      await control.finish();
    });
    expect(calls.find((c) => c.name === 'GetRecordableDuration')!.args).toEqual(['/rec', '/rec/a.wav']);
    expect(calls.find((c) => c.name === 'StartRecording')!.args).toEqual(['/rec/a.wav', '/rec', 600 + LIMIT_GRACE_SEC]);
    expect(calls.find((c) => c.name === 'FinishRecording')!.args).toEqual(['/rec/a.wav', 400]);
    expect(recorded).toEqual(['StartRecording', 'GetVolumeLevel', 'GetVolumeLevel', 'GetVolumeLevel', 'FinishRecording']);
    expect(session.phase).toBe('closed');
    expect(tab.frameCount).toBe(1441);
    expect(tab.selection).toEqual({ start: 400, end: 841 });
    expect(tab.editCount).toBe(1);
  });

  it('finishes by itself at the limit', async () => {
    const { recorded, tab } = await record(async ({ session, control }) => {
      await control.start(60);
      await vi.advanceTimersByTimeAsync(60_000 + LEVEL_POLL_MS);
      expect(session.phase).toBe('closed');
    });
    expect(recorded.at(-1)).toBe('FinishRecording');
    expect(recorded.filter((n) => n === 'GetVolumeLevel').length).toBe(60_000 / LEVEL_POLL_MS - 1);
    expect(tab.editCount).toBe(1);
  });

  it('throws the recording away on cancel, and when the dialog goes while it runs', async () => {
    const cancelled = await record(async ({ control }) => {
      await control.start(60);
      await control.cancel();
    });
    expect(cancelled.recorded).toEqual(['StartRecording', 'CancelRecording']);
    expect(cancelled.tab.editCount).toBe(0);

    const gone = await record(async ({ control }) => void (await control.start(60)));
    expect(gone.recorded).toEqual(['StartRecording', 'CancelRecording']);
    expect(gone.session.phase).toBe('closed');
  });

  it('says why nothing can be recorded', async () => {
    const denied = await record(async ({ session }) => expect(session.phase).toBe('unavailable'), {
      GetPermissionStatus: () => 'denied',
    });
    expect(denied.session.problem).toBe(PERMISSION_DENIED);
    expect(denied.recorded).toEqual([]);

    const full = await record(async () => {}, { GetRecordableDuration: () => 59 });
    expect(full.session.problem).toBe(NO_RECORDABLE_TIME);

    const noDevice = await record(
      async ({ session, control }) => {
        await control.start(60);
        // The limit can be chosen again, or the dialog closed.
        expect(session.phase).toBe('setup');
        await control.cancel();
      },
      { StartRecording: () => Promise.reject(new Error('error: device initialization failed: Device unavailable')) },
    );
    expect(noDevice.session.problem).toBe(START_FAILED);
    expect(noDevice.session.detail).toBe('error: device initialization failed: Device unavailable');
    expect(noDevice.recorded).toEqual(['StartRecording']);

    const lost = await record(
      async ({ session, control }) => {
        await control.start(60);
        await control.finish();
        expect(session.phase).toBe('failed');
        await control.cancel();
      },
      { FinishRecording: () => Promise.reject(new Error('error: audio does not exist')) },
    );
    expect(lost.session.problem).toBe(INSERT_FAILED);
    expect(lost.tab.editCount).toBe(0);
  });

  it('is refused while the tab plays', async () => {
    const fake = fakeContext();
    const tab = new TabState('/rec/a.wav', format, 1000);
    tab.playing = true;
    fake.ctx.ws.add(tab, 0);
    await recordingCommands.showSettingDialog(fake.ctx);
    expect(fake.calls).toEqual([]);
  });
});

describe('the time limit', () => {
  const problems = (recordable: number, hours: string, minutes: string) => {
    const checked = checkForm(limitForm(recordable), { hours, minutes });
    return 'problems' in checked ? checked.problems : {};
  };

  it('offers at most the whole minutes that fit, ten minutes first', () => {
    const fields = (recordable: number) => limitForm(recordable).fields.map((f) => f.kind === 'number' && [f.default, f.max]);
    expect(fields(125)).toEqual([
      [0, 2],
      [10, 59],
    ]);
    expect(fields(4)).toEqual([
      [0, 0],
      [4, 59],
    ]);
    expect(problems(125, '2', '5')).toEqual({});
    expect(problems(125, '2', '6')).toEqual({ minutes: '2 時間 5 分以内で指定してください' });
    expect(problems(125, '0', '0')).toEqual({ minutes: '1 分以上を指定してください' });
    expect(problems(125, '3', '0')).toEqual({ hours: '0〜2 の範囲で入力してください' });
  });

  it('shows the clock in hours, minutes and seconds', () => {
    expect([0, 59.9, 61, 3600 + 5 * 60 + 7].map(formatClock)).toEqual(['0:00:00', '0:00:59', '0:01:01', '1:05:07']);
  });
});
