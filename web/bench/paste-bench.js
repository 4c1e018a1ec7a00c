#!/usr/bin/env node
// How the page copes with a pasted block: lines of "1" and a final "0" pasted
// into evenodd's window, the time until its result shows, and how long the
// page takes to answer a click meanwhile (a click every 50 ms, from the
// moment the browser has it to its handler). Sizes are in lines, or in bytes
// with a k or M after them:
//   node web/bench/paste-bench.js [size...]     (after cmake --workflow --preset web)
import { launch, missingTools, serve } from '../tests/browser.js';

const sizes = process.argv.length > 2 ? process.argv.slice(2) : ['250', '1000', '2000', '1M'];
const giveUp = 120_000;

const missing = await missingTools();
if (missing) {
  console.error(missing);
  process.exit(77);
}

const lineCount = (size) => {
  const match = /^(\d+)([kM]?)$/.exec(size);
  if (!match) throw new Error(`not a size: ${size}`);
  const bytes = { '': 0, k: 1024, M: 1024 * 1024 }[match[2]];
  return bytes ? (Number(match[1]) * bytes) / 2 - 1 : Number(match[1]);
};

const sleep = (ms) => new Promise((done) => { setTimeout(done, ms); });

// What `promise` gives, or undefined once `deadline` (a Date.now()) has
// passed: a frozen page answers nothing.
const byDeadline = (promise, deadline) => Promise.race([
  promise, new Promise((done) => { setTimeout(done, deadline - Date.now()).unref(); })]);

// Pastes `lines` lines and returns the milliseconds to the result (null if
// it takes longer than giveUp), the clicks answered and the longest wait for
// an answer (null for a click that found the page frozen at the end).
async function measure(page, lines) {
  await page.evaluate(async (count) => {
    document.querySelector('button[data-program="evenodd"]').click();
    const pane = document.getElementById('windows').lastElementChild;
    const screen = pane.querySelector('.text');
    await new Promise((shown) => {
      const watch = new MutationObserver(() => { if (screen.textContent.endsWith(' \n')) { watch.disconnect(); shown(); } });
      watch.observe(screen, { childList: true, characterData: true, subtree: true });
    });
    const bench = { delays: [], end: null };
    window.bench = bench;
    document.addEventListener('click', (event) => bench.delays.push(performance.now() - event.timeStamp));
    const hint = pane.querySelector('.hint');
    new MutationObserver(() => { bench.end ??= performance.now(); }).observe(hint, { attributes: true });
    const pasted = new DataTransfer();
    pasted.setData('text/plain', `${'1\n'.repeat(count)}0\n`);
    // Pasted once this call has returned, since the paste may freeze the page.
    setTimeout(() => {
      bench.start = performance.now();
      pane.querySelector('.line').dispatchEvent(
        new ClipboardEvent('paste', { clipboardData: pasted, bubbles: true, cancelable: true }));
    });
  }, lines);
  const deadline = Date.now() + giveUp;
  const ended = () => page.evaluate(() => (window.bench.end === null ? null : window.bench.end - window.bench.start));
  let time = null;
  while (time === null && Date.now() < deadline) {
    if (await byDeadline(page.mouse.click(5, 5).then(() => true), deadline)) time = await byDeadline(ended(), deadline) ?? null;
    await sleep(50);
  }
  const delays = await byDeadline(page.evaluate(() => window.bench.delays), Date.now() + 1000);
  if (delays === undefined) return [time, 0, null];
  return [time, delays.length, Math.max(...delays)];
}

const site = await serve();
const browser = await launch();
const rows = [];
for (const size of sizes) {
  const lines = lineCount(size);
  const page = await (await browser.newContext()).newPage();
  await page.goto(site.url);
  const [time, clicks, slowest] = await measure(page, lines);
  const over = `over ${giveUp / 1000} s`;
  rows.push([size, String(lines + 1), time === null ? over : `${(time / 1000).toFixed(3)} s`,
    String(clicks), slowest === null ? over : `${slowest.toFixed(0)} ms`]);
  console.error(rows.at(-1).join('  '));
  await page.context().close();
}
await browser.close();
await site.close();

const header = ['paste', 'lines', 'result after', 'clicks', 'slowest answer'];
const widths = header.map((title, column) => Math.max(title.length, ...rows.map((row) => row[column].length)));
for (const row of [header, ...rows]) console.log(row.map((cell, column) => cell.padStart(widths[column])).join('  '));
