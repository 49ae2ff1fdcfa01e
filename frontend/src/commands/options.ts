// The options dialog: every setting kind on its pages, built from the back end's setting table.
// Closing it empties the analysis caches the changes make stale in every open file and stores the
// kinds that changed; the drawings follow the new values.
import type { Settings } from '../model/settings';
import { cachesToClear, changedKinds } from '../model/options';
import type { Context } from './context';
import { logError, modal } from './context';
import { storeSetting } from './startup';
import type { CommandTable } from './table';

export async function applyOptions(ctx: Context, next: Settings): Promise<void> {
  const { api, ws } = ctx;
  const kinds = changedKinds(ws.settings, next);
  if (kinds.length === 0) return;
  const clear = cachesToClear(ws.settings, next);
  // The caches go before the new values are taken: taking them redraws, and a drawing asked for
  // before the clear would refill the cache with frames of the old setting.
  for (const tab of ws.tabs) {
    if (clear.fzero) await api.ClearFZeroCache(tab.path).catch(logError);
    if (clear.formant) await api.ClearFSetCache(tab.path).catch(logError);
  }
  for (const name of kinds) await storeSetting(ctx, name, next[name]).catch(logError);
}

export async function showOptionDialog(ctx: Context): Promise<void> {
  const table = await ctx.api.GetSettingTable();
  // The dialog edits a copy; nothing changes until it closes with "OK".
  const settings = JSON.parse(JSON.stringify(ctx.ws.settings)) as Settings;
  const next = await modal(ctx, 'options', { table, settings });
  if (next) await applyOptions(ctx, next);
}

export const optionCommands = {
  showOptionDialog,
} satisfies Partial<CommandTable>;
