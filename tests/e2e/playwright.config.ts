import { defineConfig } from '@playwright/test';
import { artifactsDir } from './harness';

// Debian's Chromium, headless; Playwright downloads no browser of its own.
export default defineConfig({
  testDir: '.',
  testMatch: '*.test.ts',
  timeout: 90_000,
  expect: { timeout: 15_000 },
  workers: 1,
  reporter: [['list']],
  // Playwright empties its output folder when it starts: files running side by side get one each.
  outputDir: `${artifactsDir}/playwright${process.env.KELMIRO_E2E_RUN ? `-${process.env.KELMIRO_E2E_RUN}` : ''}`,
  use: {
    browserName: 'chromium',
    headless: true,
    viewport: { width: 1280, height: 720 },
    launchOptions: {
      executablePath: '/usr/bin/chromium',
      args: [
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--autoplay-policy=no-user-gesture-required',
      ],
    },
    screenshot: 'only-on-failure',
  },
});
