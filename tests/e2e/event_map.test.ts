// The page's typed event map against the back end's menu model: every event a menu item sends
// has a listener that takes its argument, and the map holds nothing else but the events the
// view raises itself and the close gating's "quit".
import type { Page } from '@playwright/test';
import { EVENT_NAMES, eventArgument } from '../../frontend/src/shell/eventMap';
import type { EventName } from '../../frontend/src/shell/eventMap';
import { expect, test } from './fixtures';

// Raised by the view itself (toolbars, context menus), never by a menu item.
const VIEW_RAISED = [
  'exportFZeros',
  'importFZeros',
  'exportFormants',
  'importFormants',
  'pair',
  'unpair',
  'stopAudio',
  'showMarkPropertyDialog',
];

interface Entry {
  separator?: boolean;
  items?: Entry[];
  action?: { kind: string; name?: string; data?: unknown };
}

declare global {
  interface Window {
    menuModels: unknown[];
  }
}

async function recordMenus(app: Page): Promise<void> {
  await app.evaluate(
    () =>
      new Promise<void>((resolve) => {
        window.menuModels = [];
        const source = new EventSource('/events');
        source.onmessage = (message: MessageEvent<string>) => {
          const event = JSON.parse(message.data) as { name: string; data: unknown };
          if (event.name === 'shell:menu') window.menuModels.push(event.data);
        };
        source.onopen = () => resolve();
      }),
  );
}

function emitted(entries: Entry[]): { name: string; data: unknown }[] {
  return entries.flatMap((entry) => {
    if (entry.items) return emitted(entry.items);
    return entry.action?.kind === 'event' ? [{ name: entry.action.name!, data: entry.action.data ?? null }] : [];
  });
}

test('the event map lists exactly the events of the menus, with the arguments they carry', async ({ app, kelmiro }) => {
  await recordMenus(app);
  // Every menu state, the analysis menu with a recent file so that its item is there too.
  await kelmiro.call('ChangeToAnalyzeMenu', ['/home/u/a.wav']);
  await kelmiro.call('ChangeToPrintoutMenu');
  await kelmiro.call('ChangeToAudioReadMenu');
  await expect.poll(() => app.evaluate(() => window.menuModels.length)).toBeGreaterThanOrEqual(3);
  const models = (await app.evaluate(() => window.menuModels)) as { menus: Entry[] }[];
  const events = models.flatMap((model) => emitted(model.menus));

  const sent = [...new Set(events.map((e) => e.name))].sort();
  const listened = EVENT_NAMES.filter((name) => name !== 'quit' && !VIEW_RAISED.includes(name)).sort();
  expect(sent).toEqual(listened);
  expect(VIEW_RAISED.filter((name) => !EVENT_NAMES.includes(name as EventName))).toEqual([]);

  // Every argument a menu item sends is one its listener takes.
  const refused = events.filter(({ name, data }) => eventArgument(name as EventName, data) === undefined);
  expect(refused).toEqual([]);
});
