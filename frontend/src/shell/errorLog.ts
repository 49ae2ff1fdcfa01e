// Forwards the page's console errors and the promises rejected without a handler to the log
// file, one JSON object per line: {"time", "error"} and {"time", "reason"}.
import { WriteLOG } from '../api/operations';

export function describe(value: unknown): string {
  if (value instanceof Error) return value.stack ?? `${value.name}: ${value.message}`;
  if (typeof value === 'string') return value;
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}

export function logLine(kind: 'error' | 'reason', text: string, now: Date = new Date()): string {
  return `${JSON.stringify({ time: now.toISOString(), [kind]: text })}\n`;
}

export function installErrorLog(write: (line: string) => Promise<unknown> = WriteLOG): void {
  const original = console.error.bind(console);
  // A failure to log is only shown on the console: reporting it through console.error would
  // send it to the log again, forever when the back end is gone.
  const send = (line: string) => void write(line).catch((e: unknown) => original('WriteLOG failed:', e));

  console.error = (...args: unknown[]) => {
    original(...args);
    send(logLine('error', args.map(describe).join(' ')));
  };
  window.addEventListener('error', (event: ErrorEvent) => {
    send(logLine('error', describe(event.error ?? event.message)));
  });
  window.addEventListener('unhandledrejection', (event: PromiseRejectionEvent) => {
    send(logLine('reason', describe(event.reason)));
  });
}
