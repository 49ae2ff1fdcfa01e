// A sound output for Vitest: "decodes" a piece to the duration a test scripts for its bytes and
// "plays" it on a clock the test moves forward, calling the pieces' start and end as it goes.
import type { AudioOutput, AudioPiece, PlayedChannel } from './context';

interface Playing {
  piece: AudioPiece;
  at: number;
  channel: PlayedChannel;
  events: { started(): void; ended(): void };
  state: 'waiting' | 'started' | 'ended';
}

export class FakeAudioOutput implements AudioOutput {
  clock = 0;
  closed = false;
  readonly played: Playing[] = [];

  constructor(private readonly durationOf: (wav: ArrayBuffer) => number) {}

  now(): number {
    return this.clock;
  }

  async decode(wav: ArrayBuffer): Promise<AudioPiece> {
    return { duration: this.durationOf(wav) };
  }

  play(piece: AudioPiece, at: number, channel: PlayedChannel, events: Playing['events']): void {
    this.played.push({ piece, at, channel, events, state: 'waiting' });
  }

  async close(): Promise<void> {
    this.closed = true;
  }

  // Moves the clock to `time`, starting and ending the pieces it passes, in order.
  advance(time: number): void {
    this.clock = time;
    for (const p of this.played) {
      if (this.closed) return;
      if (p.state === 'waiting' && p.at <= time) {
        p.state = 'started';
        p.events.started();
      }
      if (p.state === 'started' && p.at + p.piece.duration <= time) {
        p.state = 'ended';
        p.events.ended();
      }
    }
  }
}

// Opens fake outputs and keeps them, the newest last.
export class FakeAudio {
  readonly outputs: FakeAudioOutput[] = [];
  durationOf: (wav: ArrayBuffer) => number = (wav) => wav.byteLength;

  open(): FakeAudioOutput {
    const output = new FakeAudioOutput((wav) => this.durationOf(wav));
    this.outputs.push(output);
    return output;
  }

  get last(): FakeAudioOutput | undefined {
    return this.outputs[this.outputs.length - 1];
  }
}
