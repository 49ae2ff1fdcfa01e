// Signal processing: generation, time windows, filters, arithmetic and the rest of the menu.
import { pending } from './table';
import type { CommandTable } from './table';

export const dspCommands = {
  showDSPDialog: pending('showDSPDialog'),
  fadein: pending('fadein'),
  fadeout: pending('fadeout'),
  showTaperDialog: pending('showTaperDialog'),
  rectify: pending('rectify'),
  showMoveingAverageDialog: pending('showMoveingAverageDialog'),
  showPassFilterDialog: pending('showPassFilterDialog'),
  showEmphasisDialog: pending('showEmphasisDialog'),
  showOperationDialog: pending('showOperationDialog'),
  reverse: pending('reverse'),
  silence: pending('silence'),
  showAmpNormalizeDialog: pending('showAmpNormalizeDialog'),
} satisfies Partial<CommandTable>;
