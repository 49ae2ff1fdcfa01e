import { describe, expect, it } from 'vitest';
import { SIGNAL_KINDS } from '../shell/eventMap';
import {
  emphasisForm,
  movingAverageForm,
  normalizeForm,
  operationForm,
  passFilterForm,
  signalForm,
  taperForm,
} from './dspForms';
import type { Form, FormInput } from './formFields';
import { checkForm, defaultValues, initialInput, stepped } from './formFields';
import type { NumberField } from './formFields';

const file = { sampleRate: 44100, durationSec: 1.5 };

// [key, default, min, max] of every number field; [key, default, options] of every choice.
function table(form: Form) {
  return form.fields.map((f) => (f.kind === 'number' ? [f.key, f.default, f.min, f.max] : [f.key, f.default, f.options]));
}

function problems(form: Form, changes: FormInput) {
  const checked = checkForm(form, { ...initialInput(form), ...changes });
  return 'problems' in checked ? checked.problems : {};
}

describe('the signal processing dialogs', () => {
  it('ask for the fields of each signal kind, with the ranges of the file', () => {
    const duration = ['durationMSec', 100, 1, 7_200_000 - 1500];
    const amplitude = ['amplitudeDb', 80, 1, 90.31];
    const frequency = ['frequencyHz', 1000, 1, 22050];
    const fields = Object.fromEntries(SIGNAL_KINDS.map((kind) => [kind, table(signalForm(kind, file))]));
    expect(fields).toEqual({
      pose: [duration],
      noise: [duration, amplitude],
      sin: [duration, amplitude, frequency],
      pulse: [duration, amplitude, frequency],
      rect: [duration, amplitude, frequency],
      tri: [duration, amplitude, frequency],
      saw: [duration, amplitude, frequency],
    });
    expect(signalForm('tri', file).title).toBe('三角波');
    // Half of an odd rate, and what is left of two hours in whole milliseconds.
    expect(table(signalForm('sin', { sampleRate: 11025, durationSec: 0.0015 }))).toContainEqual(['frequencyHz', 1000, 1, 5512.5]);
    expect(table(signalForm('pose', { sampleRate: 11025, durationSec: 0.0015 }))).toEqual([['durationMSec', 100, 1, 7_199_998]]);
  });

  it('offer the ranges and defaults of each operation', () => {
    expect(table(taperForm())).toEqual([
      ['shape', 'LINEAR', ['LINEAR', 'PARABOLA', 'SINE', 'SINC']],
      ['startFactor', 0, 0, 10],
      ['endFactor', 1, 0, 10],
      ['topFactor', 1, 0, 10],
      ['headMSec', 100, 0, 7_200_000],
      ['tailMSec', 100, 0, 7_200_000],
    ]);
    expect(table(movingAverageForm())).toEqual([
      ['window', 'HAMMING', ['HAMMING', 'HANNING', 'BLACKMAN', 'BARTLETT', 'SINC', 'RECTANGULAR']],
      ['length', 5, 1, 1000],
    ]);
    for (const kind of ['lpf', 'hpf'] as const) {
      expect(table(passFilterForm(kind, { sampleRate: 16000, durationSec: 1 }))).toEqual([
        ['edgeHz', 1000, 1, 8000],
        ['cutoffHz', 2000, 1, 8000],
        ['rippleDb', 3, 0.01, 100],
        ['stopGainDb', 60, 0.01, 100],
      ]);
    }
    expect(table(emphasisForm('pre-emphasis'))).toEqual([['factor', 0.98, 0, 1]]);
    expect(table(emphasisForm('de-emphasis'))).toEqual([['factor', 0.98, 0, 1]]);
    expect(table(operationForm('add'))).toEqual([['value', 0, 0, 16384]]);
    expect(table(operationForm('sub'))).toEqual([['value', 0, 0, 16384]]);
    expect(table(operationForm('mult'))).toEqual([['value', 1, 0, 10]]);
    expect(table(operationForm('div'))).toEqual([['value', 1, 0.1, 10]]);
    expect(table(normalizeForm())).toEqual([['percent', 90, 10, 100]]);
  });

  it('accept their defaults as they are', () => {
    const forms = [
      ...SIGNAL_KINDS.map((kind) => signalForm(kind, file)),
      taperForm(),
      movingAverageForm(),
      passFilterForm('lpf', file),
      emphasisForm('de-emphasis'),
      ...(['add', 'sub', 'mult', 'div'] as const).map(operationForm),
      normalizeForm(),
    ];
    for (const form of forms) expect(checkForm(form, initialInput(form)), form.title).toEqual({ values: defaultValues(form) });
  });
});

