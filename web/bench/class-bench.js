#!/usr/bin/env node
// «Correggi la classe» on a whole class in headless Chromium (after cmake
// --workflow --preset web): node web/bench/class-bench.js [students]
// A folder of 25 students (or as many as given), each with the right
// program of all eleven exercises (check/tests/fixtures/class), chosen
// through the page's folder input in a fresh profile; the time from the
// click on «Correggi la classe» to «Correzione finita» (the compiler's
// download included, and apart), and meanwhile the longest a click waits
// for its handler (a click every 100 ms), how many waited over 100 ms and
// the 99th percentile, and the longest gap between two animation frames.
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchProfile, missingTools, serve } from '../tests/browser.js';

const missing = await missingTools();
if (missing) {
  console.error(missing);
  process.exit(77);
}
const students = Number(process.argv[2] ?? 25);
const fixtures = fileURLToPath(new URL('../../check/tests/fixtures/', import.meta.url));

// longside's fixture holds the faults that need a POSIX system, which the
// page has not: its right program as a student writes it.
const longside = `#include <stdio.h>
#include <math.h>

int main()
{
    float a, b;
    printf("introduci la misura del primo cateto del triangolo rettangolo \\n");
    scanf("%f", &a);
    printf("introduci la misura del secondo cateto del triangolo rettangolo \\n");
    scanf("%f", &b);
    printf("l'ipotenusa del triangolo rettangolo e' %f", sqrt((double)a * a + (double)b * b));
    return 0;
}
`;

// A right program of each exercise, a fixture that includes another
// (#include "../boxkind.c") with that one's text in its place.
function rightPrograms() {
  const programs = { 'longside.c': longside };
  for (const file of readdirSync(join(fixtures, 'class')).filter((name) => !(name in programs))) {
    const text = readFileSync(join(fixtures, 'class', file), 'utf8');
    programs[file] = text.replace(/^#include "\.\.\/(\w+\.c)"$/m, (_, included) => readFileSync(join(fixtures, included), 'utf8'));
  }
  return programs;
}

function classFolder(root) {
  const programs = rightPrograms();
  const folder = join(root, '3B');
  for (let i = 1; i <= students; ++i) {
    const student = join(folder, `Studente ${String(i).padStart(2, '0')}`);
    mkdirSync(student, { recursive: true });
    for (const [file, text] of Object.entries(programs)) writeFileSync(join(student, file), text);
  }
  return { folder, programs: students * Object.keys(programs).length };
}

const sleep = (ms) => new Promise((done) => { setTimeout(done, ms); });
const seconds = (ms) => `${(ms / 1000).toFixed(1)} s`;

const site = await serve();
const root = mkdtempSync(join(tmpdir(), 'quaderno-class-bench-'));
const browser = await launchProfile(join(root, 'profile'));
try {
  const { folder, programs } = classFolder(root);
  const page = await browser.newPage();
  page.setDefaultTimeout(600000);
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.addInitScript(() => { delete window.showDirectoryPicker; });
  await page.goto(`${site.url}index.html#classe`);
  await page.getByRole('heading', { name: 'Correggi la classe' }).waitFor();
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'Scegli la cartella' }).click();
  await (await chooser).setFiles(folder);

  // The progress's texts, with when each showed; clicks' waits; frames' gaps.
  await page.evaluate(() => {
    const text = document.querySelector('.progress-text');
    window.bench = { said: [], delays: [], gap: 0 };
    new MutationObserver(() => window.bench.said.push([text.textContent, performance.now()]))
      .observe(text, { childList: true, characterData: true, subtree: true });
    document.addEventListener('click', (event) => window.bench.delays.push(performance.now() - event.timeStamp));
    let last = performance.now();
    const frame = (now) => {
      window.bench.gap = Math.max(window.bench.gap, now - last);
      last = now;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
  const start = await page.evaluate(() => performance.now());
  await page.getByRole('button', { name: 'Correggi la classe' }).click();
  const status = page.locator('.class-status');
  while (!(await status.textContent())) {
    await page.mouse.click(5, 780);
    await sleep(100);
  }
  const end = await page.evaluate(() => performance.now());
  const { said, delays, gap } = await page.evaluate(() => window.bench);
  const checking = said.find(([text]) => / di \d+ programmi$/.test(text))?.[1] ?? start;
  const rows = [
    ['programs', programs],
    ['status at the end', await status.textContent()],
    ['from the click to the end', seconds(end - start)],
    ['of which the compiler\'s download and start', seconds(checking - start)],
    ['longest wait of a click for its handler', `${Math.round(Math.max(...delays))} ms (${delays.length} clicks)`],
    ['clicks that waited over 100 ms', delays.filter((delay) => delay > 100).length],
    ['a click\'s wait, 99th percentile', `${Math.round(delays.sort((a, b) => a - b)[Math.floor(delays.length * 0.99)])} ms`],
    ['longest gap between animation frames', `${Math.round(gap)} ms`],
  ];
  for (const [what, figure] of rows) console.log(`${what.padEnd(48)} ${figure}`);
} finally {
  await browser.close();
  await site.close();
  rmSync(root, { recursive: true });
}
