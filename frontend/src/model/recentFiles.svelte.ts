// The recent-files map: every audio file the user opened or saved, with the time of last use in
// milliseconds since 1970 (UTC).
import type { AudioUsageDates } from '../api/records';

export class RecentFiles {
  dates = $state<AudioUsageDates>({});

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

  // A plain copy to send to the back end.
  snapshot(): AudioUsageDates {
    return $state.snapshot(this.dates);
  }
}

// The date and time of last use as the home screen lists it: "2024/05/01 09:05", local time.
export function formatUsedAt(ms: number): string {
  const d = new Date(ms);
  const two = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}/${two(d.getMonth() + 1)}/${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}`;
}
