// The analysis panel's modes: what each draws, which spectrogram lies behind it, and what the
// panel shows instead of an analysis that cannot be asked for (a stereo file seen through both
// channels, a visible part longer than the analysis allows, a spectrogram window longer than its
// transform).
import type { SpectrogramSetting } from '../api/records';
import type { Axis } from './axes';
import { spectrogramAxis } from './axes';
import type { Settings } from './settings';
import type { AnalysisMode, TabState } from './tab.svelte';

export const ANALYSIS_MODES: readonly AnalysisMode[] = [
  'narrowSpectrogram',
  'wideSpectrogram',
  'power',
  'fzero',
  'formant',
];

export const MODE_LABELS: Record<AnalysisMode, string> = {
  narrowSpectrogram: '狭帯域スペクトログラム',
  wideSpectrogram: '広帯域スペクトログラム',
  power: 'パワー',
  fzero: 'F0',
  formant: 'フォルマント',
};

// The longest visible part, in seconds, that each mode analyses.
// The modes' names where room is short (the panel's switch), with the full name as its hint.
export const MODE_SHORT_LABELS: Record<AnalysisMode, string> = {
  narrowSpectrogram: '狭帯域',
  wideSpectrogram: '広帯域',
  power: 'パワー',
  fzero: 'F0',
  formant: 'フォルマント',
};

export const ANALYSIS_LIMIT_SEC: Record<AnalysisMode, number> = {
  narrowSpectrogram: 10,
  wideSpectrogram: 10,
  power: 60,
  fzero: 10,
  formant: 10,
};

export const PAN_NOTICE = '分析には片側のチャンネルのみを指定してください';

export type SpectrogramName = 'narrowSpectrogram' | 'wideSpectrogram';

// Which spectrogram the F0 and formant settings ask for behind their points.
const BACKGROUNDS: Record<number, SpectrogramName> = { 0: 'narrowSpectrogram', 1: 'wideSpectrogram' };

export interface AnalysisView {
  channels: number;
  pan: number;
  sampleRate: number;
  visibleSec: number;
}

// The transform's length in milliseconds at a sampling rate.
export function fftMSec(setting: Pick<SpectrogramSetting, 'fftPoints'>, sampleRate: number): number {
  return sampleRate > 0 ? (setting.fftPoints / sampleRate) * 1000 : 0;
}

function windowTooLong(setting: SpectrogramSetting, sampleRate: number): boolean {
  return sampleRate > 0 && setting.windowWidthMSec > fftMSec(setting, sampleRate);
}

// The spectrogram a mode draws: its own, or the one behind the F0 or formant points when their
// setting asks for it, the display is not logarithmic and the spectrogram's window fits its
// transform (a background that cannot be drawn is left out rather than hiding the tracks).
export function spectrogramOf(mode: AnalysisMode, settings: Settings, sampleRate: number): SpectrogramName | null {
  if (mode === 'narrowSpectrogram' || mode === 'wideSpectrogram') return mode;
  if (mode === 'power') return null;
  const tracks = settings[mode];
  const background = BACKGROUNDS[tracks.backgoundSPCType];
  if (!background || tracks.isLogScale) return null;
  return windowTooLong(settings[background], sampleRate) ? null : background;
}

// The spectrogram setting a mode's image is asked for with: its own, or for the background of
// the F0 and formant points the background's setting over the points' frequency range, so that
// image and points share one axis.
export function spectrogramSettingOf(
  mode: AnalysisMode,
  settings: Settings,
  sampleRate: number,
): SpectrogramSetting | null {
  const name = spectrogramOf(mode, settings, sampleRate);
  if (!name) return null;
  if (mode !== 'fzero' && mode !== 'formant') return settings[name];
  const tracks = settings[mode];
  const minHz = Math.max(0, Math.floor(tracks.dispMinHz));
  return { ...settings[name], minHz, maxHz: Math.max(minHz + 1, Math.ceil(tracks.dispMaxHz)) };
}

// The value axis of a mode's drawing.
export function modeAxis(mode: AnalysisMode, settings: Settings, sampleRate: number): Axis {
  switch (mode) {
    case 'narrowSpectrogram':
    case 'wideSpectrogram':
      return spectrogramAxis(settings[mode], sampleRate);
    case 'power':
      return { lo: 0, hi: settings.power.maxDecibel, log: false, unit: 'dB' };
    default: {
      const tracks = settings[mode];
      return { lo: tracks.dispMinHz, hi: tracks.dispMaxHz, log: tracks.isLogScale, unit: 'Hz' };
    }
  }
}

// The message drawn instead of the mode's image, or null when the image can be asked for.
export function analysisNotice(mode: AnalysisMode, view: AnalysisView, settings: Settings): string | null {
  if (view.channels >= 2 && view.pan === 0) return PAN_NOTICE;
  const limit = ANALYSIS_LIMIT_SEC[mode];
  if (view.visibleSec > limit) return `分析が可能な範囲は ${limit} 秒です`;
  if (mode === 'narrowSpectrogram' || mode === 'wideSpectrogram') {
    const setting = settings[mode];
    if (windowTooLong(setting, view.sampleRate)) {
      return `${Math.trunc(fftMSec(setting, view.sampleRate))}ms より小さい窓幅を設定してください`;
    }
  }
  return null;
}

// What the panel of a tab shows instead of its mode's image, or null.
export function tabNotice(
  tab: Pick<TabState, 'analysisMode' | 'format' | 'pan' | 'sampleRate' | 'virtualWidth' | 'visibleWidth' | 'durationSec'>,
  settings: Settings,
): string | null {
  const visibleSec = tab.virtualWidth > 0 ? (tab.visibleWidth / tab.virtualWidth) * tab.durationSec : 0;
  return analysisNotice(
    tab.analysisMode,
    { channels: tab.format.NumChannels, pan: tab.pan, sampleRate: tab.sampleRate, visibleSec },
    settings,
  );
}

// The channel an analysis of one channel reads: the tab's pan, or null for both channels of a
// stereo file (the analyses refuse that).
export function analysisPan(channels: number, pan: -1 | 0 | 1): -1 | 0 | 1 | null {
  return channels >= 2 && pan === 0 ? null : pan;
}
