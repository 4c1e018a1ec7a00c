#!/usr/bin/env node
// quaderno-sito's budgets, beside what it measures on this machine:
//   - the page's first load through it, in a fresh Chromium context, from
//     the navigation to the menu ready: 1 s;
//   - the compiler's download through it (its brotli copies, as Chromium
//     takes them, fetched by curl), against reading the same files from the
//     disk (cat, from the system's cache) and against a plain static server
//     that sends files with sendfile (Python's http.server): the disk's
//     speed, as far as the loopback lets a client take it;
//   - 30 browsers at once (a lab over --rete), each loading the page and
//     opening an exercise, all of them and the slowest, beside the same
//     through the sendfile server: on a machine that also runs the 30
//     browsers, they are the limit.
// Medians of `rounds` runs:
//   node server/bench.js [rounds]   (after cmake --build --preset default)
import { spawn, spawnSync } from 'node:child_process';
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { browser as helpers, start } from './tests/sito.js';

const { launch, missingTools, openPage, shown, siteDir } = helpers;
const rounds = Number(process.argv[2] ?? 5);
const students = 30;

const missing = await missingTools() ?? (spawnSync('curl', ['--version']).error ? 'install curl' : null);
if (missing) {
  console.error(missing);
  process.exit(77);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;

// Milliseconds from a fresh context's navigation to the menu's buttons.
async function firstLoad(chromium, url) {
  const page = await openPage(chromium, {}, (error) => { throw new Error(error); });
  const started = Date.now();
  await page.goto(url);
  await page.getByRole('button', { name: /^stockorder / }).waitFor();
  const took = Date.now() - started;
  await page.context().close();
  return took;
}

// The compiler's brotli copies, as the page fetches them.
const compilerFiles = readdirSync(join(siteDir, 'compiler')).filter((name) => name.endsWith('.br'))
  .map((name) => `compiler/${name}`);

// Milliseconds for curl to fetch every compiler file from the server at
// `url`, one after another.
function download(url) {
  const outputs = compilerFiles.flatMap(() => ['-o', '/dev/null']);
  const done = spawnSync('curl', ['-s', '-w', '%{time_total}\\n', ...outputs, ...compilerFiles.map((f) => new URL(f, url).href)],
    { encoding: 'utf8' });
  return done.stdout.trim().split('\n').reduce((sum, time) => sum + Number(time) * 1000, 0);
}

// Milliseconds for cat to read every compiler file.
function readFromDisk() {
  const started = performance.now();
  spawnSync('cat', compilerFiles.map((file) => join(siteDir, file)), { stdio: 'ignore' });
  return performance.now() - started;
}

// Python's static server on the site, which sends a file with sendfile.
async function plainServer() {
  const server = spawn('python3', ['-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', siteDir],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  const port = await new Promise((ready) => {
    let said = '';
    server.stdout.on('data', (data) => {
      said += data;
      const found = said.match(/port (\d+)/);
      if (found) ready(found[1]);
    });
  });
  return { url: `http://127.0.0.1:${port}/`, stop: () => server.kill() };
}

// Milliseconds until every one of `count` contexts has loaded the page and
// opened an exercise, and the slowest page's own.
async function lab(chromium, url, count) {
  const started = Date.now();
  const each = await Promise.all(Array.from({ length: count }, async () => {
    const page = await openPage(chromium, {}, (error) => { throw new Error(error); });
    page.setDefaultTimeout(300000);
    const opened = Date.now();
    await page.goto(url, { timeout: 300000 });
    await page.getByRole('button', { name: /^boxkind / }).click();
    await shown(page.locator('section.window[aria-label="boxkind"]'), 'parallelepipedo potenziale \n');
    return { page, took: Date.now() - opened };
  }));
  const all = Date.now() - started;
  await Promise.all(each.map(({ page }) => page.context().close()));
  return { all, slowest: Math.max(...each.map(({ took }) => took)) };
}

const sito = await start('--rete');
const plain = await plainServer();
const chromium = await launch();
const loads = [];
const downloads = [];
const plainDownloads = [];
const disk = [];
const labs = [];
for (let round = 0; round < rounds; ++round) {
  loads.push(await firstLoad(chromium, sito.url));
  disk.push(readFromDisk());
  downloads.push(download(sito.url));
  plainDownloads.push(download(plain.url));
}
const plainLabs = [];
for (let round = 0; round < Math.min(rounds, 2); ++round) {
  labs.push(await lab(chromium, sito.students ?? sito.url, students));
  plainLabs.push(await lab(chromium, plain.url, students));
}
plain.stop();
await chromium.close();
await sito.stop();

const bytes = compilerFiles.reduce((sum, file) => sum + statSync(join(siteDir, file)).size, 0);
const throughput = (ms) => `${(bytes / 1e6 / (ms / 1000)).toFixed(0)} MB/s`;
const served = median(downloads);
const rows = [
  ['first load of the page, to the menu', seconds(median(loads)), '1 s', `${(median(loads) / 1000).toFixed(2)}x`],
  [`compiler download, ${(bytes / 1e6).toFixed(1)} MB (disk ${throughput(median(disk))}, ` +
    `a sendfile server ${throughput(median(plainDownloads))})`, throughput(served), 'the disk\'s',
  `${(served / median(plainDownloads)).toFixed(2)}x the sendfile server's time`],
  [`${students} browsers at once, each loading and opening an exercise (the sendfile server: ` +
    `${seconds(median(plainLabs.map(({ all }) => all)))})`, seconds(median(labs.map(({ all }) => all))), '',
  `slowest page ${seconds(median(labs.map(({ slowest }) => slowest)))}`],
];
const header = ['what', 'measured', 'budget', 'ratio'];
const widths = header.map((title, column) => Math.max(title.length, ...rows.map((row) => row[column].length)));
for (const row of [header, ...rows]) console.log(row.map((cell, column) => cell.padEnd(widths[column])).join('  '));
