// The window-wide state of the analyses that is no tab's own: whether the short-time spectrum
// window shows, and a count raised whenever cached analyses changed behind the drawings (caches
// cleared, F0 recomputed or imported), so every analysis panel asks again.
export class AnalysisState {
  stsShown = $state(false);
  version = $state(0);

  redraw(): void {
    this.version += 1;
  }
}
