import { afterEach, describe, expect, it } from 'vitest';
import type { CustomWavFormat, GeneralSetting } from '../api/records';
import { TabState } from '../model/tab.svelte';
import type { Answers, Call } from './fakeContext';
import { fakeContext } from './fakeContext';
import { playbackCommands, stop, updatePlayhead } from './playback';

const settle = () => new Promise((r) => setTimeout(r, 0));
const rate = 16000;

// A tab of `seconds` at 16 kHz; each blob "decodes" to the heard length of its range (its
// bytes stand for seconds in the fake output).
function player(
  seconds: number,
  { channels = 1, general = {}, answers = {} }: { channels?: number; general?: Partial<GeneralSetting>; answers?: Answers } = {},
) {
  let made = 0;
  const fake = fakeContext({
    UpdateBlob: () => `blob-${made++}`,
    fetchBlob: () => {
      const call = fake.calls.filter((c) => c.name === 'UpdateBlob').at(-1)!;
      const [, startSec, endSec, speed] = call.args as [string, number, number, number];
      return new ArrayBuffer(Math.round(((endSec - startSec) / speed) * 1000));
    },
    ...answers,
  });
  fake.audio.durationOf = (wav) => wav.byteLength / 1000;
  fake.ctx.ws.settings.general = {
    arrowKeyShiftMSec: 1,
    movePlayheadAfterPlayback: false,
    selectSameColorMarkOnly: true,
    disableWaveformWheelScroll: false,
    ...general,
  };
  const tab = new TabState('/a.wav', { SampleRate: rate, NumChannels: channels } as CustomWavFormat, seconds * rate);
  fake.ctx.ws.add(tab, 0);
  return { ...fake, tab, output: () => fake.audio.last! };
}

const blobCalls = (calls: Call[]) => calls.map((c) => (c.name === 'UpdateBlob' ? c.args.slice(1) : c.name));

afterEach(stop);

