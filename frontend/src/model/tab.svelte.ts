// The state of one open file (one tab): the one place that holds it. Components draw it and
// commands change it; nothing keeps a second copy.
import type { CustomWavFormat, Pan } from '../api/records';
import { fileNameOf, shownPath } from './paths';
import { TabMarks } from './marks.svelte';

// The virtual width of a newly opened file.
export const INITIAL_VIRTUAL_WIDTH = 4500;

// A new file's generated name starts with this; such a file always asks for a path on saving.
export const UNTITLED_AUDIO_PREFIX = '無題';

export type AnalysisMode = 'narrowSpectrogram' | 'wideSpectrogram' | 'power' | 'fzero' | 'formant';

// [start, end) in frames; start = end is a cursor position.
export interface Selection {
  start: number;
  end: number;
}

export class TabState {
  // The key of the file in the back end's registry.
  path = $state('');
  format = $state<CustomWavFormat>() as CustomWavFormat;
  frameCount = $state(0);
  selection = $state<Selection>({ start: 0, end: 0 });
  pan = $state<Pan>(0);
  // Edits since the last save; a rate conversion leaves the file changed for good.
  editCount = $state(0);
  changedForGood = $state(false);
  // View geometry in CSS pixels.
  virtualWidth = $state(INITIAL_VIRTUAL_WIDTH);
  scrollPx = $state(0);
  visibleWidth = $state(0);
  analysisMode = $state<AnalysisMode>('narrowSpectrogram');
  analysisShown = $state(true);
  marks = new TabMarks();
  playing = $state(false);
  playbackRate = $state(1);
  // The frame being heard, while playing.
  playheadFrame = $state<number | null>(null);
  // Raised on every change of the samples, so every drawing of the file is asked for again.
  contentVersion = $state(0);

  constructor(path: string, format: CustomWavFormat, frameCount: number) {
    this.path = path;
    this.format = format;
    this.frameCount = frameCount;
  }

  // The file's name as the user reads it.
  get name(): string {
    return shownPath(fileNameOf(this.path));
  }

  get sampleRate(): number {
    return this.format.SampleRate;
  }

  get durationSec(): number {
    return this.format.SampleRate > 0 ? this.frameCount / this.format.SampleRate : 0;
  }

  get untitled(): boolean {
    return this.path.startsWith(UNTITLED_AUDIO_PREFIX);
  }

  // Undoing past the last save leaves the count below 0: the samples differ from the file too.
  get unsaved(): boolean {
    return this.editCount !== 0 || this.changedForGood;
  }

  // The audio as it is now was written to the tab's path.
  audioSaved(): void {
    this.editCount = 0;
    this.changedForGood = false;
  }

  // The samples changed: one more edit to save, every drawing asked for again. An edit made after
  // undoing past the last save can never come back to the saved samples by undoing.
  edited(): void {
    if (this.editCount < 0) this.changedForGood = true;
    this.editCount += 1;
    this.contentVersion += 1;
  }

  // The newest edit was undone.
  undone(): void {
    this.editCount -= 1;
    this.contentVersion += 1;
  }
}
