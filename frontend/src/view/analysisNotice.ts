// What the analysis area shows instead of an analysis that cannot be asked for: a stereo file
// seen through both channels, a visible part longer than the analysis allows, or a spectrogram
// window longer than its transform.

// The longest visible part, in seconds, that each kind of analysis takes.
export const ANALYSIS_LIMIT_SEC = { spectrogram: 10, fzero: 10, formant: 10, power: 60 } as const;

export interface AnalysisView {
  channels: number;
  pan: number;
  sampleRate: number;
  visibleSec: number;
}

export function analysisNotice(
  kind: keyof typeof ANALYSIS_LIMIT_SEC,
  view: AnalysisView,
  spectrogram?: { windowWidthMSec: number; fftPoints: number },
): string | null {
  if (view.channels >= 2 && view.pan === 0) return '分析には片側のチャンネルのみを指定してください';
  const limit = ANALYSIS_LIMIT_SEC[kind];
  if (view.visibleSec > limit) return `分析が可能な範囲は ${limit} 秒です`;
  if (spectrogram && view.sampleRate > 0) {
    const fftMSec = (spectrogram.fftPoints / view.sampleRate) * 1000;
    if (spectrogram.windowWidthMSec > fftMSec) return `${Math.trunc(fftMSec)}ms より小さい窓幅を設定してください`;
  }
  return null;
}
