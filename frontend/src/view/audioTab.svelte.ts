// The state of one open file (one tab). The one place that holds it: components read and change
// this object and keep no copy.
import type { CustomWavFormat, Pan } from '../api/records';

// The virtual width of a newly opened file.
export const INITIAL_VIRTUAL_WIDTH = 4500;

export class AudioTab {
  path: string;
  format: CustomWavFormat;
  frameCount = $state(0);
  pan = $state<Pan>(0);
  // View geometry in CSS pixels.
  virtualWidth = $state(INITIAL_VIRTUAL_WIDTH);
  scrollPx = $state(0);
  visibleWidth = $state(0);
  // Raised whenever the samples change, so every drawing of the file is asked for again.
  contentVersion = $state(0);

  constructor(path: string, format: CustomWavFormat, frameCount: number) {
    this.path = path;
    this.format = format;
    this.frameCount = frameCount;
  }

  get durationSec(): number {
    return this.format.SampleRate > 0 ? this.frameCount / this.format.SampleRate : 0;
  }
}
