// The shape of a command: one function per event, taking the context and the event's argument.
import type { EventMap, EventName } from '../shell/eventMap';
import type { Context } from './context';

export type Command<K extends EventName> = (ctx: Context, arg: EventMap[K]) => Promise<void> | void;
export type CommandTable<N extends EventName = EventName> = { [K in N]: Command<K> };

// An event whose work is not built yet: it says so in the log instead of doing nothing silently.
export function pending(name: EventName): () => void {
  return () => console.warn(`"${name}" is not built yet`);
}
