// The whole window's state: up to four lanes of tabs stacked vertically, the current tab, and
// the view-wide state (settings, recent files, the long work under way). With no tab open the
// window shows the home screen.
import type { SettingKind } from '../api/records';
import { AnalysisState } from './analysisState.svelte';
import { RecentFiles } from './recentFiles.svelte';
import type { Settings } from './settings';
import type { TabState } from './tab.svelte';

export const MAX_LANES = 4;

export class Lane {
  tabs = $state<TabState[]>([]);
  // The tab this lane shows; null only when the lane is empty.
  shown = $state<TabState | null>(null);
}

// Long work the window shows as busy, with what is happening.
export interface BusyState {
  label: string;
  // 0…1 when the work reports progress.
  progress?: number;
}

export class Workspace {
  readonly lanes: Lane[] = Array.from({ length: MAX_LANES }, () => new Lane());
  current = $state<TabState | null>(null);
  settings = $state<Settings>() as Settings;
  recent = new RecentFiles();
  busy = $state<BusyState | null>(null);
  // Only one save runs at a time; a save asked for meanwhile is ignored.
  saving = $state(false);
  analysis = new AnalysisState();
  // In print mode, the print page of the current file shows instead of the file views, listing
  // the settings with the back end's table.
  print = $state.raw<{ table: SettingKind[] } | null>(null);

  get tabs(): TabState[] {
    return this.lanes.flatMap((lane) => lane.tabs);
  }

  get home(): boolean {
    return this.lanes.every((lane) => lane.tabs.length === 0);
  }

  laneOf(tab: TabState): number {
    return this.lanes.findIndex((lane) => lane.tabs.includes(tab));
  }

  findTab(path: string): TabState | undefined {
    return this.tabs.find((tab) => tab.path === path);
  }

  // The lane a file opened "beside" the others goes to: the first empty lane, else the last.
  firstEmptyLane(): number {
    const empty = this.lanes.findIndex((lane) => lane.tabs.length === 0);
    return empty >= 0 ? empty : MAX_LANES - 1;
  }

  // Adds a tab at the end of a lane and makes it current.
  add(tab: TabState, laneIndex: number): void {
    const lane = this.lanes[laneIndex]!;
    lane.tabs.push(tab);
    this.show(tab);
  }

  // Makes a tab the one its lane shows and the current one.
  show(tab: TabState): void {
    const lane = this.lanes[this.laneOf(tab)];
    if (!lane) return;
    lane.shown = tab;
    this.current = tab;
  }

  remove(tab: TabState): void {
    const laneIndex = this.laneOf(tab);
    if (laneIndex < 0) return;
    const lane = this.lanes[laneIndex]!;
    const index = lane.tabs.indexOf(tab);
    lane.tabs.splice(index, 1);
    if (lane.shown === tab) lane.shown = lane.tabs[Math.min(index, lane.tabs.length - 1)] ?? null;
    if (this.current === tab) this.current = lane.shown ?? this.lanes.find((l) => l.shown)?.shown ?? null;
  }

  // Moves a tab to `position` of another (or the same) lane; it stays current.
  move(tab: TabState, laneIndex: number, position: number): void {
    const from = this.laneOf(tab);
    if (from < 0 || laneIndex < 0 || laneIndex >= MAX_LANES) return;
    const source = this.lanes[from]!;
    const index = source.tabs.indexOf(tab);
    source.tabs.splice(index, 1);
    if (source.shown === tab) source.shown = source.tabs[Math.min(index, source.tabs.length - 1)] ?? null;
    const target = this.lanes[laneIndex]!;
    const at = Math.max(0, Math.min(position, target.tabs.length));
    target.tabs.splice(at, 0, tab);
    this.show(tab);
  }
}
