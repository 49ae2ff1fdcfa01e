// The page's one event stream from the back end ("GET /events"): each message is
// {"name": ..., "data": ...}; listeners subscribe by name. The browser reconnects by itself after
// a drop, and the back end then sends the menu and any pending dialog again.

type Listener = (data: unknown) => void;

const listeners = new Map<string, Set<Listener>>();
const stateListeners = new Set<(open: boolean) => void>();
let source: EventSource | undefined;

export function onEvent(name: string, listener: Listener): () => void {
  let set = listeners.get(name);
  if (!set) listeners.set(name, (set = new Set()));
  set.add(listener);
  return () => set.delete(listener);
}

// Called with true when the stream is open, false when it dropped.
export function onConnection(listener: (open: boolean) => void): () => void {
  stateListeners.add(listener);
  return () => stateListeners.delete(listener);
}

// Delivers an event to this page's listeners. The back end's events arrive here, and the page's
// own toolbar and keys raise the same events through it.
export function raiseEvent(name: string, data: unknown): void {
  for (const listener of listeners.get(name) ?? []) {
    try {
      listener(data);
    } catch (error) {
      console.error(error);
    }
  }
}

export function connectEvents(url = '/events'): void {
  if (source) return;
  source = new EventSource(url);
  source.onopen = () => stateListeners.forEach((l) => l(true));
  source.onerror = () => stateListeners.forEach((l) => l(false));
  source.onmessage = (message: MessageEvent<string>) => {
    let event: { name?: unknown; data?: unknown };
    try {
      event = JSON.parse(message.data) as typeof event;
    } catch {
      console.error(`malformed event: ${message.data}`);
      return;
    }
    if (typeof event.name === 'string') raiseEvent(event.name, event.data ?? null);
  };
}

export function disconnectEvents(): void {
  source?.close();
  source = undefined;
}
