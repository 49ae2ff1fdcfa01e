// The signal processing dialogs: one table of fields per dialog, with the ranges and defaults the
// back end's operations are offered with. Ranges that depend on the file (half its sampling
// rate, what is left of two hours) are computed from the file's facts.
import type { EmphasisKind, OperationKind, PassFilterKind, SignalKind } from '../shell/eventMap';
import type { ChoiceField, Field, Form, NumberField } from './formFields';

// What a dialog's ranges depend on.
export interface FileFacts {
  sampleRate: number;
  durationSec: number;
}

// A generated signal never makes the file longer than this.
export const MAX_FILE_MSEC = 2 * 60 * 60 * 1000;
// 20·log10(32768): full scale on the 16-bit scale.
export const FULL_SCALE_DB = 90.31;

export const SIGNAL_TITLES: Record<SignalKind, string> = {
  pose: 'ポーズ',
  sin: 'サイン波',
  pulse: 'パルス',
  noise: 'ノイズ',
  rect: '方形波',
  tri: '三角波',
  saw: 'ノコギリ波',
};

export const TAPER_SHAPES = ['LINEAR', 'PARABOLA', 'SINE', 'SINC'] as const;
export type TaperShape = (typeof TAPER_SHAPES)[number];
export const AVERAGE_WINDOWS = ['HAMMING', 'HANNING', 'BLACKMAN', 'BARTLETT', 'SINC', 'RECTANGULAR'] as const;

function number(key: string, label: string, unit: string, range: Omit<NumberField, 'kind' | 'key' | 'label' | 'unit'>): NumberField {
  return { kind: 'number', key, label, ...(unit ? { unit } : {}), ...range };
}

function choice(key: string, label: string, options: readonly string[], fallback: string): ChoiceField {
  return { kind: 'choice', key, label, options, default: fallback };
}

function frequency(key: string, label: string, file: FileFacts, fallback: number): NumberField {
  return number(key, label, 'Hz', { min: 1, max: file.sampleRate / 2, step: 1, default: fallback });
}

// Generation: a pause asks only for its length, noise for no frequency.
export function signalForm(kind: SignalKind, file: FileFacts): Form {
  const fields: Field[] = [
    number('durationMSec', '長さ', 'ms', {
      min: 1,
      // Whole milliseconds, so that the largest length shown is one the check takes.
      max: Math.floor(MAX_FILE_MSEC - file.durationSec * 1000),
      step: 1,
      default: 100,
    }),
  ];
  if (kind !== 'pose') fields.push(number('amplitudeDb', '振幅', 'dB', { min: 1, max: FULL_SCALE_DB, step: 1, default: 80 }));
  if (kind !== 'pose' && kind !== 'noise') fields.push(frequency('frequencyHz', '周波数', file, 1000));
  return { title: SIGNAL_TITLES[kind], fields };
}

// What generation sends for a field its kind does not ask for (the back end ignores it).
export const SIGNAL_UNASKED = { amplitudeDb: 80, frequencyHz: 1000 };

export function taperForm(): Form {
  const factor = (key: string, label: string, fallback: number) =>
    number(key, label, '', { min: 0, max: 10, step: 0.1, default: fallback });
  const msec = (key: string, label: string) =>
    number(key, label, 'ms', { min: 0, max: MAX_FILE_MSEC, step: 10, default: 100 });
  return {
    title: 'テーパー',
    fields: [
      choice('shape', '形状', TAPER_SHAPES, 'LINEAR'),
      factor('startFactor', '先頭の係数', 0),
      factor('endFactor', '末尾の係数', 1),
      factor('topFactor', '中央の係数', 1),
      msec('headMSec', '先頭の長さ'),
      msec('tailMSec', '末尾の長さ'),
    ],
  };
}

// The shortest length each window has values for that do not all vanish (the window formulas
// divide by the length less one, and the triangle by half of it).
const AVERAGE_MIN_LENGTH: Record<(typeof AVERAGE_WINDOWS)[number], number> = {
  RECTANGULAR: 1,
  HAMMING: 2,
  HANNING: 3,
  BLACKMAN: 3,
  SINC: 3,
  BARTLETT: 3,
};

export function movingAverageForm(): Form {
  return {
    title: '移動平均',
    fields: [
      choice('window', '窓関数', AVERAGE_WINDOWS, 'HAMMING'),
      number('length', '長さ', 'サンプル', { min: 1, max: 1000, integer: true, step: 1, default: 5 }),
    ],
    check: (values) => {
      const name = values.window as keyof typeof AVERAGE_MIN_LENGTH;
      const length = values.length as number;
      if (length < AVERAGE_MIN_LENGTH[name]) {
        return { key: 'length', reason: `${name} では ${AVERAGE_MIN_LENGTH[name]} 以上の長さを入力してください` };
      }
      // The even triangle of four ends below zero and sums to nothing.
      if (name === 'BARTLETT' && length === 4) return { key: 'length', reason: 'BARTLETT では 4 以外の長さを入力してください' };
      return null;
    },
  };
}

export function passFilterForm(kind: PassFilterKind, file: FileFacts): Form {
  const decibels = (key: string, label: string, fallback: number) =>
    number(key, label, 'dB', { min: 0.01, max: 100, step: 1, default: fallback });
  return {
    title: kind === 'lpf' ? 'ローパス' : 'ハイパス',
    fields: [
      frequency('edgeHz', 'エッジ周波数', file, 1000),
      frequency('cutoffHz', 'カットオフ周波数', file, 2000),
      decibels('rippleDb', '通過域リップル', 3),
      decibels('stopGainDb', '阻止域減衰量', 60),
    ],
    // The two ends of the transition band: a band of no width has no filter.
    check: ({ edgeHz, cutoffHz }) =>
      edgeHz === cutoffHz ? { key: 'cutoffHz', reason: 'エッジ周波数と異なる値を入力してください' } : null,
  };
}

export function emphasisForm(kind: EmphasisKind): Form {
  return {
    title: kind === 'pre-emphasis' ? 'プリエンファシス' : 'ディエンファシス',
    fields: [number('factor', '係数', '', { min: 0, max: 1, step: 0.01, default: 0.98 })],
  };
}

// The four operations start from the value that changes nothing.
const OPERATIONS: Record<OperationKind, { title: string; field: NumberField }> = {
  add: { title: '加算', field: number('value', '加える値', '', { min: 0, max: 16384, integer: true, step: 1, default: 0 }) },
  sub: { title: '減算', field: number('value', '引く値', '', { min: 0, max: 16384, integer: true, step: 1, default: 0 }) },
  mult: { title: '乗算', field: number('value', '掛ける値', '', { min: 0, max: 10, step: 0.1, default: 1 }) },
  div: { title: '除算', field: number('value', '割る値', '', { min: 0.1, max: 10, step: 0.1, default: 1 }) },
};

export function operationForm(kind: OperationKind): Form {
  const { title, field } = OPERATIONS[kind];
  return { title, fields: [field] };
}

export function normalizeForm(): Form {
  return {
    title: 'ノーマライズ',
    fields: [number('percent', '最大振幅', '%', { min: 10, max: 100, step: 1, default: 90 })],
  };
}