describe('checking what was typed', () => {
  it('refuses each field with its reason, and reads full-width digits', () => {
    const sin = signalForm('sin', file);
    expect(problems(sin, { durationMSec: '', amplitudeDb: '90.32', frequencyHz: '22050.5' })).toEqual({
      durationMSec: '数値を入力してください',
      amplitudeDb: '1〜90.31 dB の範囲で入力してください',
      frequencyHz: '1〜22050 Hz の範囲で入力してください',
    });
    for (const typed of ['abc', '1,5', '0x10', '1e', 'Infinity']) {
      expect(problems(normalizeForm(), { percent: typed }), typed).toEqual({ percent: '数値を入力してください' });
    }
    expect(problems(operationForm('add'), { value: '2.5' })).toEqual({ value: '整数を入力してください' });
    expect(problems(operationForm('div'), { value: '0' })).toEqual({ value: '0.1〜10 の範囲で入力してください' });
    expect(checkForm(normalizeForm(), { percent: '１００' })).toEqual({ values: { percent: 100 } });
    expect(checkForm(operationForm('add'), { value: ' 16384 ' })).toEqual({ values: { value: 16384 } });
    expect(problems(taperForm(), { shape: 'COSINE' })).toEqual({ shape: '一覧から選択してください' });
  });

  it('has no length to offer when the file already fills two hours', () => {
    const full = signalForm('pose', { sampleRate: 8000, durationSec: 7200 });
    expect(problems(full, { durationMSec: '1' })).toEqual({ durationMSec: '入力できる範囲がありません' });
  });

  it('refuses a transition band of no width', () => {
    expect(problems(passFilterForm('hpf', file), { edgeHz: '1500', cutoffHz: '1500' })).toEqual({
      cutoffHz: 'エッジ周波数と異なる値を入力してください',
    });
    expect(problems(passFilterForm('hpf', file), { edgeHz: '2000', cutoffHz: '1000' })).toEqual({});
  });

  it('refuses moving-average lengths the window has no values for', () => {
    const cases: [string, string, string | undefined][] = [
      ['RECTANGULAR', '1', undefined],
      ['HAMMING', '1', 'HAMMING では 2 以上の長さを入力してください'],
      ['HAMMING', '2', undefined],
      ['HANNING', '2', 'HANNING では 3 以上の長さを入力してください'],
      ['BLACKMAN', '2', 'BLACKMAN では 3 以上の長さを入力してください'],
      ['SINC', '2', 'SINC では 3 以上の長さを入力してください'],
      ['BARTLETT', '2', 'BARTLETT では 3 以上の長さを入力してください'],
      ['BARTLETT', '3', undefined],
      ['BARTLETT', '4', 'BARTLETT では 4 以外の長さを入力してください'],
      ['BARTLETT', '6', undefined],
    ];
    for (const [window, length, reason] of cases) {
      expect(problems(movingAverageForm(), { window, length }).length, `${window} ${length}`).toBe(reason);
    }
  });

  it('steps a number with the arrow keys on its grid, within its range', () => {
    const factor = emphasisForm('pre-emphasis').fields[0] as NumberField;
    expect(stepped(factor, '0.98', 1)).toBe('0.99');
    expect(stepped(factor, '0.98', 10)).toBe('1');
    expect(stepped(factor, 'x', -1)).toBe('0.97');
    const percent = normalizeForm().fields[0] as NumberField;
    expect(stepped(percent, '10', -1)).toBe('10');
  });
});
