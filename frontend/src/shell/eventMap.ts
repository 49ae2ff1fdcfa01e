// Every event the view listens for, with the argument it carries: the menu events the back end
// sends, the events the view raises itself (toolbar, keys, context menus) and "quit". One table
// gives both the types and the check of an argument arriving from the back end.

const none = { kind: 'none' } as const;
const text = { kind: 'text' } as const;
function oneOf<const T extends readonly string[]>(...values: T) {
  return { kind: 'oneOf', values } as const;
}

export const SIGNAL_KINDS = ['pose', 'sin', 'pulse', 'noise', 'rect', 'tri', 'saw'] as const;
export const PASS_FILTER_KINDS = ['lpf', 'hpf'] as const;
export const EMPHASIS_KINDS = ['pre-emphasis', 'de-emphasis'] as const;
export const OPERATION_KINDS = ['add', 'sub', 'mult', 'div'] as const;

export const EVENTS = {
  // The info menu.
  showAboutDialog: none,
  showOptionDialog: none,
  // Files.
  showNewAudioFileDialog: none,
  openAudioFile: none,
  openAudioFileBlow: none,
  closeTab: none,
  saveAudioFile: none,
  saveAudioFileAsOtherFile: none,
  saveRangeAudioFile: none,
  openRecentAudioFile: text,
  newMarkFile: none,
  openMarkFile: none,
  closeMarkFile: none,
  saveMarkFile: none,
  saveMarkFileAs: none,
  printMode: none,
  // Editing.
  undo: none,
  cutSamples: none,
  copySamples: none,
  pasteSamples: none,
  deleteSamples: none,
  selectAllSamples: none,
  selectViewRegion: none,
  showSelectedRegionDialog: none,
  // The view.
  zoomin: none,
  zoomout: none,
  zoomOutToFit: none,
  showRegionDialog: none,
  panningLeft: none,
  panningRight: none,
  panningCenter: none,
  toggleAnalysisVisibility: none,
  // Signal processing.
  showDSPDialog: oneOf(...SIGNAL_KINDS),
  fadein: none,
  fadeout: none,
  showTaperDialog: none,
  rectify: none,
  showMoveingAverageDialog: none,
  showPassFilterDialog: oneOf(...PASS_FILTER_KINDS),
  showEmphasisDialog: oneOf(...EMPHASIS_KINDS),
  showOperationDialog: oneOf(...OPERATION_KINDS),
  reverse: none,
  silence: none,
  showAmpNormalizeDialog: none,
  showSampleRateDialog: none,
  // Analysis.
  analyzeNarrowSpectrogram: none,
  analyzeWideSpectrogram: none,
  analyzePower: none,
  analyzeFzero: none,
  analyzeFormant: none,
  showSTSpectrumDialog: none,
  exportFZeros: none,
  importFZeros: none,
  exportFormants: none,
  importFormants: none,
  // Marks.
  addMark: none,
  deleteMark: none,
  showLabeledMarkSearchDialog: none,
  showMarkColorDispDialog: none,
  extendRegionToPreviousMark: none,
  extendRegionToNextMark: none,
  showExtractRegionDialog: none,
  pair: none,
  unpair: none,
  showMarkPropertyDialog: none,
  // Tools.
  playOrStopAudio: none,
  playFullAudio: none,
  playAudioInView: none,
  stopAudio: none,
  showSettingDialog: none,
  jumpToHead: none,
  jumpToTail: none,
  searchBlockForward: none,
  searchBlockBackward: none,
  goToZeroCross: none,
  backToZeroCross: none,
  // The close gating.
  quit: none,
} as const;

type Argument<A> = A extends { kind: 'none' }
  ? null
  : A extends { kind: 'text' }
    ? string
    : A extends { kind: 'oneOf'; values: readonly (infer V)[] }
      ? V
      : never;

export type EventMap = { [K in keyof typeof EVENTS]: Argument<(typeof EVENTS)[K]> };
export type EventName = keyof EventMap;
export type SignalKind = (typeof SIGNAL_KINDS)[number];
export type PassFilterKind = (typeof PASS_FILTER_KINDS)[number];
export type EmphasisKind = (typeof EMPHASIS_KINDS)[number];
export type OperationKind = (typeof OPERATION_KINDS)[number];

export const EVENT_NAMES = Object.keys(EVENTS) as EventName[];

export function isEventName(name: string): name is EventName {
  return Object.hasOwn(EVENTS, name);
}

// The argument of an event as its listener expects it, or undefined when the data does not fit
// (a malformed event is dropped, not acted on with a wrong argument). An event without an
// argument accepts any data: some senders pass an empty object.
export function eventArgument<K extends EventName>(name: K, data: unknown): EventMap[K] | undefined {
  const spec: { kind: string; values?: readonly string[] } = EVENTS[name];
  switch (spec.kind) {
    case 'none':
      return null as EventMap[K];
    case 'text':
      return typeof data === 'string' ? (data as EventMap[K]) : undefined;
    default:
      return typeof data === 'string' && spec.values!.includes(data) ? (data as EventMap[K]) : undefined;
  }
}
