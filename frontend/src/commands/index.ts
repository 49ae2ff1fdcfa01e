// Every event of the view and the command that performs it, bound to the page's event stream.
// The page's own toolbar, keys and context menus raise the same events (shell/events raiseEvent).
import { onEvent } from '../shell/events';
import { EVENT_NAMES, eventArgument } from '../shell/eventMap';
import type { EventName } from '../shell/eventMap';
import { analysisCommands } from './analysis';
import type { Context } from './context';
import { logError } from './context';
import { dspCommands } from './dsp';
import { editCommands } from './edit';
import { fileCommands } from './files';
import { markCommands } from './marks';
import { optionCommands } from './options';
import { playbackCommands } from './playback';
import { printCommands } from './print';
import { quitCommands } from './quit';
import { rateCommands } from './rate';
import { recordingCommands } from './recording';
import { saveCommands } from './save';
import type { CommandTable } from './table';
import { viewCommands } from './view';

export const commands: CommandTable = {
  ...fileCommands,
  ...saveCommands,
  ...editCommands,
  ...viewCommands,
  ...playbackCommands,
  ...markCommands,
  ...dspCommands,
  ...rateCommands,
  ...analysisCommands,
  ...optionCommands,
  ...printCommands,
  ...recordingCommands,
  ...quitCommands,
};

// Runs the command of an event; a malformed argument is logged and nothing runs.
export async function runCommand(ctx: Context, name: EventName, data: unknown): Promise<void> {
  const arg = eventArgument(name, data);
  if (arg === undefined) {
    console.error(`event "${name}" with an argument it does not take: ${JSON.stringify(data)}`);
    return;
  }
  try {
    await (commands[name] as (ctx: Context, arg: unknown) => Promise<void> | void)(ctx, arg);
  } catch (error) {
    logError(error);
  }
}

export function bindCommands(ctx: Context, on = onEvent): () => void {
  const unsubscribe = EVENT_NAMES.map((name) => on(name, (data) => void runCommand(ctx, name, data)));
  return () => unsubscribe.forEach((u) => u());
}
