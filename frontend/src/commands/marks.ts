// Marks and mark files.
import type { TabState } from '../model/tab.svelte';
import type { Context } from './context';
import { pending } from './table';
import type { CommandTable } from './table';

// Saves a tab's marks the way "saveMarkFile" does; false when they were not saved.
export async function saveMarkFile(ctx: Context, tab: TabState): Promise<boolean> {
  void ctx;
  void tab;
  console.warn('saving marks is not built yet');
  return false;
}

export const markCommands = {
  newMarkFile: pending('newMarkFile'),
  openMarkFile: pending('openMarkFile'),
  closeMarkFile: pending('closeMarkFile'),
  saveMarkFile: pending('saveMarkFile'),
  saveMarkFileAs: pending('saveMarkFileAs'),
  addMark: pending('addMark'),
  deleteMark: pending('deleteMark'),
  showLabeledMarkSearchDialog: pending('showLabeledMarkSearchDialog'),
  showMarkColorDispDialog: pending('showMarkColorDispDialog'),
  extendRegionToPreviousMark: pending('extendRegionToPreviousMark'),
  extendRegionToNextMark: pending('extendRegionToNextMark'),
  showExtractRegionDialog: pending('showExtractRegionDialog'),
  pair: pending('pair'),
  unpair: pending('unpair'),
  showMarkPropertyDialog: pending('showMarkPropertyDialog'),
  goToZeroCross: pending('goToZeroCross'),
  backToZeroCross: pending('backToZeroCross'),
} satisfies Partial<CommandTable>;
