// Sampling-rate conversion of the whole current file. The back end records no undo step for it,
// so the file stays changed until it is saved, whatever is undone.
import type { RateConversion } from '../model/audioFormats';
import { convertedFormat } from '../model/audioFormats';
import { roundHalfAway } from '../model/coords';
import type { TabState } from '../model/tab.svelte';
import type { Context } from './context';
import { busy, modal } from './context';
import type { CommandTable } from './table';

// Converts, then takes the new length and rate and moves the marks and the selection to the same
// times at the new rate.
export async function convertRate(ctx: Context, tab: TabState, conversion: RateConversion): Promise<void> {
  const oldRate = tab.sampleRate;
  const { rate } = conversion;
  await busy(ctx, `サンプリングレートを ${oldRate} Hz から ${rate} Hz に変換しています`, () =>
    ctx.api.ConvertSamplingRate(tab.path, rate, conversion.cutoffPercent / 100, conversion.rippleDb, conversion.stopGainDb),
  );
  tab.frameCount = await ctx.api.GetNumOfFrames(tab.path);
  tab.format = convertedFormat(tab.format, rate);

  tab.marks.rescale(oldRate, rate);
  const at = (frame: number) => Math.min(tab.frameCount, roundHalfAway((frame * rate) / oldRate));
  tab.selection = { start: at(tab.selection.start), end: at(tab.selection.end) };

  tab.changedForGood = true;
  tab.contentVersion += 1;
}

async function showSampleRateDialog(ctx: Context): Promise<void> {
  const tab = ctx.ws.current;
  // Playback reads the samples at the rate it started with.
  if (!tab || tab.playing) return;
  const conversion = await modal(ctx, 'sampleRate', { name: tab.name, currentRate: tab.sampleRate });
  if (conversion) await convertRate(ctx, tab, conversion);
}

export const rateCommands = { showSampleRateDialog } satisfies Partial<CommandTable>;
