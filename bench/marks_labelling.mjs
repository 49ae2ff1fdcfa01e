// The browser half of marks_labelling.sh. A labelling session through real mouse and keys in
// headless Chromium: on a 10-minute file shown 6 s at a time, 1,000 times a click on the strip,
// F9 (add), a double click on the new mark with a typed label and Enter (label), and a drag of the
// mark (move); each action timed until the page's next frame. Then a second file whose mark file
// holds 10,000 marks, all on screen: the time the mark layers take to draw, and the frame
// intervals while a mark is dragged among them; and the same three actions among the 10,000,
// 3 s in view.
// Usage: node bench/marks_labelling.mjs KELMIRO_BINARY WAV WAV_WITH_MANY_MARKS [SESSION_MARKS]
import { writeFileSync } from 'node:fs';
import { launchBrowser, showRange, startProgram } from './page_bench.mjs';

const [binary, wav, manyWav, sessionText] = process.argv.slice(2);
const RATE = 16000;
const SESSION_MARKS = Number(sessionText ?? 1000);
const MANY_MARKS = 10000;
const VIEW_SECONDS = 6;

// An XK3 mark file for mono 16-bit audio at RATE: `count` marks spread over `seconds`, every
// tenth a short range, in the seven default groups.
function writeXk3(path, count, seconds) {
  const parts = [];
  const u16 = (v) => parts.push(Buffer.from([v & 0xff, (v >> 8) & 0xff]));
  const u32 = (v) => {
    const b = Buffer.alloc(4);
    b.writeUInt32LE(v);
    parts.push(b);
  };
  parts.push(Buffer.from('XMRK'));
  [0x00010000, 16, 7, count].forEach(u32);
  u16(1);
  u32(RATE);
  u16(16);
  u16(0);
  for (let g = 0; g < 7; g++) {
    const label = Buffer.from(`Color${g + 1}`);
    u32(5);
    u32(g);
    parts.push(Buffer.from([1]));
    u16(label.length);
    parts.push(label);
  }
  const step = (seconds * RATE) / count;
  for (let k = 0; k < count; k++) {
    const label = Buffer.from(`m${k}`);
    u32(16);
    u32(Math.round(k * step));
    u32(k % 10 === 0 ? Math.round(step / 2) : 0);
    u16(0);
    u16(0);
    u32(k % 7);
    u16(label.length);
    parts.push(label);
  }
  writeFileSync(path, Buffer.concat(parts));
}

function summary(name, times) {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const mean = times.reduce((a, b) => a + b, 0) / times.length;
  return `${name.padEnd(34)} ${String(times.length).padStart(6)} ${mean.toFixed(1).padStart(8)} ${at(0.5).toFixed(1).padStart(8)} ${at(0.95).toFixed(1).padStart(8)} ${sorted.at(-1).toFixed(1).padStart(8)}`;
}
const HEADER = `${'ms'.padEnd(34)} ${'count'.padStart(6)} ${'mean'.padStart(8)} ${'median'.padStart(8)} ${'p95'.padStart(8)} ${'max'.padStart(8)}`;

