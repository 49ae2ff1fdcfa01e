// Playback of a range of a file at its tab's rate: the pieces of the playback plan are asked for
// as blobs one after another, decoded and laid end to end on the output's clock; stopping closes
// the output and drops the blobs not fetched yet. One playback at a time.
import { frameToSeconds, secondsToFrame, visibleFrames } from '../model/coords';
import { PlaybackPlan } from '../model/playbackPlan';
import { cursorAt } from '../model/selection';
import type { TabState } from '../model/tab.svelte';
import type { AudioOutput, Context, PlayedChannel } from './context';
import { logError } from './context';
import type { CommandTable } from './table';

interface Playback {
  ctx: Context;
  tab: TabState;
  plan: PlaybackPlan;
  output: AudioOutput;
  // Asking for pieces runs one request at a time; a call meanwhile asks again after it.
  pumping: boolean;
  pumpAgain: boolean;
  finished: boolean;
}

let current: Playback | null = null;

// A two-channel file played for one side only sends that channel.
function channelOf(tab: TabState): PlayedChannel {
  if (tab.format.NumChannels < 2 || tab.pan === 0) return 'both';
  return tab.pan < 0 ? 'left' : 'right';
}

// Plays frames [startFrame, endFrame) of a tab, stopping whatever plays first. Nothing to play
// (an empty range, or one at the end of the file) plays nothing.
export async function play(ctx: Context, tab: TabState, startFrame: number, endFrame: number): Promise<void> {
  await stop();
  const end = Math.min(endFrame, tab.frameCount);
  if (startFrame >= end) return;
  const plan = new PlaybackPlan(frameToSeconds(startFrame, tab.sampleRate), frameToSeconds(end, tab.sampleRate), tab.playbackRate);
  const playback: Playback = { ctx, tab, plan, output: ctx.ui.openAudioOutput(), pumping: false, pumpAgain: false, finished: false };
  current = playback;
  tab.playing = true;
  tab.playheadFrame = startFrame;
  await pump(playback);
}

// Asks for the pieces the plan wants now, each fetched as soon as it is made, decoded and
// scheduled, in order.
async function pump(playback: Playback): Promise<void> {
  const { ctx } = playback;
  if (playback.pumping) {
    playback.pumpAgain = true;
    return;
  }
  playback.pumping = true;
  try {
    do {
      playback.pumpAgain = false;
      for (const piece of playback.plan.nextRequests()) {
        const { tab, output, plan } = playback;
        const id = await ctx.api.UpdateBlob(tab.path, piece.startSec, piece.endSec, plan.rate);
        if (playback.finished) return;
        const decoded = await output.decode(await ctx.api.fetchBlob(id));
        if (playback.finished) return;
        if (decoded.duration <= 0) {
          await finish(playback);
          return;
        }
        const at = plan.schedule(piece, output.now(), decoded.duration);
        output.play(decoded, at, channelOf(tab), {
          started: () => {
            plan.started();
            void pump(playback);
          },
          ended: () => {
            plan.ended();
            if (plan.done) void finish(playback);
            else void pump(playback);
          },
        });
      }
    } while (playback.pumpAgain && !playback.finished);
  } catch (error) {
    logError(error);
    await finish(playback);
  } finally {
    playback.pumping = false;
  }
}

// Ends a playback, stopped or played out: the output closes, the blobs not fetched are dropped,
// and with "movePlayheadAfterPlayback" the cursor stays where the playback stopped.
async function finish(playback: Playback): Promise<void> {
  if (playback.finished) return;
  const { ctx, tab } = playback;
  const heard = updatePlayhead(tab) ?? tab.playheadFrame;
  playback.finished = true;
  if (current === playback) current = null;
  tab.playing = false;
  tab.playheadFrame = null;
  if (ctx.ws.settings.general.movePlayheadAfterPlayback && heard !== null) tab.selection = cursorAt(heard);
  await playback.output.close().catch(logError);
  await ctx.api.clearBlobs().catch(logError);
}

export async function stop(): Promise<void> {
  if (current) await finish(current);
}

// Moves a playing tab's playhead to the frame being heard now and returns it; null when the tab
// does not play. The file view calls it on every animation frame.
export function updatePlayhead(tab: TabState): number | null {
  if (!current || current.tab !== tab || current.finished) return null;
  const { plan, output } = current;
  const frame = Math.min(tab.frameCount, secondsToFrame(plan.positionAt(output.now()), tab.sampleRate));
  tab.playheadFrame = frame;
  return frame;
}

// The selection, or from the cursor to the end when nothing is selected.
async function playOrStop(ctx: Context): Promise<void> {
  const tab = ctx.ws.current;
  if (!tab) return;
  if (tab.playing) return stop();
  const { start, end } = tab.selection;
  await play(ctx, tab, start, end > start ? end : tab.frameCount);
}

async function playFull(ctx: Context): Promise<void> {
  const tab = ctx.ws.current;
  if (tab) await play(ctx, tab, 0, tab.frameCount);
}

async function playInView(ctx: Context): Promise<void> {
  const tab = ctx.ws.current;
  if (!tab) return;
  const { start, end } = visibleFrames(tab);
  await play(ctx, tab, start, end);
}

export const playbackCommands = {
  playOrStopAudio: playOrStop,
  playFullAudio: playFull,
  playAudioInView: playInView,
  stopAudio: () => stop(),
} satisfies Partial<CommandTable>;
