// Playback of a range of the current file at the tab's rate.
import { pending } from './table';
import type { CommandTable } from './table';

export const playbackCommands = {
  playOrStopAudio: pending('playOrStopAudio'),
  playFullAudio: pending('playFullAudio'),
  playAudioInView: pending('playAudioInView'),
  stopAudio: pending('stopAudio'),
} satisfies Partial<CommandTable>;
