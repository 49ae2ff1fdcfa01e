// The options dialog's model: its pages, the names of the fields, the check of every value
// against the back end's setting table before anything is saved, and which cached analyses a
// change makes stale.
import type { SettingField, SettingKind } from '../api/records';
import type { SettingName, Settings } from './settings';
import { SETTING_NAMES } from './settings';

export interface OptionPage {
  title: string;
  kinds: SettingName[];
}

export const OPTION_PAGES: OptionPage[] = [
  { title: '一般', kinds: ['general'] },
  { title: '狭帯域スペクトログラム', kinds: ['narrowSpectrogram'] },
  { title: '広帯域スペクトログラム', kinds: ['wideSpectrogram'] },
  { title: 'パワー', kinds: ['power'] },
  { title: '基本周波数(F0)抽出', kinds: ['fzero'] },
  { title: 'フォルマント抽出', kinds: ['formant'] },
  { title: '短時間スペクトル', kinds: ['stsAnalysis', 'stsView'] },
  { title: 'ブロックサーチ', kinds: ['segment'] },
];

// Headings of the kinds that share a page.
export const KIND_HEADINGS: Partial<Record<SettingName, string>> = {
  stsAnalysis: '分析',
  stsView: '表示',
};

// Fields the dialog does not offer: which spectrogram a setting belongs to is fixed by its page.
const HIDDEN_FIELDS = new Set(['isNarrow']);

const SPECTROGRAM_LABELS = {
  windowWidthMSec: '窓幅',
  fftPoints: 'FFT 点数',
  windowName: '窓関数',
  shiftMSec: 'フレームシフト',
  preEmphasis: 'プリエンファシス係数',
  maxHz: '表示上限周波数',
  minHz: '表示下限周波数',
  powerRange: 'ダイナミックレンジ',
  isPeakEnhancementEnabled: 'ピーク強調',
  colorType: '配色',
};

// The name of every field the dialog shows; a field of the table without one shows its key.
export const FIELD_LABELS: Record<SettingName, Record<string, string>> = {
  general: {
    arrowKeyShiftMSec: '矢印キーの移動幅',
    movePlayheadAfterPlayback: '再生を止めた位置にカーソルを移す',
    selectSameColorMarkOnly: '同じ色のマークだけを選択する',
    disableWaveformWheelScroll: 'マウスホイールで波形をスクロールしない',
  },
  narrowSpectrogram: SPECTROGRAM_LABELS,
  wideSpectrogram: SPECTROGRAM_LABELS,
  power: {
    windowWidthMSec: '窓幅',
    windowName: '窓関数',
    shiftMSec: 'フレームシフト',
    maxDecibel: '表示上限レベル',
  },
  fzero: {
    anaMinHz: '分析下限周波数',
    anaMaxHz: '分析上限周波数',
    shiftMSec: 'フレームシフト',
    dataLevel: '分析するレベルの下限',
    dispMinHz: '表示下限周波数',
    dispMaxHz: '表示上限周波数',
    isLogScale: '対数目盛',
    showVoice: '有声フレームを表示',
    showUNVoice: '無声フレームを表示',
    colors: '色 (有声・無声・F0 不可視・単一バンド・不明)',
    backgoundSPCType: '背景',
  },
  formant: {
    windowWidthMSec: '窓幅',
    shiftMSec: 'フレームシフト',
    windowName: '窓関数',
    preEmphasis: 'プリエンファシス係数',
    order: '分析次数',
    dataLevel: '分析するレベルの下限',
    maxBandWidthHz: '最大帯域幅',
    dispMinHz: '表示下限周波数',
    dispMaxHz: '表示上限周波数',
    dispNumOfFormant: '表示するフォルマントの数',
    colors: '色 (F1 から順に)',
    backgoundSPCType: '背景',
    isLogScale: '対数目盛',
  },
  stsAnalysis: {
    windowWidthMSec: '窓幅',
    fftPoints: 'FFT 点数',
    windowName: '窓関数',
    preEmphasis: 'プリエンファシス係数',
    quefrencyWidthMSec: 'リフタ長',
    showEnvelope: 'スペクトル包絡を表示',
    analyzeWhilePlaying: '再生中も分析する',
  },
  stsView: {
    dispMinDb: '表示下限レベル',
    dispMaxDb: '表示上限レベル',
    dispMinHz: '表示下限周波数',
    dispMaxHz: '表示上限周波数',
    isLogScale: '対数目盛',
  },
  segment: {
    spanMSec: '分析区間長',
    minDataSpan: '最短ブロック長',
    skipLimitSpan: '許容する無音の長さ',
    marginMSec: '前後のマージン',
    dataThresholdDb: 'ブロック開始レベル',
    skipThresholdDb: '無音とみなすレベル',
  },
};