writeXk3(manyWav.replace(/\.wav$/, '.xk3'), MANY_MARKS, 600);
const program = await startProgram(binary, wav, manyWav);
const browser = await launchBrowser();
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  await page.goto(program.url);
  // The keys work once the analysis menu has arrived.
  await page.getByRole('menuitem', { name: 'マーク', exact: true }).waitFor({ timeout: 300_000 });
  const view = page.locator('.file-view');
  const nextFrame = () => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
  const geometry = async () => {
    const [scroll, width, frames] = await Promise.all(
      ['data-scroll-px', 'data-virtual-width', 'data-frames'].map(async (a) => Number(await view.getAttribute(a))),
    );
    const box = await page.locator('[data-marks="left"]').boundingBox();
    return { scroll, width, frames, box };
  };
  const showTab = async (name) => {
    await page.getByRole('tab', { name }).click();
    await page.locator('canvas[data-channel="left"][data-painted="yes"]').first().waitFor({ timeout: 300_000 });
  };
  const showSeconds = (start, seconds) => showRange(page, 'seconds', start, start + seconds);
  const marksCount = async () =>
    Number.parseInt((await page.locator('[data-mark-manager] .count').textContent().catch(() => null)) ?? '0');
  const timed = async (times, action) => {
    const started = performance.now();
    await action();
    await nextFrame();
    times.push(performance.now() - started);
  };

  // One round of labelling: `count` marks `spacing` seconds apart, the first a quarter of that
  // after `from` seconds.
  async function session(count, from, spacing) {
    const add = [];
    const label = [];
    const move = [];
    for (let k = 0; k < count; k++) {
      // The manager opens with the first mark and narrows the view: measured each time.
      let g = await geometry();
      const frame = Math.round((from + (k + 0.25) * spacing) * RATE);
      let x = (frame / g.frames) * g.width - g.scroll;
      if (x > g.box.width - 30) {
        await page.keyboard.press('PageDown');
        await nextFrame();
        g = await geometry();
        x = (frame / g.frames) * g.width - g.scroll;
      }
      const y = g.box.y + g.box.height / 2;
      const at = g.box.x + Math.round(x) + 0.5;
      const before = await marksCount();
      // F9 goes through the menu's accelerator, the program and back as an event: the mark is
      // there when the list has grown.
      await timed(add, async () => {
        await page.mouse.click(at, y);
        await page.keyboard.press('F9');
        await page.waitForFunction((n) => Number.parseInt(document.querySelector('[data-mark-manager] .count')?.textContent ?? '0') > n, before);
      });
      await timed(label, async () => {
        await page.mouse.dblclick(at, y);
        await page.keyboard.type(`w${k}`);
        await page.keyboard.press('Enter');
      });
      await timed(move, async () => {
        await page.mouse.move(at, y);
        await page.mouse.down();
        await page.mouse.move(at + 4, y);
        await page.mouse.move(at + 8, y);
        await page.mouse.up();
      });
    }
    return { add, label, move };
  }

  await showTab('talk.wav');
  await showSeconds(0, VIEW_SECONDS);
  // What the driver alone costs: a key that does nothing, and the next frame.
  const roundTrip = [];
  for (let k = 0; k < 50; k++) await timed(roundTrip, () => page.keyboard.press('Shift'));
  const first = await session(SESSION_MARKS, 0, 0.6);
  const made = await page.locator('[data-mark-manager] .count').textContent();
  console.log(`${SESSION_MARKS.toLocaleString('en')} marks on a 10-minute file (${made.trim()} in the list), shown ${VIEW_SECONDS} s at a time`);
  console.log(HEADER);
  console.log(summary('driver round trip (key + frame)', roundTrip));
  console.log(summary('add (click + F9)', first.add));
  console.log(summary('label (double click, type, Enter)', first.label));
  console.log(summary('move (drag 8 px)', first.move));

  // 10,000 marks, the whole file in view.
  await showTab('many.wav');
  await page.keyboard.press('Control+L');
  await page.locator(`[data-marks="left"][data-drawn="${MANY_MARKS}"]`).waitFor();
  const layers = ['left', 'analysis'];
  // Records, frame by frame, the time between frames and what the mark layers took to draw.
  await page.evaluate((names) => {
    const record = { intervals: [], draws: [], running: true };
    window.__marksRecord = record;
    let last = performance.now();
    let lastDraw = '';
    const step = (now) => {
      record.intervals.push(now - last);
      last = now;
      const draws = names.map((n) => document.querySelector(`[data-marks="${n}"]`)?.dataset.drawMs ?? '0');
      const key = draws.join(',');
      if (key !== lastDraw) record.draws.push(draws.reduce((a, b) => a + Number(b), 0));
      lastDraw = key;
      if (record.running) requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  }, layers);
  const g = await geometry();
  const y = g.box.y + g.box.height / 2;
  // A mark in the middle (with 10,000 marks on screen one is always within reach), dragged
  // 200 px right and back, one pixel per pointer move.
  const start = g.box.x + g.box.width / 2;
  await page.mouse.move(start, y);
  await page.mouse.down();
  for (let dx = 1; dx <= 200; dx++) await page.mouse.move(start + dx, y);
  for (let dx = 199; dx >= 0; dx--) await page.mouse.move(start + dx, y);
  await page.mouse.up();
  await nextFrame();
  const record = await page.evaluate(() => {
    window.__marksRecord.running = false;
    return window.__marksRecord;
  });
  console.log(`\n${MANY_MARKS.toLocaleString('en')} marks on screen (the whole 10-minute file in view), one dragged 200 px and back`);
  console.log(HEADER);
  console.log(summary(`mark layers' drawing (${layers.join(' + ')})`, record.draws.slice(1)));
  console.log(summary('frame interval while dragging', record.intervals.slice(1)));

  // The marks stand 60 ms apart: 3 s in view leaves room to click between them.
  await showSeconds(300, 3);
  const among = await session(50, 300, 0.6);
  console.log(`\nThe same actions among the ${MANY_MARKS.toLocaleString('en')} marks, shown 3 s at a time`);
  console.log(HEADER);
  console.log(summary('add (click + F9)', among.add));
  console.log(summary('label (double click, type, Enter)', among.label));
  console.log(summary('move (drag 8 px)', among.move));
} finally {
  await browser.close();
  program.stop();
}
