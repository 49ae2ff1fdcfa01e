// The save questions asked before a file or its marks go away (closing a tab, quitting, opening
// another mark file): "保存する" saves and goes on, "保存しない" goes on, "キャンセル" stops.
import type { TabState } from '../model/tab.svelte';
import { fileNameOf } from '../model/paths';
import type { Context } from './context';
import { modal } from './context';
import { saveMarkFile } from './marks';
import { saveAudio } from './save';

export const audioQuestion = (tab: TabState) => `音源ファイル ${tab.name} の変更を保存しますか？`;
export const marksQuestion = (tab: TabState) => `マークファイル ${fileNameOf(tab.marks.filePath)} の変更を保存しますか？`;

// True when the action may go on.
async function ask(ctx: Context, message: string, save: () => Promise<boolean>): Promise<boolean> {
  const answer = await modal(ctx, 'saveQuestion', { message });
  if (answer === 'discard') return true;
  if (answer === 'save') return save();
  return false;
}

export async function settleUnsavedAudio(ctx: Context, tab: TabState): Promise<boolean> {
  if (!tab.unsaved) return true;
  return ask(ctx, audioQuestion(tab), () => saveAudio(ctx, tab));
}

export async function settleUnsavedMarks(ctx: Context, tab: TabState): Promise<boolean> {
  if (!tab.marks.unsaved) return true;
  return ask(ctx, marksQuestion(tab), () => saveMarkFile(ctx, tab));
}

// Both questions, audio first; false when the user cancelled.
export async function settleUnsaved(ctx: Context, tab: TabState): Promise<boolean> {
  return (await settleUnsavedAudio(ctx, tab)) && (await settleUnsavedMarks(ctx, tab));
}
