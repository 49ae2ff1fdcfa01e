// Recording from the default input device into the current file.
import { pending } from './table';
import type { CommandTable } from './table';

export const recordingCommands = {
  showSettingDialog: pending('showSettingDialog'),
} satisfies Partial<CommandTable>;
