// The commands' context, handed to every component of the page: components draw the workspace
// and forward input to commands through it.
import { getContext, setContext } from 'svelte';
import type { Context } from '../commands/context';

const KEY = Symbol('kelmiro');

export function provideApp(ctx: Context): void {
  setContext(KEY, ctx);
}

export function useApp(): Context {
  const ctx = getContext<Context | undefined>(KEY);
  if (!ctx) throw new Error('no application context');
  return ctx;
}
