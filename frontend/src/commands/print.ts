// Print mode: the print page of the current file.
import { pending } from './table';
import type { CommandTable } from './table';

export const printCommands = {
  printMode: pending('printMode'),
} satisfies Partial<CommandTable>;
