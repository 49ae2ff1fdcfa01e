// Print mode: the print page of the current file with its own short menu; "戻る" goes back to
// the file views, "印刷" prints the page.
import type { Context } from './context';
import { logError } from './context';
import type { CommandTable } from './table';

export async function printMode(ctx: Context): Promise<void> {
  const { api, ws } = ctx;
  if (!ws.current || ws.print) return;
  const table = await api.GetSettingTable().catch((error: unknown) => {
    logError(error);
    return [];
  });
  await api.ChangeToPrintoutMenu().catch(logError);
  ws.print = { table };
}

export async function leavePrintMode(ctx: Context): Promise<void> {
  if (!ctx.ws.print) return;
  ctx.ws.print = null;
  await ctx.api.ChangeToAnalyzeMenu(ctx.ws.recent.paths()).catch(logError);
}

export async function printOut(ctx: Context): Promise<void> {
  await ctx.api.Printout().catch(logError);
}

export const printCommands = {
  printMode,
} satisfies Partial<CommandTable>;
