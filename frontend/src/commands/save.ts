// Saving audio: as it is, under another name, or the selection alone.
import type { TabState } from '../model/tab.svelte';
import type { Context } from './context';
import { pending } from './table';
import type { CommandTable } from './table';

// Saves a tab's audio the way "saveAudioFile" does; false when it was not saved.
export async function saveAudio(ctx: Context, tab: TabState): Promise<boolean> {
  void ctx;
  void tab;
  console.warn('saving audio is not built yet');
  return false;
}

export const saveCommands = {
  saveAudioFile: pending('saveAudioFile'),
  saveAudioFileAsOtherFile: pending('saveAudioFileAsOtherFile'),
  saveRangeAudioFile: pending('saveRangeAudioFile'),
} satisfies Partial<CommandTable>;
