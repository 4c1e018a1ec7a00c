#!/usr/bin/env node
// The C and C++ compiler's budgets in headless Chromium (after cmake --workflow
// --preset web): node web/bench/compiler-bench.js
// In a fresh browser profile: the bytes the site sends for the compiler,
// the time from the click that agrees to it to the compiler being ready, the
// first compile of a 40-line program and the later ones, and the longest
// wait for a click's answer while compiling; then in a fresh page of the same
// profile, the time for the compiler to be ready from the cache; and the
// most memory the browser's page process held (the page and its workers,
// the compiler's among them), and how much of it came with the compiler's
// worker; last, the time to check a right stockorder
// and a right hiddenpick (web/tests/fixtures) with their dialogues, from
// the compiled program to the report, and the longest wait for a click's
// answer meanwhile; then C++: the bytes that C++ adds, the first compile of
// a 20-line iostream program (what C++ adds fetched, no precompiled header
// yet), the next (the header built first), the later ones with it, and the
// first in a fresh page, which finds the header kept.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchProfile, missingTools, serve } from '../tests/browser.js';

const missing = await missingTools();
if (missing) {
  console.error(missing);
  process.exit(77);
}

// A 40-line program, as long as a longer exercise.
const program = `#include <stdio.h>

/* The sum of the even numbers read less that of the odd ones, up to a 0. */
static int is_even(int number)
{
    return number % 2 == 0;
}

static void ask(int first)
{
    if (first) {
        printf("Introduci un numero.\\n");
    } else {
        printf("Introduci un altro numero.\\n");
    }
    printf("Introduci 0 per terminare \\n");
}

int main(void)
{
    int even = 0;
    int odd = 0;
    int number = 0;
    int first = 1;
    do {
        ask(first);
        first = 0;
        if (scanf("%d", &number) != 1) {
            number = 0;
        }
        if (is_even(number)) {
            even += number;
        } else {
            odd += number;
        }
    } while (number != 0);
    printf("La differenza è %d\\n", even - odd);
    return 0;
}
`;

// A 20-line C++ program, as a class that teaches iostream writes it.
const cxxProgram = `#include <iostream>
#include <iomanip>
using namespace std;

int main()
{
    int numero = 0;
    int pari = 0;
    int dispari = 0;
    do {
        cout << "Introduci un numero (0 per finire): ";
        cin >> numero;
        if (numero % 2 == 0) {
            pari += numero;
        } else {
            dispari += numero;
        }
    } while (numero != 0);
    cout << "La differenza è " << setw(6) << pari - dispari << endl;
    return 0;
}
`;

// The most of a memory figure of /proc/PID/status (VmHWM, the peak
// resident memory, or VmRSS, the resident memory now) among Chromium's
// renderer processes, in MB.
function renderer(figure) {
  const lines = execFileSync('sh', ['-c', `for p in $(pgrep -f -- "--type=renderer"); do grep ${figure} /proc/$p/status; done`])
    .toString().trim().split('\n').filter(Boolean);
  return Math.max(...lines.map((line) => Number(line.split(/\s+/)[1]) / 1024));
}

// Watches the editor's status and the page's clicks from now on.
const watchPage = (page, name) => page.evaluate((exercise) => {
  const status = [...document.querySelectorAll('.editor')]
    .find((editor) => editor.querySelector('h3').textContent.startsWith(`${exercise}.`)).querySelector('.status');
  window.bench = { said: [], delays: [] };
  new MutationObserver(() => window.bench.said.push([status.textContent, performance.now()]))
    .observe(status, { childList: true, characterData: true, subtree: true });
  document.addEventListener('click', (event) => window.bench.delays.push(performance.now() - event.timeStamp));
}, name);

// The time from the last status starting with `from` to the first after it
// starting with `to`.
function between(said, from, to) {
  const start = said.findLastIndex(([text]) => text.startsWith(from));
  return said.slice(start).find(([text]) => text.startsWith(to))[1] - said[start][1];
}

async function openEditor(page, name = 'evenodd', source = program, language = 'c') {
  await page.getByRole('button', { name: `Scrivi in C la tua versione di ${name}` }).click();
  await page.locator(`.editor:has(h3:text("${name}.")) select.language`).selectOption(language);
  await page.locator(`.editor:has(h3:text("${name}.")) .cm-content`).click();
  await page.keyboard.press('Control+A');
  await page.keyboard.insertText(source);
  await watchPage(page, name);
}

// Clicks the page every 25 ms until the status starts with `end`.
async function clickUntil(page, end) {
  while (!(await page.locator('.editor .status').first().textContent()).startsWith(end)) {
    await page.mouse.click(5, 400);
    await new Promise((done) => { setTimeout(done, 25); });
  }
}

const compileButton = (page) => page.getByRole('button', { name: 'Compila ed esegui' });

// Checks a fixture with its exercise's dialogues in a fresh editor: the
// milliseconds from the compiled program to the report, and the slowest
// answer to a click meanwhile.
async function check(page, name) {
  await page.locator('.editor .close').click();
  await openEditor(page, name, readFileSync(new URL(`../tests/fixtures/${name}.c`, import.meta.url), 'utf8'));
  await page.getByRole('button', { name: 'Prova con i dialoghi' }).click();
  await clickUntil(page, 'Prova finita');
  const { said, delays } = await page.evaluate(() => window.bench);
  return [between(said, 'Compilato', 'Prova finita'), Math.max(...delays)];
}

