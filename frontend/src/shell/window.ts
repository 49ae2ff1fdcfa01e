// The window services the back end asks for through events: full screen, print, and the close
// handshake with the before-close hook.
import { AllowClose, ReportQuitEvent } from '../api/operations';
import { disconnectEvents, onEvent } from './events';
import { requestClose } from './shellApi';

// The view's say before the window closes (unsaved files); false keeps everything open.
let confirmQuit: () => Promise<boolean> = async () => true;

export function setQuitConfirmation(confirm: () => Promise<boolean>): void {
  confirmQuit = confirm;
}

let quitting = false;
// Set once the back end has let the window close, so the unload sends no second request.
let closing = false;
// Set when the page is going away: it can no longer answer for its files, so it leaves the quit
// to the back end's own time-out instead of acknowledging it.
let unloading = false;

export async function handleQuit(): Promise<void> {
  if (quitting || unloading) return;
  quitting = true;
  try {
    await ReportQuitEvent();
    if (!(await confirmQuit())) return;
    await AllowClose();
    closing = true;
    requestClose();
    // The back end stops now; a window opened for the program closes with it.
    window.close();
  } finally {
    quitting = false;
  }
}

export function installWindowServices(): void {
  onEvent('quit', () => void handleQuit().catch((e: unknown) => console.error(e)));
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
