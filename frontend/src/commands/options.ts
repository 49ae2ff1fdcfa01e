// The options dialog: every setting kind on its own page.
import { pending } from './table';
import type { CommandTable } from './table';

export const optionCommands = {
  showOptionDialog: pending('showOptionDialog'),
} satisfies Partial<CommandTable>;
