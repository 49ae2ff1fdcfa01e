// Starts the real program for a browser test: `kelmiro --no-browser --port 0` with its own token,
// configuration folder and home folder, and stops it afterwards.
import { execFileSync, spawn } from 'node:child_process';
import type { ChildProcess } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

// Screenshots and traces, kept after the run (ignored by git).
export const artifactsDir = process.env.KELMIRO_ARTIFACTS ?? join(repo, 'test-artifacts');
const binary = process.env.KELMIRO_BIN ?? join(repo, 'build/src/kelmiro');

export class CallError extends Error {
  constructor(
    message: string,
    readonly status: number,
  ) {
    super(message);
  }
}

export interface Kelmiro {
  origin: string;
  // The URL that opens the first page: it carries a one-time code, spent by its first use.
  launchUrl: string;
  // For calls as a script makes them; the page gets its cookie from the launch URL.
  token: string;
  // The program's home folder: the file dialogs start here.
  home: string;
  // The program's log file (under its own configuration folder).
  logFile: string;
  // Resolves with the exit code when the program ends by itself.
  exited: Promise<number | null>;
  // Calls a bound operation as a script does, with the bearer token.
  call<T>(operation: string, ...args: unknown[]): Promise<T>;
  // Everything the program printed so far.
  output(): string;
  stop(): Promise<void>;
}

export async function startKelmiro(args: string[] = []): Promise<Kelmiro> {
  const root = mkdtempSync(join(tmpdir(), 'kelmiro-e2e-'));
  const home = join(root, 'home');
  mkdirSync(home);
  mkdirSync(join(root, 'config'));
  const token = randomBytes(16).toString('hex');
  const child = spawn(binary, ['--no-browser', '--port', '0', ...args], {
    env: { ...process.env, KELMIRO_TOKEN: token, XDG_CONFIG_HOME: join(root, 'config'), HOME: home },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const exited = new Promise<number | null>((r) => child.once('exit', (code) => r(code)));
  let output = '';
  child.stdout!.on('data', (chunk: Buffer) => (output += chunk.toString()));
  child.stderr!.on('data', (chunk: Buffer) => (output += chunk.toString()));

  const stop = async () => {
    await terminate(child);
    rmSync(root, { recursive: true, force: true });
  };
  let origin: string;
  let launchUrl: string;
  try {
    ({ origin, launchUrl } = await startLines(child, () => output));
  } catch (error) {
    await stop();
    throw error;
  }

  return {
    origin,
    launchUrl,
    token,
    home,
    logFile: join(root, 'config', 'Norvane', 'kelmiro-9', '20231120', 'logs', 'norvane.kelmiro-9.log'),
    exited,
    output: () => output,
    stop,
    async call<T>(operation: string, ...callArgs: unknown[]): Promise<T> {
      const response = await fetch(`${origin}/call/${operation}`, {
        method: 'POST',
        headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
        body: JSON.stringify(callArgs),
      });
      const text = await response.text();
      if (response.status !== 200) {
        let message = text;
        try {
          message = (JSON.parse(text) as { error: string }).error;
        } catch {
          // the body is the text
        }
        throw new CallError(message, response.status);
      }
      return JSON.parse(text) as T;
    },
  };
}

// The origin and the launch URL from the program's first two lines, "listening on
// http://127.0.0.1:PORT" and, as it opens no window, "open http://127.0.0.1:PORT/?code=CODE".
function startLines(child: ChildProcess, output: () => string): Promise<{ origin: string; launchUrl: string }> {
  return new Promise((resolvePromise, reject) => {
    const timer = setTimeout(() => fail(new Error('no "listening on" and "open" lines within 20 s')), 20_000);
    const onData = () => {
      const lines = output().split('\n');
      if (lines.length < 3) return;
      const listening = /^listening on (http:\/\/127\.0\.0\.1:\d+)$/.exec(lines[0]!.trim());
      const open = /^open (http:\/\/127\.0\.0\.1:\d+\/\?code=[0-9a-f]+)$/.exec(lines[1]!.trim());
      if (listening && open) done(() => resolvePromise({ origin: listening[1]!, launchUrl: open[1]! }));
      else fail(new Error(`unexpected first lines: ${lines.slice(0, 2).join(' / ')}`));
    };
    const onExit = (code: number | null) => fail(new Error(`kelmiro exited with ${code}: ${output()}`));
    const done = (settle: () => void) => {
      clearTimeout(timer);
      child.stdout!.off('data', onData);
      child.off('exit', onExit);
      settle();
    };
    const fail = (error: Error) => done(() => reject(error));
    // Registered after the harness's own listener, so the output already holds the chunk.
    child.stdout!.on('data', onData);
    child.on('exit', onExit);
  });
}

async function terminate(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise<void>((r) => child.once('exit', () => r()));
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), 5_000);
  await exited;
  clearTimeout(timer);
}

// A WAV file made by sox: `effects` after "synth", e.g. ['sine', '440'].
export function makeWav(
  path: string,
  { seconds, rate, channels, effects }: { seconds: number; rate: number; channels: number; effects: string[] },
): string {
  execFileSync('sox', ['-n', '-r', String(rate), '-c', String(channels), '-b', '16', path, 'synth', String(seconds), ...effects]);
  return path;
}
