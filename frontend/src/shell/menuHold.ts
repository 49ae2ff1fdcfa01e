// Key presses that wait for a menu on its way. Opening a file asks the back end for the analysis
// menu, which carries most accelerators; a press in the moments before it arrives would do
// nothing (or what the browser does with it: Ctrl+W closes the window). While a menu is awaited, a
// press the present menu does not know is kept, and runs against the new menu when it comes.

// A menu that has not come this long after the back end answered the request is not coming.
export const MENU_GRACE_MS = 1000;
// Presses kept at most; later ones are dropped, as a native menu bar would drop them.
const MAX_HELD = 8;

export class MenuHold {
  private request = 0;
  private awaiting = false;
  private held: string[] = [];
  private expiry: ReturnType<typeof setTimeout> | undefined;

  // A menu has been asked for. The result is called once the request has settled: `answered`
  // false (it failed) drops what was kept at once, true leaves the menu a grace time to come.
  expect(): (answered: boolean) => void {
    const request = ++this.request;
    this.awaiting = true;
    clearTimeout(this.expiry);
    return (answered) => {
      if (request !== this.request || !this.awaiting) return;
      if (!answered) this.drop();
      else this.expiry = setTimeout(() => this.drop(), MENU_GRACE_MS);
    };
  }

  // Keeps a press of `accelerator` for the menu on its way; false when none is awaited.
  hold(accelerator: string): boolean {
    if (!this.awaiting) return false;
    if (this.held.length < MAX_HELD) this.held.push(accelerator);
    return true;
  }

  // A menu arrived: the presses kept for it, oldest first.
  arrived(): string[] {
    const held = this.held;
    this.drop();
    return held;
  }

  private drop(): void {
    this.awaiting = false;
    this.held = [];
    clearTimeout(this.expiry);
  }
}
