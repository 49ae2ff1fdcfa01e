// The browser tests' fixtures: a running program (`kelmiro`) and the page opened on it (`app`).
import { test as base, expect } from '@playwright/test';
import type { Page } from '@playwright/test';
import { startKelmiro } from './harness';
import type { Kelmiro } from './harness';

export const test = base.extend<{ kelmiro: Kelmiro; app: Page; pageErrors: Error[] }>({
  kelmiro: async ({}, use, testInfo) => {
    const kelmiro = await startKelmiro();
    try {
      await use(kelmiro);
    } finally {
      await kelmiro.stop();
      await testInfo.attach('kelmiro output', { body: kelmiro.output(), contentType: 'text/plain' });
    }
  },

  // Uncaught errors of the page; a test that raises one on purpose takes it out.
  pageErrors: async ({}, use) => {
    await use([]);
  },

  app: async ({ page, kelmiro, pageErrors }, use) => {
    page.on('pageerror', (error) => pageErrors.push(error));
    // The launch URL's one-time code sets the cookie and redirects to the page without it.
    await page.goto(kelmiro.launchUrl);
    await expect(page).toHaveURL(`${kelmiro.origin}/`);
    // Dialogs go to pages that hold the event stream: wait until this one does.
    await expect(page.locator('html[data-events="open"]')).toBeAttached();
    // The page's start sets its own menu: a test's menu change must come after it.
    await expect(page.locator('html[data-started="true"]')).toBeAttached();
    await use(page);
    expect(pageErrors, 'uncaught errors in the page').toEqual([]);
  },
});

export { expect };
