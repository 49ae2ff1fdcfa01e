// A context for Vitest: an api that records every call in order and answers from a script, a ui
// that records the page dialogs it was asked to show, and a fresh workspace.
import type { PageDialogKind, PageDialogProps, PageDialogResult } from '../model/pageDialogs.svelte';
import type { Settings } from '../model/settings';
import { Workspace } from '../model/workspace.svelte';
import type { Api, Context, Ui } from './context';
import { FakeAudio } from './fakeAudio';

export interface Call {
  name: string;
  args: unknown[];
}

export type Answers = { [K in keyof Api]?: (...args: Parameters<Api[K]>) => unknown };

export interface FakeContext {
  ctx: Context;
  calls: Call[];
  // The names of the calls made so far, in order.
  names(): string[];
  dialogs: { kind: PageDialogKind; props: unknown }[];
  notes: string[];
  // The web pages the page opened.
  opened: string[];
  closed(): boolean;
  // The sound outputs the commands opened.
  audio: FakeAudio;
}

export function fakeContext(
  answers: Answers = {},
  dialogAnswers: { [K in PageDialogKind]?: (props: PageDialogProps<K>) => PageDialogResult<K> | null } = {},
): FakeContext {
  const calls: Call[] = [];
  const api = new Proxy({} as Api, {
    get: (_, name: string) =>
      async (...args: unknown[]) => {
        calls.push({ name, args });
        const answer = (answers as Record<string, ((...a: unknown[]) => unknown) | undefined>)[name];
        return answer ? answer(...args) : null;
      },
  });
  const dialogs: FakeContext['dialogs'] = [];
  const notes: string[] = [];
  const opened: string[] = [];
  let closed = false;
  const audio = new FakeAudio();
  const ui: Ui = {
    async dialog<K extends PageDialogKind>(kind: K, props: PageDialogProps<K>) {
      dialogs.push({ kind, props });
      const answer = dialogAnswers[kind] as ((p: PageDialogProps<K>) => PageDialogResult<K> | null) | undefined;
      return answer ? answer(props) : null;
    },
    textFieldFocused: () => false,
    notify: (text) => void notes.push(text),
    unloading: () => false,
    closeWindow: () => void (closed = true),
    openAudioOutput: () => audio.open(),
    openExternal: (url) => void opened.push(url),
    expectMenu: () => () => {},
  };
  const ws = new Workspace();
  ws.settings = {} as Settings;
  return {
    ctx: { ws, api, ui },
    calls,
    names: () => calls.map((c) => c.name),
    dialogs,
    notes,
    opened,
    closed: () => closed,
    audio,
  };
}
