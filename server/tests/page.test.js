// The page served by quaderno-sito, in headless Chromium, used as a student
// uses it: an exercise's dialogue, the editor, a compile with the compiler
// downloaded through it, and "Prova con i dialoghi". Every test fails on any
// error in the page's console, a file that cannot be loaded included.
// Exits with 77 (skipped) when Chromium or playwright-core is missing:
// node server/tests/page.test.js
import { after, afterEach, before, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { browser as helpers, start } from './sito.js';

const { enter, finished, launch, missingTools, openPage, shown } = helpers;
const missing = await missingTools();
if (missing) {
  console.log(`the browser tests are not run: ${missing}`);
  process.exit(77);
}
const studentSource = process.env.QUADERNO_STOCKORDER_C;

let sito;
let chromium;
let page;
let errors;
let codings;  // the Content-Encoding of each file fetched, by its path

before(async () => {
  sito = await start();
  chromium = await launch();
});
after(async () => {
  await chromium?.close();
  assert.equal(await sito?.stop(), 0, 'quaderno-sito did not end cleanly on Ctrl+C');
});
beforeEach(async () => {
  errors = [];
  codings = new Map();
  page = await openPage(chromium, {}, (error) => errors.push(error));
  page.on('response', async (response) => {
    codings.set(new URL(response.url()).pathname, (await response.allHeaders())['content-encoding']);
  });
  await page.goto(sito.url);
});
afterEach(async () => {
  await page.context().close();
  assert.deepEqual(errors, [], 'the page logged errors');
});

test('an exercise runs in its window: boxkind says CUBO for 2 2 2', async () => {
  await page.getByRole('button', { name: /^boxkind / }).click();
  const box = page.locator('section.window[aria-label="boxkind"]');
  const ask = 'introduci 3 misure A,B e C di un parallelepipedo potenziale \n';
  await shown(box, ask);
  await enter(page, '2 2 2');
  assert.equal(await finished(box), `${ask}2 2 2\nil parallelepipedo potenziale è un: CUBO`);
});

test('the editor compiles a student\'s stockorder, the compiler downloaded compressed, and its check passes', async () => {
  page.setDefaultTimeout(120000);
  await page.getByRole('button', { name: 'Scrivi in C la tua versione di stockorder' }).click();
  const editor = page.locator('section.editor', { has: page.locator('h3', { hasText: 'stockorder.c,' }) });
  await editor.locator('.cm-content').click();
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Delete');
  await page.keyboard.insertText(readFileSync(studentSource, 'utf8'));

  const status = editor.locator('.status');
  await editor.getByRole('button', { name: 'Compila ed esegui' }).click();
  await status.filter({ hasText: /^Per compilare/ }).waitFor();
  await editor.getByRole('button', { name: 'Scarica il compilatore' }).click();
  await status.filter({ hasText: /^Compilato/ }).waitFor();
  const program = page.locator('section.window[aria-label="la tua versione di stockorder"]');
  await shown(program, 'Inserire la qantità di pezzi presenti in magazzino \n');
  const compiler = [...codings].filter(([path]) => /^\/compiler\/.*\.(wasm|tar)$/.test(path));
  assert.ok(compiler.length > 0, 'no compiler file fetched');
  assert.deepEqual(compiler.filter(([, coding]) => coding !== 'br'), [], 'compiler files sent uncompressed');

  await editor.getByRole('button', { name: 'Prova con i dialoghi' }).click();
  await status.filter({ hasText: /^Prova finita/ }).waitFor();
  const report = editor.locator('.report');
  assert.equal(await report.locator('li.failed').count(), 0);
  assert.match(await report.locator('.tally').textContent(), /^tutti i 10 casi superati/);
});