describe('playing a range', () => {
  it('asks for a selection in pieces, each fetched at once, and lays them end to end', async () => {
    const { ctx, calls, tab, output } = player(20);
    tab.selection = { start: 1.5 * rate, end: 14 * rate };
    await playbackCommands.playOrStopAudio(ctx);
    expect(blobCalls(calls)).toEqual([[1.5, 7.5, 1], 'fetchBlob', [7.5, 13.5, 1], 'fetchBlob', [13.5, 14, 1], 'fetchBlob']);
    expect(calls.filter((c) => c.name === 'fetchBlob').map((c) => c.args[0])).toEqual(['blob-0', 'blob-1', 'blob-2']);
    // Decoded at clock 0: the first starts 0.3 s later, the others where the previous ends.
    expect(output().played.map((p) => [p.at, p.piece.duration])).toEqual([
      [0.3, 6],
      [6.3, 6],
      [12.3, 0.5],
    ]);
    expect(tab.playing).toBe(true);
    expect(tab.playheadFrame).toBe(1.5 * rate);

    output().advance(3.3);
    expect(updatePlayhead(tab)).toBe(4.5 * rate);
    output().advance(12.8);
    await settle();
    expect(tab.playing).toBe(false);
    expect(tab.playheadFrame).toBeNull();
    expect(output().closed).toBe(true);
    expect(calls.at(-1)!.name).toBe('clearBlobs');
    // "movePlayheadAfterPlayback" is off: the selection stays.
    expect(tab.selection).toEqual({ start: 1.5 * rate, end: 14 * rate });
  });

  it('keeps three pieces ahead at rate 0.5, asking for the next whenever one starts', async () => {
    const { ctx, calls, tab, output } = player(20);
    tab.playbackRate = 0.5;
    await playbackCommands.playFullAudio(ctx);
    const asked = () => calls.filter((c) => c.name === 'UpdateBlob').map((c) => c.args.slice(1));
    expect(asked()).toEqual([
      [0, 3, 0.5],
      [3, 6, 0.5],
      [6, 9, 0.5],
    ]);
    output().advance(0.3);
    await settle();
    expect(asked().at(-1)).toEqual([9, 12, 0.5]);
    output().advance(6.3);
    await settle();
    expect(asked().at(-1)).toEqual([12, 15, 0.5]);
    expect(output().played.map((p) => p.at)).toEqual([0.3, 6.3, 12.3, 18.3, 24.3]);
  });

  it('plays from the cursor to the end, at rate 2', async () => {
    const { ctx, calls, tab } = player(30);
    tab.selection = { start: 2 * rate, end: 2 * rate };
    tab.playbackRate = 2;
    await playbackCommands.playOrStopAudio(ctx);
    expect(calls.filter((c) => c.name === 'UpdateBlob').map((c) => c.args.slice(1))).toEqual([
      [2, 14, 2],
      [14, 26, 2],
      [26, 30, 2],
    ]);
  });

  it('plays the visible part', async () => {
    const { ctx, calls, tab } = player(60);
    Object.assign(tab, { virtualWidth: 6000, scrollPx: 1000, visibleWidth: 500 });
    await playbackCommands.playAudioInView(ctx);
    expect(calls[0]).toEqual({ name: 'UpdateBlob', args: ['/a.wav', 10, 15, 1] });
  });

  it('sends only the chosen channel of a two-channel file', async () => {
    const { ctx, tab, output } = player(5, { channels: 2 });
    tab.pan = 1;
    await playbackCommands.playFullAudio(ctx);
    expect(output().played[0]!.channel).toBe('right');
  });

  it('plays nothing from the end of the file', async () => {
    const { ctx, names, tab } = player(5);
    tab.selection = { start: 5 * rate, end: 5 * rate };
    await playbackCommands.playOrStopAudio(ctx);
    expect(names()).toEqual([]);
    expect(tab.playing).toBe(false);
  });

  it('ends when a piece decodes to nothing', async () => {
    const { ctx, names, tab, output } = player(20, { answers: { fetchBlob: () => new ArrayBuffer(0) } });
    await playbackCommands.playFullAudio(ctx);
    expect(names()).toEqual(['UpdateBlob', 'fetchBlob', 'clearBlobs']);
    expect(output().closed).toBe(true);
    expect(tab.playing).toBe(false);
  });
});

describe('stopping', () => {
  it('closes the output and sends the clear request; the cursor stays where it stopped', async () => {
    const { ctx, calls, tab, output } = player(20, { general: { movePlayheadAfterPlayback: true } });
    tab.selection = { start: rate, end: 10 * rate };
    await playbackCommands.playOrStopAudio(ctx);
    output().advance(2.3);
    await playbackCommands.playOrStopAudio(ctx);
    expect(output().closed).toBe(true);
    expect(calls.at(-1)!.name).toBe('clearBlobs');
    expect(tab.playing).toBe(false);
    expect(tab.selection).toEqual({ start: 3 * rate, end: 3 * rate });
  });

  it('drops a piece that arrives after the stop', async () => {
    let release!: (id: string) => void;
    const { ctx, names, output } = player(20, {
      answers: { UpdateBlob: () => new Promise<string>((r) => (release = r)) },
    });
    const playing = playbackCommands.playFullAudio(ctx);
    await settle();
    await stop();
    release('late');
    await playing;
    expect(names()).toEqual(['UpdateBlob', 'clearBlobs']);
    expect(output().played).toEqual([]);
  });

  it('stops the playback of another tab before playing', async () => {
    const first = player(20);
    await playbackCommands.playFullAudio(first.ctx);
    const second = player(20);
    await playbackCommands.playFullAudio(second.ctx);
    expect(first.tab.playing).toBe(false);
    expect(first.output().closed).toBe(true);
    expect(second.tab.playing).toBe(true);
  });
});
