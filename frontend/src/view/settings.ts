// The view's current settings: loaded from the back end's files at start-up, each kind falling
// back to the defaults of the back end's setting table when its file cannot be read (missing,
// damaged, or not valid for its type), and saved again whenever a value changes.
import {
  GetFZeroSettingFromFile,
  GetFormantSettingFromFile,
  GetGeneralSettingFromFile,
  GetPowerSettingFromFile,
  GetSTSAnalysisSettingFromFile,
  GetSTSViewSettingFromFile,
  GetSegmentSettingFromFile,
  GetSettingTable,
  GetSpectrogramSettingFromFile,
  SaveFZeroSettingToFile,
  SaveFormantSettingToFile,
  SaveGeneralSettingToFile,
  SavePowerSettingToFile,
  SaveSTSAnalysisSettingToFile,
  SaveSTSViewSettingToFile,
  SaveSegmentSettingToFile,
  SaveSpectrogramSettingToFile,
} from '../api/operations';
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

interface Store<K extends SettingName> {
  read: () => Promise<Settings[K]>;
  save: (value: Settings[K]) => Promise<null>;
}

const stores: { [K in SettingName]: Store<K> } = {
  general: { read: GetGeneralSettingFromFile, save: SaveGeneralSettingToFile },
  narrowSpectrogram: { read: () => GetSpectrogramSettingFromFile(true), save: SaveSpectrogramSettingToFile },
  wideSpectrogram: { read: () => GetSpectrogramSettingFromFile(false), save: SaveSpectrogramSettingToFile },
  power: { read: GetPowerSettingFromFile, save: SavePowerSettingToFile },
  fzero: { read: GetFZeroSettingFromFile, save: SaveFZeroSettingToFile },
  formant: { read: GetFormantSettingFromFile, save: SaveFormantSettingToFile },
  stsAnalysis: { read: GetSTSAnalysisSettingFromFile, save: SaveSTSAnalysisSettingToFile },
  stsView: { read: GetSTSViewSettingFromFile, save: SaveSTSViewSettingToFile },
  segment: { read: GetSegmentSettingFromFile, save: SaveSegmentSettingToFile },
};

export const SETTING_NAMES = Object.keys(stores) as SettingName[];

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

let current: Settings | undefined;

// The settings the view works with; loaded at start-up before any file opens.
export function currentSettings(): Settings {
  if (!current) throw new Error('the settings are not loaded yet');
  return current;
}

// Reads every kind; a kind whose read fails gets its defaults, which are saved at once so the
// file is whole again. A failed save is only logged: the defaults still hold for this run.
export async function loadSettings(): Promise<Settings> {
  const defaults = defaultsOf(await GetSettingTable());
  const settings = { ...defaults };
  await Promise.all(
    SETTING_NAMES.map(async <K extends SettingName>(name: K) => {
      const store = stores[name] as Store<K>;
      try {
        (settings as Record<K, Settings[K]>)[name] = await store.read();
      } catch (error) {
        console.warn(`setting "${name}" falls back to its defaults: ${String(error)}`);
        await store.save(defaults[name]).catch((e: unknown) => console.error(e));
      }
    }),
  );
  current = settings;
  return settings;
}

// Takes a changed value of one kind and saves it.
export async function storeSetting<K extends SettingName>(name: K, value: Settings[K]): Promise<void> {
  currentSettings()[name] = value;
  await (stores[name] as Store<K>).save(value);
}
