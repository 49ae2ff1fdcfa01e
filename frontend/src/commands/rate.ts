// Sampling-rate conversion of the whole current file.
import { pending } from './table';
import type { CommandTable } from './table';

export const rateCommands = {
  showSampleRateDialog: pending('showSampleRateDialog'),
} satisfies Partial<CommandTable>;
