// What is being dragged over the window: a tab on its way to another lane or place, or files
// from outside. While either is dragged, every lane is drawn, empty ones as drop targets.
import type { TabState } from '../model/tab.svelte';

export interface DropTarget {
  lane: number;
  // The place among the lane's tabs, the dragged tab not counted.
  index: number;
}

export class DragState {
  tab = $state<TabState | null>(null);
  files = $state(false);
  target = $state<DropTarget | null>(null);
  // Where the pointer is, while a tab is dragged: its ghost follows it.
  x = $state(0);
  y = $state(0);

  get active(): boolean {
    return this.tab !== null || this.files;
  }

  end(): void {
    this.tab = null;
    this.files = false;
    this.target = null;
  }
}

// The lane under a point of the window and the place a tab dropped there would take: before the
// first tab whose middle lies right of the point when it is over the tab bar, else last.
export function dropTargetAt(x: number, y: number): DropTarget | null {
  const lane = document.elementFromPoint(x, y)?.closest<HTMLElement>('[data-lane]');
  if (!lane) return null;
  const tabs = Array.from(lane.querySelectorAll<HTMLElement>('[data-tab]:not([data-dragged])'));
  const bar = lane.querySelector<HTMLElement>('[role="tablist"]')?.getBoundingClientRect();
  const overBar = bar !== undefined && y >= bar.top && y <= bar.bottom;
  const index = overBar
    ? tabs.filter((tab) => {
        const box = tab.getBoundingClientRect();
        return box.left + box.width / 2 < x;
      }).length
    : tabs.length;
  return { lane: Number(lane.dataset.lane), index };
}
