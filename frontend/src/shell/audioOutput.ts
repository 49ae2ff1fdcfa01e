// The page's sound output: one Web Audio context per playback, whose clock the pieces are laid
// out on. A piece of a two-channel file played for one channel only sends that channel to both
// sides.
import type { AudioOutput, AudioPiece, PlayedChannel } from '../commands/context';

class DecodedPiece implements AudioPiece {
  constructor(readonly buffer: AudioBuffer) {}

  get duration(): number {
    return this.buffer.duration;
  }
}

export class WebAudioOutput implements AudioOutput {
  private readonly context = new AudioContext();
  private readonly timers = new Set<ReturnType<typeof setTimeout>>();
  private closed = false;

  constructor() {
    // A context made outside a user's gesture may start suspended; the page has had one by then.
    void this.context.resume().catch(() => {});
  }

  now(): number {
    return this.context.currentTime;
  }

  async decode(wav: ArrayBuffer): Promise<AudioPiece> {
    return new DecodedPiece(await this.context.decodeAudioData(wav));
  }

  play(piece: AudioPiece, at: number, channel: PlayedChannel, events: { started(): void; ended(): void }): void {
    if (this.closed) return;
    const { buffer } = piece as DecodedPiece;
    const source = this.context.createBufferSource();
    source.buffer = buffer;
    if (channel !== 'both' && buffer.numberOfChannels >= 2) {
      const splitter = this.context.createChannelSplitter(buffer.numberOfChannels);
      const mono = this.context.createGain();
      mono.channelCount = 1;
      mono.channelCountMode = 'explicit';
      source.connect(splitter);
      splitter.connect(mono, channel === 'left' ? 0 : 1);
      mono.connect(this.context.destination);
    } else {
      source.connect(this.context.destination);
    }
    source.onended = () => {
      if (!this.closed) events.ended();
    };
    source.start(at);
    // Web Audio tells when a source ends but not when it starts: a timer on the same clock.
    const timer = setTimeout(
      () => {
        this.timers.delete(timer);
        if (!this.closed) events.started();
      },
      Math.max(0, (at - this.context.currentTime) * 1000),
    );
    this.timers.add(timer);
  }

  async close(): Promise<void> {
    if (this.closed) return;
    this.closed = true;
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
    await this.context.close();
  }
}
