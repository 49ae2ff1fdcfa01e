// The window services the back end asks for through events (full screen, print) and the two
// ends of the close handshake with the before-close hook.
import { disconnectEvents, onEvent } from './events';
import { requestClose } from './shellApi';

// Set once the back end has let the window close, so the unload sends no second request.
let closing = false;
// Set when the page is going away: it can no longer answer for its files.
let unloading = false;

export function pageUnloading(): boolean {
  return unloading;
}

// The back end allowed the close: ask it to quit now; a window opened for the program closes
// with it.
export function closeWindow(): void {
  closing = true;
  requestClose();
  window.close();
}

export function installWindowServices(): void {
  onEvent('shell:fullscreen', (data) => {
    const on = (data as { on?: unknown } | null)?.on === true;
    const change = on
      ? document.documentElement.requestFullscreen()
      : document.fullscreenElement
        ? document.exitFullscreen()
        : Promise.resolve();
    change.catch((e: unknown) => console.error(e));
  });
  onEvent('shell:print', () => window.print());
  // A reload would drop the page's state (marks, selections) and, through the unload below, ask
  // the program to close: the window of a desktop tool has no reload key.
  window.addEventListener('keydown', (event: KeyboardEvent) => {
    const reload = event.key === 'F5' || ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'r');
    if (reload) event.preventDefault();
  });
  // Closing the page is the window's close request.
  window.addEventListener('pagehide', (event: PageTransitionEvent) => {
    if (closing || event.persisted) return;
    unloading = true;
    disconnectEvents();
    requestClose(true);
  });
}
