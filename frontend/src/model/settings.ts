// The view-wide settings: one value of every setting kind, as the back end's files hold them.
// The defaults and ranges come from the back end's one setting table; the page keeps no copy.
import type {
  FZeroSetting,
  FormantSetting,
  GeneralSetting,
  PowerSetting,
  STSAnalysisSetting,
  STSViewSetting,
  SegmentSetting,
  SettingKind,
  SpectrogramSetting,
} from '../api/records';

// Every kind, by the name the setting table gives it.
export interface Settings {
  general: GeneralSetting;
  narrowSpectrogram: SpectrogramSetting;
  wideSpectrogram: SpectrogramSetting;
  power: PowerSetting;
  fzero: FZeroSetting;
  formant: FormantSetting;
  stsAnalysis: STSAnalysisSetting;
  stsView: STSViewSetting;
  segment: SegmentSetting;
}

export type SettingName = keyof Settings;

export const SETTING_NAMES: SettingName[] = [
  'general',
  'narrowSpectrogram',
  'wideSpectrogram',
  'power',
  'fzero',
  'formant',
  'stsAnalysis',
  'stsView',
  'segment',
];

// The defaults of every kind, from the back end's setting table.
export function defaultsOf(table: SettingKind[]): Settings {
  const out: Record<string, Record<string, unknown>> = {};
  for (const kind of table) {
    out[kind.name] = Object.fromEntries(kind.fields.map((field) => [field.key, structuredClone(field.default)]));
  }
  for (const name of SETTING_NAMES) {
    if (!out[name]) throw new Error(`the setting table has no kind "${name}"`);
  }
  return out as unknown as Settings;
}
