// Runs requests one at a time and drops those overtaken while waiting: an analysis fills one
// stream shared by all its requests, so two drains at once would take each other's rows.
export class LatestOnly<T> {
  private running = false;
  private waiting: { value: T } | null = null;
  private generation = 0;
  // Called each time the last request has run and none is waiting.
  onIdle?: () => void;

  // `run` is told whether its request is still the newest, to stop draining when it is not.
  constructor(private readonly run: (value: T, isCurrent: () => boolean) => Promise<void>) {}

  request(value: T): void {
    this.generation++;
    this.waiting = { value };
    if (!this.running) void this.next();
  }

  // Drops the waiting request and tells the running one to stop.
  cancel(): void {
    this.generation++;
    this.waiting = null;
  }

  private async next(): Promise<void> {
    this.running = true;
    while (this.waiting) {
      const { value } = this.waiting;
      this.waiting = null;
      const generation = this.generation;
      try {
        await this.run(value, () => generation === this.generation);
      } catch (error) {
        console.error(error);
      }
    }
    this.running = false;
    this.onIdle?.();
  }
}
