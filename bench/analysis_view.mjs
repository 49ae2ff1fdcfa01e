// The browser half of analysis_view.sh: starts the program with the file, opens the page in
// headless Chromium and times, in each analysis mode, the way from a scroll or a zoom (wheel
// events on the analysis panel) to the panel fully redrawn on screen, and the way from a click
// that moves the cursor to the short-time spectrum redrawn. The back end's share is the time its
// requests of the redraw were under way (bound calls of the analyses, stream drains, spectra).
// Usage: node bench/analysis_view.mjs KELMIRO_BINARY WAV REPETITIONS
import { launchBrowser, startProgram } from './page_bench.mjs';

const [binary, wav, repetitionsText] = process.argv.slice(2);
const repetitions = Number(repetitionsText ?? 9);

const MODES = [
  ['narrowSpectrogram', 'F11'],
  ['wideSpectrogram', 'Shift+F11'],
  ['power', 'F6'],
  ['fzero', 'F12'],
  ['formant', 'F4'],
];

// Runs in the page: the time the back end's requests since `since` were under way (the union
// of their spans), for requests whose URL matches `pattern`.
function backendMs(since, pattern) {
  const spans = performance
    .getEntriesByType('resource')
    .filter((e) => e.startTime >= since && new RegExp(pattern).test(e.name))
    .map((e) => [e.startTime, e.responseEnd])
    .sort((a, b) => a[0] - b[0]);
  let total = 0;
  let end = -Infinity;
  for (const [s, e] of spans) {
    if (e <= end) continue;
    total += e - Math.max(s, end);
    end = e;
  }
  return total;
}

// Runs in the page: one wheel event on the analysis panel (Ctrl for a zoom), then waits until
// the drawing shows what is now asked for and one more frame has been drawn.
function timeWheel([deltaY, zoom, pattern]) {
  const strip = document.querySelector('[data-strip="analysis"]');
  const plot = strip.querySelector('[data-analysis-plot]');
  const box = strip.getBoundingClientRect();
  performance.clearResourceTimings();
  return new Promise((resolve) => {
    let asked = false;
    const start = performance.now();
    const observer = new MutationObserver(() => {
      if (plot.dataset.redrawn === 'no') asked = true;
      if (!asked || plot.dataset.redrawn !== 'yes') return;
      observer.disconnect();
      requestAnimationFrame(() => {
        const total = performance.now() - start;
        resolve({ total, backend: window.backendMs(start, pattern) });
      });
    });
    observer.observe(plot, { attributes: true, attributeFilter: ['data-redrawn'] });
    // A wheel that changed nothing asks for nothing: no time to report.
    setTimeout(() => {
      observer.disconnect();
      resolve(null);
    }, 30_000);
    strip.dispatchEvent(
      new WheelEvent('wheel', {
        deltaY,
        ctrlKey: zoom,
        clientX: box.left + box.width / 2,
        clientY: box.top + box.height / 2,
        bubbles: true,
        cancelable: true,
      }),
    );
  });
}

