// Editing through the clipboard and the edit history.
import { pending } from './table';
import type { CommandTable } from './table';

export const editCommands = {
  undo: pending('undo'),
  cutSamples: pending('cutSamples'),
  copySamples: pending('copySamples'),
  pasteSamples: pending('pasteSamples'),
  deleteSamples: pending('deleteSamples'),
} satisfies Partial<CommandTable>;