// Names of choices that are codes rather than words.
const CHOICE_LABELS: Record<string, Record<string, string>> = {
  colorType: { '0': 'グレースケール', '1': 'カラー', '2': '段階カラー' },
  backgoundSPCType: { '-1': 'なし', '0': '狭帯域スペクトログラム', '1': '広帯域スペクトログラム' },
};

export const UNIT_LABELS: Record<string, string> = { spans: '区間' };

export function shownFields(kind: SettingKind): SettingField[] {
  return kind.fields.filter((field) => !HIDDEN_FIELDS.has(field.key));
}

export function fieldLabel(kind: SettingName, key: string): string {
  return FIELD_LABELS[kind][key] ?? key;
}

export function choiceLabel(key: string, choice: unknown): string {
  return CHOICE_LABELS[key]?.[String(choice)] ?? String(choice);
}

// A field's value as the dialog edits it: numbers as the text typed, choices by their JSON.
export type Draft = string | boolean | string[];

export function draftOf(field: SettingField, value: unknown): Draft {
  if (field.type === 'bool') return value === true;
  if (field.type === 'strings') return Array.isArray(value) ? value.map(String) : [];
  if (field.choices) return JSON.stringify(value);
  return String(value ?? '');
}

export type Parsed = { ok: true; value: unknown } | { ok: false; error: string };

function rangeText(field: SettingField): string {
  const unit = field.unit ? ` ${UNIT_LABELS[field.unit] ?? field.unit}` : '';
  return `${field.min} から ${field.max}${unit} の範囲で入力してください`;
}

// The value a draft stands for, checked against the table's type, choices and range.
export function parseDraft(field: SettingField, draft: Draft): Parsed {
  if (field.type === 'bool') return { ok: true, value: draft === true };
  if (field.type === 'strings') {
    const list = Array.isArray(draft) ? draft : [];
    if (list.some((item) => item.trim() === '')) return { ok: false, error: '空の値があります' };
    return { ok: true, value: list };
  }
  if (field.choices) {
    let value: unknown;
    try {
      value = JSON.parse(String(draft));
    } catch {
      return { ok: false, error: '選択肢から選んでください' };
    }
    const known = field.choices.some((choice) => JSON.stringify(choice) === JSON.stringify(value));
    return known ? { ok: true, value } : { ok: false, error: '選択肢から選んでください' };
  }
  if (field.type === 'string') return { ok: true, value: String(draft) };
  const text = String(draft).trim();
  const value = Number(text);
  if (text === '' || !Number.isFinite(value)) return { ok: false, error: '数値を入力してください' };
  if (field.type === 'int' && !Number.isInteger(value)) return { ok: false, error: '整数を入力してください' };
  if ((field.min !== undefined && value < field.min) || (field.max !== undefined && value > field.max)) {
    return { ok: false, error: rangeText(field) };
  }
  return { ok: true, value };
}

// Rules between the fields of one kind, as (key the error shows at, check).
type Rule = [string, (s: Record<string, unknown>) => string | null];

const below = (lo: string, hi: string, what: string): Rule => [
  lo,
  (s) => ((s[lo] as number) < (s[hi] as number) ? null : `${what}は上限より小さくしてください`),
];
const logNeedsOneHz = (key: string): Rule => [
  key,
  (s) => (s.isLogScale === true && (s[key] as number) < 1 ? '対数目盛では 1 Hz 以上にしてください' : null),
];

