// The browser half of page_open.sh: starts the program with the file in its recent files, opens
// the page in headless Chromium and opens the file from the home screen, again and again,
// timing each opening from the click to the first painted waveform.
// Usage: node bench/page_open.mjs KELMIRO_BINARY WAV REPETITIONS
import { launchBrowser, startProgram } from './page_bench.mjs';

const [binary, wav, repetitionsText] = process.argv.slice(2);
const repetitions = Number(repetitionsText ?? 5);
// A painted waveform strip (the spectrogram below it does not count).
const PAINTED = '[data-channel][data-painted="yes"], [data-channel] [data-painted="yes"]';

// Runs in the page: clicks the file on the home screen and resolves, at the first animation
// frame after a waveform strip reports itself painted, with the times in ms since the click.
function openAndTime([name, painted]) {
  const ends = (entry, call) => entry.name.endsWith(`/call/${call}`);
  return new Promise((resolve) => {
    performance.clearResourceTimings();
    const observer = new MutationObserver(() => {
      if (!document.querySelector(painted)) return;
      observer.disconnect();
      requestAnimationFrame(() => {
        const total = performance.now() - start;
        const entries = performance.getEntriesByType('resource');
        const duration = (call) => entries.filter((e) => ends(e, call)).reduce((sum, e) => sum + e.duration, 0);
        const tiles = entries.filter((e) => e.name.endsWith('/waveform'));
        resolve({
          total,
          addAnalysis: duration('AddAnalysis'),
          frames: duration('GetNumOfFrames'),
          markFile: duration('ReadMarkFile'),
          menu: duration('ChangeToAnalyzeMenu'),
          firstTileAsked: tiles.length ? Math.min(...tiles.map((e) => e.startTime)) - start : 0,
          // From the first tile asked for to the last that arrived before the paint.
          tiles: tiles.length ? Math.max(...tiles.map((e) => e.responseEnd)) - Math.min(...tiles.map((e) => e.startTime)) : 0,
        });
      });
    });
    observer.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-painted'] });
    // The home screen's row (a tab's title carries the path too).
    const button = [...document.querySelectorAll('table button')].find((b) => b.title === name);
    const start = performance.now();
    button.click();
  });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const program = await startProgram(binary);
const browser = await launchBrowser();
try {
  await program.call('SaveAudioUsageDatesToFile', { [wav]: Date.now() });
  const page = await browser.newPage({ viewport: { width: 1600, height: 900 } });
  await page.goto(program.url);
  await page.locator('html[data-started="true"]').waitFor({ state: 'attached' });
  const runs = [];
  for (let i = 0; i < repetitions; i++) {
    await page.locator(`table button[title="${wav}"]`).waitFor();
    runs.push(await page.evaluate(openAndTime, [wav, PAINTED]));
    // Ctrl+W belongs to the analysis menu, which may still be on its way.
    await page.getByRole('menubar').getByRole('menuitem', { name: '編集' }).waitFor();
    await page.keyboard.press('Control+KeyW');
    await page.getByRole('tab').waitFor({ state: 'detached' });
  }
  const backEnd = runs.map((r) => r.addAnalysis + r.frames);
  const pageAdds = runs.map((r) => r.total - r.addAnalysis - r.frames);
  const row = (label, values) => console.log(`${label.padEnd(52)} ${median(values).toFixed(1).padStart(8)} ms   (${values.map((v) => v.toFixed(0)).join(', ')})`);
  row('click to first painted waveform', runs.map((r) => r.total));
  row("back end's open (AddAnalysis + GetNumOfFrames)", backEnd);
  row('page until the first paint (target < 200)', pageAdds);
  row('  sibling mark file read', runs.map((r) => r.markFile));
  row('  analysis menu', runs.map((r) => r.menu));
  row('  first waveform tile asked for, from the click', runs.map((r) => r.firstTileAsked));
  row('  waveform tiles (first asked to last in)', runs.map((r) => r.tiles));
} finally {
  await browser.close();
  program.stop();
}
