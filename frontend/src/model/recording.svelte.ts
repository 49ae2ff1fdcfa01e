// One recording as the recording dialog shows it: the time that fits on the disk, the chosen
// limit, and while it runs the level, the elapsed and the remaining time. Commands drive it; the
// dialog draws it.
import type { Form } from './formFields';

// setup: the limit is being chosen; unavailable: nothing can be recorded (the problem says why);
// starting, recording, finishing: the device's way; failed: the recording could not be inserted;
// closed: the dialog goes.
export type RecordingPhase = 'setup' | 'unavailable' | 'starting' | 'recording' | 'finishing' | 'failed' | 'closed';

export const PERMISSION_DENIED = 'マイクへのアクセスを許可してください';
export const NO_RECORDABLE_TIME = '録音できる空き容量がありません';
export const RECORDABLE_TIME_UNKNOWN = '録音できる時間を調べられませんでした';
export const START_FAILED = '録音を開始できませんでした';
export const INSERT_FAILED = '録音を挿入できませんでした';

// The limit offered first, when that much fits.
export const DEFAULT_LIMIT_MINUTES = 10;

export class RecordingSession {
  phase = $state<RecordingPhase>('setup');
  // Whole minutes that fit on the disk.
  recordableMinutes = $state(0);
  limitSec = $state(0);
  elapsedSec = $state(0);
  // The input's peak, 0 to 100.
  level = $state(0);
  // What went wrong, for the user, and the back end's own text when it gave one.
  problem = $state('');
  detail = $state('');

  get remainingSec(): number {
    return Math.max(0, this.limitSec - this.elapsedSec);
  }

  // Nothing can be recorded: why, and the back end's text.
  unavailable(problem: string, detail = ''): void {
    this.phase = 'unavailable';
    this.problem = problem;
    this.detail = detail;
  }
}

// What the recording dialog's buttons do (commands/recording).
export interface RecordingControl {
  // Starts recording for at most `limitSec` seconds.
  start(limitSec: number): Promise<void>;
  // Stops and inserts the recording at the cursor.
  finish(): Promise<void>;
  // Stops and throws the recording away; closes the dialog.
  cancel(): Promise<void>;
}

// The answer of the back end (seconds that fit) in whole minutes, as the limit is chosen.
export function recordableMinutes(seconds: number): number {
  return Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds / 60) : 0;
}

// The time limit in hours and minutes, at most what fits and at least one minute.
export function limitForm(recordable: number): Form {
  const first = Math.min(DEFAULT_LIMIT_MINUTES, recordable);
  return {
    title: '録音',
    fields: [
      {
        kind: 'number',
        key: 'hours',
        label: '時間',
        min: 0,
        max: Math.floor(recordable / 60),
        integer: true,
        step: 1,
        default: Math.floor(first / 60),
      },
      { kind: 'number', key: 'minutes', label: '分', min: 0, max: 59, integer: true, step: 1, default: first % 60 },
    ],
    check: ({ hours, minutes }) => {
      const total = (hours as number) * 60 + (minutes as number);
      if (total < 1) return { key: 'minutes', reason: '1 分以上を指定してください' };
      if (total > recordable) return { key: 'minutes', reason: `${formatMinutes(recordable)}以内で指定してください` };
      return null;
    },
  };
}

export function limitSeconds(values: { hours: number | string; minutes: number | string }): number {
  return ((values.hours as number) * 60 + (values.minutes as number)) * 60;
}

// "2 時間 5 分", "45 分".
export function formatMinutes(minutes: number): string {
  const hours = Math.floor(minutes / 60);
  return hours > 0 ? `${hours} 時間 ${minutes % 60} 分` : `${minutes} 分`;
}

// "0:01:05": hours, minutes and seconds of a running clock.
export function formatClock(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  const two = (n: number) => String(n).padStart(2, '0');
  return `${Math.floor(whole / 3600)}:${two(Math.floor(whole / 60) % 60)}:${two(whole % 60)}`;
}
