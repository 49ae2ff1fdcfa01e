// Signal processing: generation, time windows, filters, arithmetic and the rest of the menu. Each
// is one undoable edit of the current tab, refused while it plays or a text field has the keys.
// The range effects work on the whole file when nothing is selected; generation and taper take
// the selection as it is (an empty one makes generation an insertion).
import type { FileFacts, TaperShape } from '../model/dspForms';
import {
  SIGNAL_UNASKED,
  emphasisForm,
  movingAverageForm,
  normalizeForm,
  operationForm,
  passFilterForm,
  signalForm,
  taperForm,
} from '../model/dspForms';
import type { Form, FormValues } from '../model/formFields';
import { roundHalfAway } from '../model/coords';
import type { Selection, TabState } from '../model/tab.svelte';
import type { EmphasisKind, OperationKind, PassFilterKind, SignalKind } from '../shell/eventMap';
import type { Context } from './context';
import { busy, modal } from './context';
import { editCurrent, editHappened } from './edit';
import type { CommandTable } from './table';

export function factsOf(tab: TabState): FileFacts {
  return { sampleRate: tab.sampleRate, durationSec: tab.durationSec };
}

// The range a range effect works on: the selection, or the whole file (then selected) when the
// selection is empty.
function wholeWhenEmpty(tab: TabState): Selection {
  if (tab.selection.end <= tab.selection.start) tab.selection = { start: 0, end: tab.frameCount };
  return { ...tab.selection };
}

interface Effect<A> {
  // The dialog asked first; none for the effects the menu runs at once, which are named here.
  form?: (tab: TabState, arg: A) => Form;
  name?: string;
  // Range effects: the whole file when nothing is selected. Otherwise the selection as it is.
  wholeWhenEmpty: boolean;
  // Calls the back end; answers the selection the edit leaves, the range itself by default.
  apply: (ctx: Context, tab: TabState, range: Selection, values: FormValues, arg: A) => Promise<Selection | void>;
}

function effect<A = null>({ form, name = '', wholeWhenEmpty: whole, apply }: Effect<A>) {
  return (ctx: Context, arg: A) =>
    editCurrent(ctx, async (tab) => {
      let values: FormValues = {};
      let title = name;
      if (form) {
        const asked = form(tab, arg);
        const answer = await modal(ctx, 'dspForm', { form: asked });
        // Playback may have started from the keyboard while the dialog was up.
        if (!answer || tab.playing) return;
        values = answer;
        title = asked.title;
      }
      const range = whole ? wholeWhenEmpty(tab) : { ...tab.selection };
      // A long file takes a while: the window says what it is doing.
      const after = await busy(ctx, `${title}を実行しています`, () => apply(ctx, tab, range, values, arg));
      await editHappened(ctx, tab, after ?? range);
    });
}

const num = (values: FormValues, key: string) => values[key] as number;
const text = (values: FormValues, key: string) => values[key] as string;

// A range effect the menu runs at once.
function immediate(name: string, call: (ctx: Context, tab: TabState, range: Selection) => Promise<unknown>) {
  return effect({ name, wholeWhenEmpty: true, apply: async (ctx, tab, range) => void (await call(ctx, tab, range)) });
}

export const dspCommands = {
  showDSPDialog: effect<SignalKind>({
    form: (tab, kind) => signalForm(kind, factsOf(tab)),
    wholeWhenEmpty: false,
    apply: async (ctx, tab, range, values, kind) => {
      const durationMSec = num(values, 'durationMSec');
      await ctx.api.GenerateSignal(
        tab.path,
        range.start,
        range.end,
        durationMSec,
        (values.amplitudeDb as number | undefined) ?? SIGNAL_UNASKED.amplitudeDb,
        (values.frequencyHz as number | undefined) ?? SIGNAL_UNASKED.frequencyHz,
        kind,
        tab.pan,
      );
      // The generated frames take the selection's place and become the selection.
      return { start: range.start, end: range.start + roundHalfAway((durationMSec * tab.sampleRate) / 1000) };
    },
  }),
  fadein: immediate('フェードイン', (ctx, tab, r) => ctx.api.FadeIn(tab.path, r.start, r.end, tab.pan)),
  fadeout: immediate('フェードアウト', (ctx, tab, r) => ctx.api.FadeOut(tab.path, r.start, r.end, tab.pan)),
  showTaperDialog: effect({
    form: () => taperForm(),
    wholeWhenEmpty: false,
    apply: async (ctx, tab, r, v) =>
      void (await ctx.api.Taper(
        tab.path,
        r.start,
        r.end,
        text(v, 'shape') as TaperShape,
        num(v, 'startFactor'),
        num(v, 'endFactor'),
        num(v, 'topFactor'),
        num(v, 'headMSec'),
        num(v, 'tailMSec'),
        tab.pan,
      )),
  }),
  rectify: immediate('半波整流', (ctx, tab, r) => ctx.api.Rectify(tab.path, r.start, r.end, tab.pan)),
  showMoveingAverageDialog: effect({
    form: () => movingAverageForm(),
    wholeWhenEmpty: true,
    apply: async (ctx, tab, r, v) =>
      void (await ctx.api.MoveingAverage(tab.path, r.start, r.end, text(v, 'window'), num(v, 'length'), tab.pan)),
  }),
  showPassFilterDialog: effect<PassFilterKind>({
    form: (tab, kind) => passFilterForm(kind, factsOf(tab)),
    wholeWhenEmpty: true,
    apply: async (ctx, tab, r, v, kind) =>
      void (await ctx.api.PassFilter(
        tab.path,
        r.start,
        r.end,
        num(v, 'edgeHz'),
        num(v, 'cutoffHz'),
        num(v, 'rippleDb'),
        num(v, 'stopGainDb'),
        kind,
        tab.pan,
      )),
  }),
  showEmphasisDialog: effect<EmphasisKind>({
    form: (_, kind) => emphasisForm(kind),
    wholeWhenEmpty: true,
    apply: async (ctx, tab, r, v, kind) =>
      void (await ctx.api.Emphasis(tab.path, r.start, r.end, num(v, 'factor'), kind, tab.pan)),
  }),
  showOperationDialog: effect<OperationKind>({
    form: (_, kind) => operationForm(kind),
    wholeWhenEmpty: true,
    apply: async (ctx, tab, r, v, kind) =>
      void (await ctx.api.Operate(tab.path, r.start, r.end, num(v, 'value'), kind, tab.pan)),
  }),
  reverse: immediate('リバース', (ctx, tab, r) => ctx.api.Reverse(tab.path, r.start, r.end, tab.pan)),
  silence: immediate('無音化', (ctx, tab, r) => ctx.api.Silence(tab.path, r.start, r.end, tab.pan)),
  showAmpNormalizeDialog: effect({
    form: () => normalizeForm(),
    wholeWhenEmpty: true,
    apply: async (ctx, tab, r, v) =>
      void (await ctx.api.Normalize(tab.path, r.start, r.end, num(v, 'percent'), tab.pan)),
  }),
} satisfies Partial<CommandTable>;
