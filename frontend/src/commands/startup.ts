// The page's start: every setting kind and the recent files (each falling back to its defaults,
// saved at once so the file is whole again), the version check, the file-open menu, then the
// files named on the command line into the first lane.
import type { Settings, SettingName } from '../model/settings';
import { SETTING_NAMES, defaultsOf } from '../model/settings';
import { isNewerVersion, isWebAddress } from '../model/version';
import type { Api, Context } from './context';
import { logError } from './context';
import { openFiles } from './files';

interface Store<K extends SettingName> {
  read: () => Promise<Settings[K]>;
  save: (value: Settings[K]) => Promise<null>;
}

function storesOf(api: Api): { [K in SettingName]: Store<K> } {
  return {
    general: { read: api.GetGeneralSettingFromFile, save: api.SaveGeneralSettingToFile },
    narrowSpectrogram: { read: () => api.GetSpectrogramSettingFromFile(true), save: api.SaveSpectrogramSettingToFile },
    wideSpectrogram: { read: () => api.GetSpectrogramSettingFromFile(false), save: api.SaveSpectrogramSettingToFile },
    power: { read: api.GetPowerSettingFromFile, save: api.SavePowerSettingToFile },
    fzero: { read: api.GetFZeroSettingFromFile, save: api.SaveFZeroSettingToFile },
    formant: { read: api.GetFormantSettingFromFile, save: api.SaveFormantSettingToFile },
    stsAnalysis: { read: api.GetSTSAnalysisSettingFromFile, save: api.SaveSTSAnalysisSettingToFile },
    stsView: { read: api.GetSTSViewSettingFromFile, save: api.SaveSTSViewSettingToFile },
    segment: { read: api.GetSegmentSettingFromFile, save: api.SaveSegmentSettingToFile },
  };
}

// Reads every kind; a kind whose read fails gets its defaults, which are saved at once. A failed
// save is only logged: the defaults still hold for this run.
export async function loadSettings(api: Api): Promise<Settings> {
  const defaults = defaultsOf(await api.GetSettingTable());
  const settings = { ...defaults };
  const stores = storesOf(api);
  await Promise.all(
    SETTING_NAMES.map(async <K extends SettingName>(name: K) => {
      const store = stores[name] as Store<K>;
      try {
        (settings as Record<K, Settings[K]>)[name] = await store.read();
      } catch (error) {
        console.warn(`setting "${name}" falls back to its defaults: ${String(error)}`);
        await store.save(defaults[name]).catch(logError);
      }
    }),
  );
  return settings;
}

// Takes a changed value of one kind and saves it.
export async function storeSetting<K extends SettingName>(ctx: Context, name: K, value: Settings[K]): Promise<void> {
  ctx.ws.settings[name] = value;
  await (storesOf(ctx.api)[name] as Store<K>).save(value);
}

// A missing or unreadable recent-files list starts empty; saving it creates the file.
export async function loadRecentFiles(ctx: Context): Promise<void> {
  try {
    ctx.ws.recent.dates = await ctx.api.GetAudioUsageDatesFromFile();
  } catch (error) {
    console.warn(`the recent-files list starts empty: ${String(error)}`);
    ctx.ws.recent.dates = {};
  }
  await ctx.api.SaveAudioUsageDatesToFile(ctx.ws.recent.snapshot()).catch(logError);
}

export const NEW_VERSION_QUESTION = '新しいバージョンが公開されています。\nダウンロードページを開きますか？';

// Asks whether to open the download page when the maker has published a newer version. Any
// failure (no network) is only logged.
export async function checkVersion(ctx: Context): Promise<void> {
  try {
    const published = await ctx.api.GetVersionJson();
    const { productVersion } = await ctx.api.GetAppInfo();
    const url = published.download_url;
    if (!isNewerVersion(published.version, productVersion) || url === '') return;
    if (!isWebAddress(url)) throw new Error(`the version record's download address is not a web page: ${url}`);
    if (await ctx.api.ShowQuestionFileDialog(NEW_VERSION_QUESTION)) ctx.ui.openExternal(url);
  } catch (error) {
    logError(error);
  }
}

export async function start(ctx: Context): Promise<void> {
  ctx.ws.settings = await loadSettings(ctx.api);
  await loadRecentFiles(ctx);
  // Not awaited: the maker's server may answer late or never, and the window must not wait for
  // it. The question comes whenever the answer does.
  void checkVersion(ctx);
  await ctx.api.ChangeToAudioReadMenu().catch(logError);
  await openFiles(ctx, await ctx.api.PopStartupWavs(), 0);
}
