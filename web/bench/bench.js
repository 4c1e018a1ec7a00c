#!/usr/bin/env node
// Sizes of the programs and time to their first prompt in headless Chromium,
// beside the budgets: 64 KiB gzipped per program, 100 ms from choosing an
// exercise to its first prompt. "Cold" opens each program in a fresh page,
// which fetches and compiles it; "warm" opens it again in the same page.
// Medians of `rounds` runs:
//   node web/bench/bench.js [rounds]     (after cmake --workflow --preset web)
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launch, missingTools, serve, siteDir } from '../tests/browser.js';

const rounds = Number(process.argv[2] ?? 5);
const sizeBudget = 64 * 1024;
const timeBudget = 100;

// Exits with 77, as the tests do, when a tool is missing: bench/run reports
// the figures as skipped, with what to install.
const missing = await missingTools();
if (missing) {
  console.error(missing);
  process.exit(77);
}

const programs = [...readFileSync(join(siteDir, 'index.html'), 'utf8').matchAll(/data-program="(\w+)"/g)]
  .map((match) => match[1]);

// Chooses the exercise and returns the milliseconds until its first text is
// in its window.
const firstPrompt = (page, name) => page.evaluate(async (program) => {
  const start = performance.now();
  document.querySelector(`button[data-program="${program}"]`).click();
  const screen = document.getElementById('windows').lastElementChild.querySelector('.text');
  await new Promise((shown) => {
    const watch = new MutationObserver(() => { watch.disconnect(); shown(); });
    watch.observe(screen, { childList: true, characterData: true, subtree: true });
  });
  return performance.now() - start;
}, name);

const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
const ms = (time) => `${time.toFixed(1)} ms`;

const site = await serve();
const browser = await launch();
const rows = [];
for (const name of programs) {
  const cold = [];
  const warm = [];
  for (let round = 0; round < rounds; ++round) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(site.url);
    cold.push(await firstPrompt(page, name));
    warm.push(await firstPrompt(page, name));
    await context.close();
  }
  const wasm = readFileSync(join(siteDir, 'bin', `${name}.wasm`));
  const gzip = gzipSync(wasm, { level: 9 }).length;
  rows.push([name, kib(wasm.length), kib(gzip), `${(gzip / sizeBudget).toFixed(2)}x`,
    ms(median(cold)), ms(median(warm)), `${(median(cold) / timeBudget).toFixed(2)}x`]);
}
await browser.close();
await site.close();

const header = ['program', '.wasm', 'gzip', 'of 64 KiB', 'cold prompt', 'warm prompt', 'of 100 ms'];
const widths = header.map((title, column) => Math.max(title.length, ...rows.map((row) => row[column].length)));
for (const row of [header, ...rows]) console.log(row.map((cell, column) => cell.padStart(widths[column])).join('  '));