const RULES: Partial<Record<SettingName, Rule[]>> = {
  narrowSpectrogram: [below('minHz', 'maxHz', '表示下限周波数')],
  wideSpectrogram: [below('minHz', 'maxHz', '表示下限周波数')],
  fzero: [
    below('anaMinHz', 'anaMaxHz', '分析下限周波数'),
    below('dispMinHz', 'dispMaxHz', '表示下限周波数'),
    logNeedsOneHz('dispMinHz'),
  ],
  formant: [below('dispMinHz', 'dispMaxHz', '表示下限周波数'), logNeedsOneHz('dispMinHz')],
  stsView: [below('dispMinDb', 'dispMaxDb', '表示下限レベル'), below('dispMinHz', 'dispMaxHz', '表示下限周波数')],
  segment: [
    [
      'skipThresholdDb',
      (s) =>
        (s.skipThresholdDb as number) <= (s.dataThresholdDb as number)
          ? null
          : '無音とみなすレベルはブロック開始レベル以下にしてください',
    ],
  ],
};

export type Drafts = Record<SettingName, Record<string, Draft>>;
export type OptionErrors = Partial<Record<SettingName, Record<string, string>>>;

export function draftsOf(table: SettingKind[], settings: Settings): Drafts {
  const drafts = {} as Drafts;
  for (const kind of table) {
    const name = kind.name as SettingName;
    const values = settings[name] as unknown as Record<string, unknown>;
    drafts[name] = Object.fromEntries(kind.fields.map((field) => [field.key, draftOf(field, values[field.key])]));
  }
  return drafts;
}

// The settings the drafts stand for, or the error of every field that does not pass (keyed by
// kind and field); a kind whose fields pass one by one is then checked as a whole.
export function settingsOf(
  table: SettingKind[],
  drafts: Drafts,
): { ok: true; settings: Settings } | { ok: false; errors: OptionErrors } {
  const settings = {} as Record<string, Record<string, unknown>>;
  const errors: OptionErrors = {};
  for (const kind of table) {
    const name = kind.name as SettingName;
    const values: Record<string, unknown> = {};
    const kindErrors: Record<string, string> = {};
    for (const field of kind.fields) {
      const parsed = parseDraft(field, drafts[name]?.[field.key] ?? draftOf(field, field.default));
      if (parsed.ok) values[field.key] = parsed.value;
      else kindErrors[field.key] = parsed.error;
    }
    if (Object.keys(kindErrors).length === 0) {
      for (const [key, check] of RULES[name] ?? []) {
        const error = check(values);
        if (error && !kindErrors[key]) kindErrors[key] = error;
      }
    }
    if (Object.keys(kindErrors).length > 0) errors[name] = kindErrors;
    settings[name] = values;
  }
  if (Object.keys(errors).length > 0) return { ok: false, errors };
  return { ok: true, settings: settings as unknown as Settings };
}

// The fields whose change makes each channel's cached analyses stale: the F0 frames depend on
// the search range and the frame grid, the formant frames on the analysis itself.
export const FZERO_CACHE_FIELDS = ['anaMinHz', 'anaMaxHz', 'shiftMSec'] as const;
export const FORMANT_CACHE_FIELDS = [
  'windowWidthMSec',
  'shiftMSec',
  'windowName',
  'preEmphasis',
  'order',
  'maxBandWidthHz',
] as const;

// Equal values, whatever the order of their keys.
function same(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => same((a as Record<string, unknown>)[key], (b as Record<string, unknown>)[key]));
}

export function cachesToClear(before: Settings, after: Settings): { fzero: boolean; formant: boolean } {
  const changed = (name: 'fzero' | 'formant', keys: readonly string[]) => {
    const [a, b] = [before[name], after[name]] as unknown as Record<string, unknown>[];
    return keys.some((key) => !same(a![key], b![key]));
  };
  return { fzero: changed('fzero', FZERO_CACHE_FIELDS), formant: changed('formant', FORMANT_CACHE_FIELDS) };
}

// The kinds whose value differs, in the table's order.
export function changedKinds(before: Settings, after: Settings): SettingName[] {
  return SETTING_NAMES.filter((name) => !same(before[name], after[name]));
}