const site = await serve();
const profile = mkdtempSync(join(tmpdir(), 'quaderno-bench-'));
const browser = await launchProfile(profile);
try {
  const [page] = browser.pages();
  page.setDefaultTimeout(120000);
  await page.goto(site.url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await openEditor(page);
  await compileButton(page).click();
  await page.getByRole('button', { name: 'Scarica il compilatore' }).waitFor();
  // The page with its editor, before the compiler's worker starts.
  const withoutCompiler = renderer('VmRSS');
  const before = site.sent.bytes;
  await page.getByRole('button', { name: 'Scarica il compilatore' }).click();
  await clickUntil(page, 'Compilato');
  const sent = site.sent.bytes - before;
  const download = await page.evaluate(() => window.bench.said);
  const later = [];
  for (let run = 0; run < 5; ++run) {
    await page.evaluate(() => { window.bench.said = []; });
    await compileButton(page).click();
    await clickUntil(page, 'Compilato');
    const { said } = await page.evaluate(() => window.bench);
    later.push(between(said, 'Compilo', 'Compilato'));
  }
  const { delays } = await page.evaluate(() => window.bench);
  // What the compiler's worker added at most, six compiles on: the page's
  // process at its peak, less what it held before the worker started.
  const compilerPeak = renderer('VmHWM') - withoutCompiler;

  const fresh = await browser.newPage();
  fresh.setDefaultTimeout(120000);
  await fresh.goto(site.url);
  await openEditor(fresh);
  await compileButton(fresh).click();
  await clickUntil(fresh, 'Compilato');
  const cached = await fresh.evaluate(() => window.bench.said);

  const [stockorder, stockorderClick] = await check(fresh, 'stockorder');
  const [hiddenpick, hiddenpickClick] = await check(fresh, 'hiddenpick');

  // C++, in the page that checked.
  await fresh.locator('.editor .close').click();
  await openEditor(fresh, 'evenodd', cxxProgram, 'c++');
  const beforeCxx = site.sent.bytes;
  const cxxCompiles = [];
  for (let run = 0; run < 5; ++run) {
    await fresh.evaluate(() => { window.bench.said = []; });
    await compileButton(fresh).click();
    await clickUntil(fresh, 'Compilato');
    const { said } = await fresh.evaluate(() => window.bench);
    // The first from the click, what C++ adds fetched meanwhile.
    cxxCompiles.push(run === 0 ? said.find(([text]) => text.startsWith('Compilato'))[1] - said[0][1]
      : between(said, 'Compilo', 'Compilato'));
  }
  const cxxSent = site.sent.bytes - beforeCxx;
  const kept = await browser.newPage();
  kept.setDefaultTimeout(120000);
  await kept.goto(site.url);
  await openEditor(kept, 'evenodd', cxxProgram, 'c++');
  await compileButton(kept).click();
  await clickUntil(kept, 'Compilato');
  const keptSaid = await kept.evaluate(() => window.bench.said);
  const rows = [
    ['the compiler sent (brotli)', `${(sent / 1e6).toFixed(1)} MB`],
    ['from the click that agrees to the download to the compiler ready', `${between(download, 'Scarico', 'Compilo').toFixed(0)} ms`],
    ['first compile', `${between(download, 'Compilo', 'Compilato').toFixed(0)} ms`],
    ['ready from the cache, in a fresh page', `${between(cached, 'Preparo', 'Compilo').toFixed(0)} ms`],
    ['first compile in that page', `${between(cached, 'Compilo', 'Compilato').toFixed(0)} ms`],
    ['later compiles (median of 5)', `${later.sort((a, b) => a - b)[2].toFixed(0)} ms`],
    ['slowest answer to a click while fetching and compiling', `${Math.max(...delays).toFixed(0)} ms (${delays.length} clicks)`],
    ['peak memory of the page\'s process', `${renderer('VmHWM').toFixed(0)} MB`],
    ['of which the compiler\'s worker, at most', `${compilerPeak.toFixed(0)} MB`],
    ['checking a right stockorder, every case', `${stockorder.toFixed(0)} ms`],
    ['checking a right hiddenpick, its games', `${hiddenpick.toFixed(0)} ms`],
    ['slowest answer to a click while checking', `${Math.max(stockorderClick, hiddenpickClick).toFixed(0)} ms`],
    ['what C++ adds, sent (brotli)', `${(cxxSent / 1e6).toFixed(2)} MB`],
    ['first C++ compile, what C++ adds fetched, no precompiled header', `${cxxCompiles[0].toFixed(0)} ms`],
    ['second C++ compile, the precompiled header built first', `${cxxCompiles[1].toFixed(0)} ms`],
    ['later C++ compiles with the precompiled header (median of 3)', `${cxxCompiles.slice(2).sort((a, b) => a - b)[1].toFixed(0)} ms`],
    ['first C++ compile in a fresh page, the header kept', `${between(keptSaid, 'Compilo', 'Compilato').toFixed(0)} ms`],
  ];
  for (const [what, figure] of rows) console.log(`${what.padEnd(66)} ${figure}`);
} finally {
  await browser.close();
  await site.close();
  rmSync(profile, { recursive: true });
}
