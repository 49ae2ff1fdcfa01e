// The recent-files map: every audio file the user opened or saved, with the time of last use in
// milliseconds since 1970 (UTC).
import type { AudioUsageDates } from '../api/records';

export class RecentFiles {
  dates: AudioUsageDates = {};

  touch(path: string, now = Date.now()): void {
    this.dates[path] = now;
  }

  remove(path: string): void {
    delete this.dates[path];
  }

  // The paths, most recently used first (ties by path, so the order is stable).
  paths(): string[] {
    return Object.entries(this.dates)
      .sort(([a, ta], [b, tb]) => tb - ta || (a < b ? -1 : a > b ? 1 : 0))
      .map(([path]) => path);
  }
}
