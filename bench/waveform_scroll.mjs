// The browser half of waveform_scroll.sh: starts the program with the file, opens the page in
// headless Chromium and scrolls the view by wheel events, one per animation frame, counting the
// frames drawn and those drawn with every tile on screen present.
// Usage: node bench/waveform_scroll.mjs KELMIRO_BINARY WAV SECONDS_PER_CASE
import { launchBrowser, showRange, startProgram } from './page_bench.mjs';

const [binary, wav, secondsText] = process.argv.slice(2);
const seconds = Number(secondsText ?? 10);

// Runs in the page: one wheel event on the strip per animation frame for `ms`, turning back at
// either end of the file.
function scrollFor([ms, deltaY]) {
  const strip = document.querySelector('[data-strip="left"]');
  const view = document.querySelector('.file-view');
  const canvases = [...document.querySelectorAll('canvas[data-channel]')];
  const box = strip.getBoundingClientRect();
  return new Promise((resolve) => {
    let frames = 0;
    let complete = 0;
    let direction = 1;
    let lastScroll = -1;
    let longest = 0;
    let previous = performance.now();
    const start = previous;
    const step = (now) => {
      longest = Math.max(longest, now - previous);
      previous = now;
      frames++;
      if (canvases.every((c) => c.dataset.painted === 'yes')) complete++;
      const scroll = Number(view.dataset.scrollPx);
      if (scroll === lastScroll) direction = -direction;
      lastScroll = scroll;
      strip.dispatchEvent(
        new WheelEvent('wheel', {
          deltaY: deltaY * direction,
          clientX: box.left + box.width / 2,
          clientY: box.top + box.height / 2,
          bubbles: true,
          cancelable: true,
        }),
      );
      if (now - start < ms) requestAnimationFrame(step);
      else resolve({ frames, complete, elapsed: now - start, longest });
    };
    requestAnimationFrame(step);
  });
}

const program = await startProgram(binary, wav);
const browser = await launchBrowser();
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  await page.goto(program.url);
  const painted = page.locator('canvas[data-channel="left"][data-painted="yes"]');
  await painted.waitFor({ timeout: 300_000 });
  const view = page.locator('.file-view');
  const frameCount = Number(await view.getAttribute('data-frames'));

  const cases = [
    ['zoomed out (4500 px wide)', async () => {}],
    [
      'one sample per pixel',
      async () => {
        // "指定範囲を表示" with as many frames as the view has pixels.
        const visible = Math.round((await page.locator('[data-strip="ruler"]').boundingBox()).width);
        const start = Math.floor(frameCount / 2);
        await showRange(page, 'frames', start, start + visible);
        const width = Number(await view.getAttribute('data-virtual-width'));
        if (width !== frameCount) throw new Error(`virtual width ${width}, not ${frameCount}`);
      },
    ],
  ];
  console.log(`${'case'.padEnd(28)} ${'frames/s'.padStart(9)} ${'complete'.padStart(9)} ${'longest ms'.padStart(11)}`);
  for (const [name, arrange] of cases) {
    await arrange();
    await painted.waitFor();
    const r = await page.evaluate(scrollFor, [seconds * 1000, 200]);
    const fps = (r.frames / r.elapsed) * 1000;
    const complete = `${Math.round((r.complete / r.frames) * 100)} %`;
    console.log(`${name.padEnd(28)} ${fps.toFixed(1).padStart(9)} ${complete.padStart(9)} ${r.longest.toFixed(1).padStart(11)}`);
  }
} finally {
  await browser.close();
  program.stop();
}
