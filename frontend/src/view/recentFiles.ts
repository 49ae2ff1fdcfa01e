// The recent-files map: every audio file the user opened or saved, with the time of last use in
// milliseconds since 1970 (UTC). Loaded and saved at start-up, saved again when the window closes.
import { GetAudioUsageDatesFromFile, SaveAudioUsageDatesToFile } from '../api/operations';
import type { AudioUsageDates } from '../api/records';

export class RecentFiles {
  dates: AudioUsageDates = {};

  // A missing or unreadable list starts empty; saving it creates the file.
  async load(): Promise<void> {
    try {
      this.dates = await GetAudioUsageDatesFromFile();
    } catch (error) {
      console.warn(`the recent-files list starts empty: ${String(error)}`);
      this.dates = {};
    }
    await this.save();
  }

  async save(): Promise<void> {
    await SaveAudioUsageDatesToFile(this.dates);
  }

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