// Runs in the page: after a press at `x` on the waveform, the time until the short-time spectrum
// shows another frame and one more frame has been drawn.
function timeCursor([x, pattern]) {
  const strip = document.querySelector('[data-strip="left"]');
  const sts = document.querySelector('[data-sts-frame]');
  const box = strip.getBoundingClientRect();
  const before = sts.dataset.stsFrame;
  performance.clearResourceTimings();
  return new Promise((resolve) => {
    const start = performance.now();
    const observer = new MutationObserver(() => {
      if (sts.dataset.stsFrame === before) return;
      observer.disconnect();
      requestAnimationFrame(() => {
        const total = performance.now() - start;
        resolve({ total, backend: window.backendMs(start, pattern) });
      });
    });
    observer.observe(sts, { attributes: true, attributeFilter: ['data-sts-frame'] });
    const at = { clientX: box.left + x, clientY: box.top + box.height / 2, bubbles: true, pointerId: 1, button: 0 };
    strip.dispatchEvent(new PointerEvent('pointerdown', at));
    strip.dispatchEvent(new PointerEvent('pointerup', at));
  });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function report(name, all) {
  const runs = all.filter((r) => r !== null);
  if (runs.length === 0) return;
  const total = median(runs.map((r) => r.total));
  const backend = median(runs.map((r) => r.backend));
  const worst = Math.max(...runs.map((r) => r.total));
  console.log(
    `${name.padEnd(40)} ${total.toFixed(1).padStart(9)} ${worst.toFixed(1).padStart(9)} ${backend.toFixed(1).padStart(11)} ${`${Math.round((backend / total) * 100)} %`.padStart(7)}`,
  );
}

const program = await startProgram(binary, wav);
const browser = await launchBrowser();
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  await page.goto(program.url);
  await page.locator('[data-analysis-plot][data-redrawn="yes"]').waitFor({ timeout: 120_000 });
  await page.evaluate(`window.backendMs = ${backendMs.toString()}`);
  // A spectrogram alone takes a request per column: the browser's default of 250 timings is short.
  await page.evaluate(() => performance.setResourceTimingBufferSize(1_000_000));
  const view = page.locator('.file-view');
  const path = await view.getAttribute('aria-label');
  const analysisRequests = '/call/Get(Spectrogram|Powers|FZeros|Formants)|/stream/';
  const wheel = (deltaY, isZoom) => page.evaluate(timeWheel, [deltaY, isZoom, analysisRequests]);
  // The whole file in view, then a quarter of it (2.5 s): room to scroll.
  await page.keyboard.press('Control+KeyL');
  await page.waitForFunction(() => Number(document.querySelector('.file-view').dataset.virtualWidth) <= 1300);
  await wheel(-600, true);

  const clear = (operation) =>
    page.evaluate(
      ([name, key]) => fetch(`/call/${name}`, { method: 'POST', body: JSON.stringify([key]) }),
      [operation, path],
    );

  console.log(`${'case (ms)'.padEnd(40)} ${'median'.padStart(9)} ${'worst'.padStart(9)} ${'back end'.padStart(11)} ${'share'.padStart(7)}`);
  for (const [mode, key] of MODES) {
    await page.keyboard.press(key);
    await page.locator(`[data-analysis-plot="${mode}"][data-redrawn="yes"]`).waitFor();
    const cache = mode === 'fzero' ? 'ClearFZeroCache' : mode === 'formant' ? 'ClearFSetCache' : null;
    for (const computed of cache ? [true, false] : [true]) {
      const runs = { 'scroll 0.3 view': [], 'zoom out to 10 s': [], 'zoom in to 2.5 s': [] };
      let direction = 1;
      // The analysis computed afresh each time, or taken from the cache the passes before filled.
      const time = async (deltaY, isZoom) => {
        if (cache && computed) await clear(cache);
        return wheel(deltaY, isZoom);
      };
      for (let i = 0; i < repetitions; i++) {
        const scroll = Number(await view.getAttribute('data-scroll-px'));
        if (scroll + 1300 >= Number(await view.getAttribute('data-virtual-width')) || (direction < 0 && scroll === 0)) {
          direction = -direction;
        }
        runs['scroll 0.3 view'].push(await time(300 * direction, false));
        runs['zoom out to 10 s'].push(await time(600, true));
        runs['zoom in to 2.5 s'].push(await time(-600, true));
      }
      const suffix = cache ? (computed ? ', computed' : ', cached') : '';
      for (const [name, list] of Object.entries(runs)) report(`${mode}: ${name}${suffix}`, list);
    }
  }

  // The short-time spectrum at the cursor, moved by presses across the waveform.
  await page.keyboard.press('F7');
  await page.locator('[data-sts-frame]:not([data-sts-frame=""])').waitFor();
  const width = (await page.locator('[data-strip="left"]').boundingBox()).width;
  const moves = [];
  for (let i = 0; i < repetitions * 3; i++) {
    const x = ((i * 0.37) % 1) * (width - 20) + 10;
    moves.push(await page.evaluate(timeCursor, [x, '/sts/']));
  }
  report('short-time spectrum: cursor moved', moves);
} finally {
  await browser.close();
  program.stop();
}
