// The view of the current file: selection, zoom, scrolling, channels and jumps; the file view's
// pointer, wheel and keys come here too.
import type { Pan } from '../api/records';
import { frameToViewX, visibleFrames } from '../model/coords';
import type { ArrowDirection, ArrowMode } from '../model/selection';
import { arrowSelection, arrowStep, clampSelection, cursorAt, movedEdge } from '../model/selection';
import type { Selection, TabState } from '../model/tab.svelte';
import type { Viewport } from '../model/viewport';
import { clampScroll, fit, scrollToShow, settle, showFrames, zoomBy } from '../model/viewport';
import type { Context } from './context';
import { modal } from './context';
import type { CommandTable } from './table';

export const SELECT_REGION_TITLE = '指定範囲を選択';
export const SHOW_REGION_TITLE = '指定範囲を表示';

// One zoom step of the menu, the buttons and the keys.
export const ZOOM_STEP = 2;

function apply(tab: TabState, viewport: Viewport): void {
  tab.virtualWidth = viewport.virtualWidth;
  tab.scrollPx = viewport.scrollPx;
}

// The geometry made valid again after the window or the file changed size.
export function settleView(tab: TabState): void {
  apply(tab, settle(tab));
}

export function scrollTo(tab: TabState, scrollPx: number): void {
  tab.scrollPx = clampScroll(scrollPx, tab.virtualWidth, tab.visibleWidth);
}

// Zooms keeping the frame at `anchorX` (pixels from the visible left edge) in place.
export function zoomAt(tab: TabState, factor: number, anchorX: number): void {
  apply(tab, zoomBy(tab, factor, anchorX));
}

// The menu's and the keys' zoom keeps the cursor (or the middle of the selection) in place when
// it is in view, else the middle of the view.
function zoomAroundCursor(tab: TabState, factor: number): void {
  const { start, end } = tab.selection;
  const x = frameToViewX((start + end) / 2, tab);
  zoomAt(tab, factor, x >= 0 && x <= tab.visibleWidth ? x : tab.visibleWidth / 2);
}

// Brings a frame into view, a tenth of the view to spare.
export function reveal(tab: TabState, frame: number): void {
  tab.scrollPx = scrollToShow(tab, frame, tab.visibleWidth / 10);
}

export function select(tab: TabState, selection: Selection): void {
  tab.selection = clampSelection(selection, tab.frameCount);
}

// The arrow keys: the step is "arrowKeyShiftMSec"; the edge that moved stays in view.
export function arrowKey(ctx: Context, tab: TabState, direction: ArrowDirection, mode: ArrowMode): void {
  const before = tab.selection;
  const step = arrowStep(ctx.ws.settings.general.arrowKeyShiftMSec, tab.sampleRate);
  tab.selection = arrowSelection(before, direction, mode, step, tab.frameCount);
  reveal(tab, movedEdge(before, tab.selection));
}

function jumpTo(tab: TabState, frame: number): void {
  tab.selection = cursorAt(frame);
  reveal(tab, frame);
}

function panning(ctx: Context, pan: Pan): void {
  const tab = ctx.ws.current;
  // A one-channel file has no side to choose.
  if (tab && tab.format.NumChannels >= 2) tab.pan = pan;
}

// Asks for a range of the current file, starting from the selection.
async function askRange(ctx: Context, title: string): Promise<{ tab: TabState; range: Selection } | null> {
  const tab = ctx.ws.current;
  if (!tab) return null;
  const answer = await modal(ctx, 'region', {
    title,
    start: tab.selection.start,
    end: tab.selection.end,
    frameCount: tab.frameCount,
    sampleRate: tab.sampleRate,
  });
  return answer ? { tab, range: clampSelection(answer, tab.frameCount) } : null;
}

// Runs `act` on the current tab, if there is one.
function onCurrent(act: (tab: TabState) => void) {
  return (ctx: Context) => {
    if (ctx.ws.current) act(ctx.ws.current);
  };
}

export const viewCommands = {
  selectAllSamples: onCurrent((tab) => select(tab, { start: 0, end: tab.frameCount })),
  selectViewRegion: onCurrent((tab) => select(tab, visibleFrames(tab))),
  showSelectedRegionDialog: async (ctx) => {
    const asked = await askRange(ctx, SELECT_REGION_TITLE);
    if (!asked) return;
    asked.tab.selection = asked.range;
    reveal(asked.tab, asked.range.start);
  },
  zoomin: onCurrent((tab) => zoomAroundCursor(tab, ZOOM_STEP)),
  zoomout: onCurrent((tab) => zoomAroundCursor(tab, 1 / ZOOM_STEP)),
  zoomOutToFit: onCurrent((tab) => apply(tab, fit(tab))),
  showRegionDialog: async (ctx) => {
    const asked = await askRange(ctx, SHOW_REGION_TITLE);
    if (asked) apply(asked.tab, showFrames(asked.tab, asked.range.start, asked.range.end));
  },
  panningLeft: (ctx) => panning(ctx, -1),
  panningRight: (ctx) => panning(ctx, 1),
  panningCenter: (ctx) => panning(ctx, 0),
  jumpToHead: onCurrent((tab) => jumpTo(tab, 0)),
  jumpToTail: onCurrent((tab) => jumpTo(tab, tab.frameCount)),
} satisfies Partial<CommandTable>;

// Zooms so that the selection fills the view (the toolbar's button).
export function zoomToSelection(tab: TabState): void {
  const { start, end } = tab.selection;
  if (end > start) apply(tab, showFrames(tab, start, end));
}
