// Settings for Vitest: every kind with the values a fresh installation starts with.
import type { Settings } from './settings';

export function settingsFixture(): Settings {
  const spectrogram = (isNarrow: boolean) => ({
    isNarrow,
    windowWidthMSec: isNarrow ? 20 : 5,
    fftPoints: 1024,
    windowName: 'HAMMING',
    shiftMSec: 10,
    preEmphasis: 0.98,
    maxHz: isNarrow ? 4000 : 12000,
    minHz: 0,
    powerRange: 45,
    isPeakEnhancementEnabled: true,
    colorType: 0,
  });
  return {
    general: { arrowKeyShiftMSec: 1, movePlayheadAfterPlayback: false, selectSameColorMarkOnly: true, disableWaveformWheelScroll: false },
    narrowSpectrogram: spectrogram(true),
    wideSpectrogram: spectrogram(false),
    power: { windowWidthMSec: 25, windowName: 'HAMMING', shiftMSec: 10, maxDecibel: 90 },
    fzero: {
      anaMinHz: 85,
      anaMaxHz: 450,
      shiftMSec: 10,
      dataLevel: 50,
      dispMinHz: 60,
      dispMaxHz: 1000,
      isLogScale: false,
      showVoice: true,
      showUNVoice: false,
      colors: ['blue', 'red', 'green', 'pink', 'yellow'],
      backgoundSPCType: -1,
    },
    formant: {
      windowWidthMSec: 25,
      shiftMSec: 5,
      windowName: 'HAMMING',
      preEmphasis: 0.98,
      order: 16,
      dataLevel: 55,
      maxBandWidthHz: 250,
      dispMinHz: 0,
      dispMaxHz: 4500,
      dispNumOfFormant: 3,
      colors: ['red', 'blue', 'green', 'yellow', 'olive', 'navy', 'purple'],
      backgoundSPCType: 1,
      isLogScale: false,
    },
    stsAnalysis: {
      windowWidthMSec: 20,
      fftPoints: 2048,
      windowName: 'HANNING',
      preEmphasis: 0.98,
      quefrencyWidthMSec: 2,
      showEnvelope: true,
      analyzeWhilePlaying: false,
    },
    stsView: { dispMinDb: 0, dispMaxDb: 120, dispMinHz: 0, dispMaxHz: 8000, isLogScale: false },
    segment: { spanMSec: 25, minDataSpan: 4, skipLimitSpan: 5, marginMSec: 250, dataThresholdDb: 55, skipThresholdDb: 45 },
  };
}
