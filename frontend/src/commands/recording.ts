// Recording from the default input device into the current file: the dialog chooses a time
// limit within what fits on the disk, shows the input level and the time while recording, and
// the recording lands at the cursor as one undoable edit.
import { folderOf } from '../model/paths';
import type { RecordingControl } from '../model/recording.svelte';
import {
  INSERT_FAILED,
  NO_RECORDABLE_TIME,
  PERMISSION_DENIED,
  RECORDABLE_TIME_UNKNOWN,
  RecordingSession,
  START_FAILED,
  recordableMinutes,
} from '../model/recording.svelte';
import type { TabState } from '../model/tab.svelte';
import type { Context } from './context';
import { logError, modal } from './context';
import { editCurrent, editHappened } from './edit';
import type { CommandTable } from './table';

export const LEVEL_POLL_MS = 300;
// The back end stops a recording by itself at its limit, and then keeps it only in a file beside
// its work file. The page finishes at the limit itself, so that the recording lands in the file,
// and gives the back end this much more: its own stop is left for a page that went away.
export const LIMIT_GRACE_SEC = 5;

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

// Recordings go to a work file in the audio file's folder (the back end's default folder for a
// new file, which has none).
const workDirOf = (tab: TabState) => folderOf(tab.path);

// The recording dialog's buttons, for one tab.
class Recorder implements RecordingControl {
  private timer: ReturnType<typeof setInterval> | null = null;
  private startedAt = 0;
  private frame = 0;
  private polling = false;
  // A start under way: cancelling waits for it, so that nothing keeps recording.
  private starting: Promise<void> | null = null;

  constructor(
    private readonly ctx: Context,
    private readonly tab: TabState,
    readonly session: RecordingSession,
  ) {}

  start(limitSec: number): Promise<void> {
    if (this.session.phase !== 'setup') return Promise.resolve();
    this.starting = this.begin(limitSec).finally(() => (this.starting = null));
    return this.starting;
  }

  private async begin(limitSec: number): Promise<void> {
    const { ctx, tab, session } = this;
    session.phase = 'starting';
    session.problem = '';
    session.detail = '';
    try {
      await ctx.api.StartRecording(tab.path, workDirOf(tab), limitSec + LIMIT_GRACE_SEC);
    } catch (error) {
      logError(error);
      session.phase = 'setup';
      session.problem = START_FAILED;
      session.detail = messageOf(error);
      return;
    }
    this.frame = tab.selection.start;
    session.limitSec = limitSec;
    session.elapsedSec = 0;
    session.level = 0;
    session.phase = 'recording';
    this.startedAt = Date.now();
    this.timer = setInterval(() => void this.tick(), LEVEL_POLL_MS);
  }

  // Every 300 ms: the time, and the level; at the limit the recording is finished.
  private async tick(): Promise<void> {
    const { session } = this;
    if (session.phase !== 'recording' || this.polling) return;
    session.elapsedSec = Math.min(session.limitSec, (Date.now() - this.startedAt) / 1000);
    if (session.elapsedSec >= session.limitSec) {
      await this.finish();
      return;
    }
    this.polling = true;
    try {
      session.level = await this.ctx.api.GetVolumeLevel();
    } catch (error) {
      logError(error);
    } finally {
      this.polling = false;
    }
  }

  private stopTimer(): void {
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
  }

  async finish(): Promise<void> {
    const { ctx, tab, session } = this;
    if (session.phase !== 'recording') return;
    this.stopTimer();
    session.phase = 'finishing';
    const before = tab.frameCount;
    try {
      await ctx.api.FinishRecording(tab.path, this.frame);
      // Nothing is inserted when the back end had already stopped by itself.
      const inserted = (await ctx.api.GetNumOfFrames(tab.path)) - before;
      if (inserted !== 0) await editHappened(ctx, tab, { start: this.frame, end: this.frame + inserted });
      session.phase = 'closed';
    } catch (error) {
      logError(error);
      session.phase = 'failed';
      session.problem = INSERT_FAILED;
      session.detail = messageOf(error);
    }
  }

  async cancel(): Promise<void> {
    const { session } = this;
    await this.starting;
    if (session.phase === 'finishing') return;
    if (session.phase === 'recording') {
      this.stopTimer();
      session.phase = 'finishing';
      await this.ctx.api.CancelRecording().catch(logError);
    }
    session.phase = 'closed';
  }
}

// What the dialog opens with: the permission, then the whole minutes that fit on the disk.
async function prepare(ctx: Context, tab: TabState): Promise<RecordingSession> {
  const session = new RecordingSession();
  if ((await ctx.api.GetPermissionStatus()) === 'denied') {
    session.unavailable(PERMISSION_DENIED);
    return session;
  }
  try {
    session.recordableMinutes = recordableMinutes(await ctx.api.GetRecordableDuration(workDirOf(tab), tab.path));
  } catch (error) {
    logError(error);
    session.unavailable(RECORDABLE_TIME_UNKNOWN, messageOf(error));
    return session;
  }
  if (session.recordableMinutes < 1) session.unavailable(NO_RECORDABLE_TIME);
  return session;
}

async function showSettingDialog(ctx: Context): Promise<void> {
  await editCurrent(ctx, async (tab) => {
    const session = await prepare(ctx, tab);
    const recorder = new Recorder(ctx, tab, session);
    try {
      await modal(ctx, 'recording', { session, control: recorder });
    } finally {
      // A recording still running when the dialog went is thrown away.
      await recorder.cancel();
    }
  });
}

export const recordingCommands = {
  showSettingDialog,
} satisfies Partial<CommandTable>;
