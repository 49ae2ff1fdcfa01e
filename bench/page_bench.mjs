// What the browser benchmarks share: the program started (on a WAV file, if given) with a
// configuration of its own, and headless Chromium (Debian's, through the browser tests'
// Playwright).
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const require = createRequire(new URL('../tests/e2e/package.json', import.meta.url));
const { chromium } = require('@playwright/test');

// Starts `binary` with the `wavs` (none or more) named on its command line; resolves with the
// page's URL (its one-time launch code included), a way to call its bound operations as a script
// does, and a stop function.
export async function startProgram(binary, ...wavs) {
  const root = mkdtempSync(join(tmpdir(), 'kelmiro-bench-'));
  mkdirSync(join(root, 'home'));
  const token = randomBytes(16).toString('hex');
  const child = spawn(binary, ['--no-browser', '--port', '0', ...wavs], {
    env: { ...process.env, KELMIRO_TOKEN: token, XDG_CONFIG_HOME: root, HOME: join(root, 'home') },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const [origin, url] = await new Promise((resolve, reject) => {
    let output = '';
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /^open ((http:\/\/127\.0\.0\.1:\d+)\/\?code=[0-9a-f]+)$/m.exec(output);
      if (match) resolve([match[2], match[1]]);
    });
    child.once('exit', (code) => reject(new Error(`kelmiro exited with ${code}`)));
  });
  const call = async (operation, ...args) => {
    const response = await fetch(`${origin}/call/${operation}`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify(args),
    });
    if (!response.ok) throw new Error(`${operation}: ${await response.text()}`);
    return response.json();
  };
  return {
    url,
    call,
    stop: () => {
      child.kill('SIGTERM');
      rmSync(root, { recursive: true, force: true });
    },
  };
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
}

// "指定範囲を表示" (Ctrl+D): shows [start, end) of the current file, in 'seconds' or 'frames'.
export async function showRange(page, unit, start, end) {
  await page.keyboard.press('Control+D');
  const dialog = page.getByRole('dialog');
  await dialog.getByLabel('単位').selectOption(unit);
  await dialog.getByLabel('開始').fill(String(start));
  await dialog.getByLabel('終了').fill(String(end));
  await dialog.getByRole('button', { name: 'OK' }).click();
  await dialog.waitFor({ state: 'hidden' });
}
