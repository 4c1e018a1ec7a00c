// «Correggi la classe» in the page, as a teacher uses it: Moodle's download
// of an assignment, zipped, and a folder of a class, each chosen by the
// keyboard through the page's own buttons and checked in headless Chromium,
// beside quaderno-check --classe on the same class; a damaged archive and
// a class stopped halfway. Exits with 77 (skipped) when Chromium,
// playwright-core or axe-core is missing: node web/tests/class.test.js
import { after, afterEach, before, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { artefactsDir, axe, launchProfile, missingTools, serve } from './browser.js';

const missing = await missingTools({ axe: true });
if (missing) {
  console.log(`the browser tests are not run: ${missing}`);
  process.exit(77);
}
const here = fileURLToPath(new URL('.', import.meta.url));
const commandLine = process.env.QUADERNO_CHECK || resolve(here, '../../build/check/quaderno-check');
const checkFixtures = resolve(here, '../../check/tests/fixtures');
const { BlobWriter, TextReader, Uint8ArrayReader, ZipWriter } = await import('@zip.js/zip.js');

const laptop = { width: 1280, height: 800 };
const phone = { width: 360, height: 740 };

let site;
let profile;
let teacher;  // the teacher's browser, the compiler kept across tests
let page;
let errors;
let folder;   // the classes made for the tests

before(async () => {
  site = await serve();
  profile = mkdtempSync(join(tmpdir(), 'quaderno-class-'));
  folder = mkdtempSync(join(tmpdir(), 'quaderno-classes-'));
  teacher = await launchProfile(profile);
  mkdirSync(artefactsDir, { recursive: true });
});
after(async () => {
  await teacher?.close();
  await site?.close();
  for (const made of [profile, folder]) if (made) rmSync(made, { recursive: true });
});

beforeEach(async () => {
  errors = [];
  page = await teacher.newPage();
  page.setDefaultTimeout(30000);
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  page.on('pageerror', (error) => errors.push(error.message));
});
afterEach(async () => {
  await page.close();
  assert.deepEqual(errors, [], 'the page logged errors');
});

const fixture = (path) => readFileSync(join(checkFixtures, path));
// A student's program of check/tests/fixtures/copies, without the pause at
// its end: the page answers one as a Windows console does, and says so.
const copy = (student) => fixture(`copies/stockorder/${student}.c`).toString().replace(/^.*system\("pause"\);\n/m, '');
const doesNotCompile = 'int main(void) { return 0 }\n';
const loops = '#include <stdio.h>\nint main(void)\n{\n    for (;;) {}\n}\n';

// A zip of `members` ([name, text or bytes]), its names in CP437 without
// the UTF-8 flag, as old zip tools write them. A member named in `spoilt`
// is stored as it is and one byte of it changed afterwards, as a download
// broken halfway leaves it.
async function zipOf(file, members, spoilt = '') {
  const cp437 = (text) => Uint8Array.from(text, (c) => (c === 'ò' ? 0x95 : c.charCodeAt(0)));
  const zip = new ZipWriter(new BlobWriter(), { useWebWorkers: false, useUnicodeFileNames: false, encodeText: cp437 });
  for (const [name, text] of members) {
    await zip.add(name, typeof text === 'string' ? new TextReader(text) : new Uint8ArrayReader(text),
      name === spoilt ? { level: 0 } : {});
  }
  const bytes = Buffer.from(await (await zip.close()).arrayBuffer());
  const spoiltText = members.find(([name]) => name === spoilt)?.[1];
  if (spoiltText) bytes[bytes.indexOf(spoiltText) + 3] ^= 0x20;
  const path = join(folder, file);
  writeFileSync(path, bytes);
  return path;
}

// Moodle's "Scarica tutte le consegne" of a stockorder assignment, folders
// off: Matteo's program and Nicola's copy of it, two written apart (one
// named in CP437), one that does not compile, one spoilt in the archive,
// and a report that is no source.
const moodleZip = () => zipOf('consegne.zip', [
  ['Matteo_101_assignsubmission_file_matteo.c', copy('matteo')],
  ['Nicola_102_assignsubmission_file_nicola.c', copy('nicola')],
  ['Sara_103_assignsubmission_file_magazzino.c', copy('sara')],
  ['Niccolò Dell\'Acqua_7_assignsubmission_file_stockorder.c', fixture('stockorder.c')],
  ['Bruno Verdi_8_assignsubmission_file_stockorder.c', doesNotCompile],
  ['Carla Neri_9_assignsubmission_file_relazione.docx', 'PK'],
  ['Elena Bassi_10_assignsubmission_file_stockorder.c', loops],
], 'Elena Bassi_10_assignsubmission_file_stockorder.c');

// A teacher's folder of a class that did two exercises: a student's folder
// each, the files named after the exercises, C++ too.
function classFolder() {
  const files = {
    'anna/boxkind.c': fixture('boxkind.c'), 'anna/stockorder.cpp': readFileSync(join(here, 'fixtures/stockorder.cpp')),
    'bruno/boxkind.c': doesNotCompile, 'bruno/stockorder.c': copy('sara'),
  };
  const root = join(folder, '3B');
  for (const [path, text] of Object.entries(files)) {
    mkdirSync(join(root, path, '..'), { recursive: true });
    writeFileSync(join(root, path), text);
  }
  return root;
}

// Opens the class's part from the header's link, with a browser that has
// no File System Access picker (as Firefox), so that a folder comes
// through the page's own file input.
async function openClass(viewport = laptop) {
  await page.setViewportSize(viewport);
  await page.addInitScript(() => { delete window.showDirectoryPicker; });
  await page.goto(`${site.url}index.html`);
  await page.getByRole('link', { name: 'Correggi la classe' }).click();
  await page.getByRole('heading', { name: 'Correggi la classe' }).waitFor();
}

// Chooses `path` through the button `button`, by the keyboard.
async function choose(button, path) {
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: button }).focus();
  await page.keyboard.press('Enter');
  await (await chooser).setFiles(path);
}

// Checks the class chosen, for `exercise` (empty: every one); returns the
// texts the progress showed.
async function checkClass(exercise = '') {
  await page.getByLabel('Esercizio').selectOption(exercise);
  await page.evaluate(() => {
    const text = document.querySelector('.progress-text');
    window.progressShown = [];
    new MutationObserver(() => window.progressShown.push(text.textContent))
      .observe(text, { childList: true, characterData: true, subtree: true });
  });
  await page.getByRole('button', { name: 'Correggi la classe' }).click();
  await page.locator('.class-status', { hasText: /^Correzione finita/ }).waitFor({ timeout: 240000 });
  return page.evaluate(() => window.progressShown);
}

async function downloaded(link) {
  const download = page.waitForEvent('download');
  await page.getByRole('link', { name: link }).click();
  return readFileSync(await (await download).path());
}

// What the command line writes for the class, run beside it as a teacher
// runs it (quaderno-check --classe 3B): { csv, html }.
function onTheCommandLine(path, exercise) {
  const csv = join(folder, 'riga.csv');
  const html = join(folder, 'riga.html');
  try {
    execFileSync(commandLine, ['--classe', basename(path), ...(exercise ? [exercise] : []), '--csv', csv, '--html', html],
      { cwd: dirname(path), env: { ...process.env, NO_COLOR: '1' }, stdio: 'pipe' });
  } catch (error) {
    if (error.status !== 1) throw new Error(`quaderno-check ended with ${error.status}: ${error.stderr}`);
  }
  return { csv: readFileSync(csv), html: readFileSync(html, 'utf8') };
}

// The CSV and the page downloaded are the command line's bytes, but for
// the compilers' messages, the page's and the command line's own.
async function sameAsTheCommandLine(path, exercise) {
  const withoutCompilers = (html) => html.replace(/(: non compila<\/h3>\n<pre>)[^<]*(<\/pre>)/g, '$1…$2');
  const csv = await downloaded('Scarica CSV');
  const html = (await downloaded('Scarica pagina')).toString('utf8');
  const cli = onTheCommandLine(path, exercise);
  assert.equal(csv.toString('utf8'), cli.csv.toString('utf8'));
  assert.ok(csv.equals(cli.csv), 'the CSV differs in its bytes');
  assert.equal(withoutCompilers(html), withoutCompilers(cli.html));
  assert.match(html, /non compila<\/h3>\n<pre>[^<]*error/, 'the page\'s compiler says why');
}

const cells = (row) => page.locator('.class-report table.classe tbody tr').filter({ hasText: row }).locator('td').allTextContents();

async function noSidewaysScroll() {
  const sideways = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
  assert.equal(sideways, 0, 'the page scrolls sideways');
}

test('Moodle\'s zip of an assignment gives the command line\'s table, CSV and page, its pair to look at and its files skipped', async () => {
  const zip = await moodleZip();
  await openClass();
  const requests = [];
  page.on('request', (request) => requests.push(request));
  await choose('Scegli l\'archivio zip', zip);
  assert.equal(await page.locator('.chosen').textContent(), 'Scelto l\'archivio consegne.zip.');
  const progress = await checkClass('stockorder');
  const shown = progress.filter((text) => /^\d+ di 5 programmi — .+, stockorder$/.test(text));
  assert.equal(shown.length, 5, progress.join('\n'));
  assert.match(shown.at(-1), /^5 di 5 programmi — /);
  assert.equal(await page.locator('progress').getAttribute('max'), '5');

  assert.deepEqual(await cells('Niccolò Dell\'Acqua'), ['✓ tutti superati']);
  assert.deepEqual(await cells('Bruno Verdi'), ['non compila']);
  const report = page.locator('.class-report');
  const pair = report.locator('section.coppia');
  assert.equal(await pair.count(), 1);
  assert.equal(await pair.locator('h3').textContent(), 'Matteo e Nicola (stockorder)');
  const skipped = await report.locator('li').allTextContents();
  assert.ok(skipped.includes('Carla Neri: relazione.docx: non è un sorgente C o C++'), skipped.join('\n'));
  assert.ok(skipped.includes('Elena Bassi: stockorder.c: nell\'archivio è danneggiato: saltato'), skipped.join('\n'));
  await sameAsTheCommandLine(zip, 'stockorder');
  await report.getByRole('heading', { name: /da guardare/ }).scrollIntoViewIfNeeded();
  await page.screenshot({ path: join(artefactsDir, 'class-pair-laptop.png') });

  await page.setViewportSize(phone);
  await report.getByRole('heading', { name: /da guardare/ }).scrollIntoViewIfNeeded();
  await page.screenshot({ path: join(artefactsDir, 'class-pair-phone.png') });
  await noSidewaysScroll();

  // Nothing left the machine: after the page's load, only the site's own
  // files were asked for, and nothing was sent.
  const sent = requests.filter((r) => !r.url().startsWith(site.url) && !r.url().startsWith('blob:') || r.method() !== 'GET' || r.postData());
  assert.deepEqual(sent.map((r) => `${r.method()} ${r.url()}`), []);
});

test('a teacher\'s folder of two exercises, C++ too, with a report opened from the table', async () => {
  const root = classFolder();
  await openClass();
  await choose('Scegli la cartella', root);
  assert.equal(await page.locator('.chosen').textContent(), 'Scelta la cartella 3B (4 file).');
  const progress = await checkClass();
  assert.ok(progress.some((text) => /^[1-4] di 4 programmi — (anna|bruno), (boxkind|stockorder)$/.test(text)), progress.join('\n'));
  assert.deepEqual(await page.locator('.class-report table.classe thead th').allTextContents(), ['studente', 'boxkind', 'stockorder']);
  assert.deepEqual(await cells('anna'), ['✓ tutti superati', '✓ tutti superati']);
  assert.deepEqual(await cells('bruno'), ['non compila', '✓ tutti superati']);
  await sameAsTheCommandLine(root, '');

  // A cell leads to the student's report of that exercise, opened.
  await page.locator('.class-report table.classe tbody tr').filter({ hasText: 'bruno' }).getByRole('link', { name: 'non compila' }).click();
  const program = page.locator('#studente-2-boxkind');
  await program.waitFor();
  assert.ok(await program.isVisible());
  assert.match(await program.locator('pre').textContent(), /bruno\/boxkind\.c:1:\d+: error: expected ';'/);
  assert.equal(await page.evaluate(() => location.hash), '#classe');
  await page.screenshot({ path: join(artefactsDir, 'class-report-laptop.png') });
  assert.deepEqual((await axe(page)).violations, []);

  await page.setViewportSize(phone);
  await page.locator('.class-report table.classe').scrollIntoViewIfNeeded();
  await page.screenshot({ path: join(artefactsDir, 'class-report-phone.png') });
  assert.deepEqual((await axe(page)).violations, []);
  await noSidewaysScroll();
});

test('«Ferma» stops a class whose programs loop; an archive that is no zip is told', async () => {
  const root = join(folder, 'ciclo');
  for (const student of ['anna', 'bruno', 'carla']) {
    mkdirSync(join(root, student), { recursive: true });
    writeFileSync(join(root, student, 'stockorder.c'), loops);
  }
  await openClass(phone);
  await choose('Scegli la cartella', root);
  await page.getByRole('button', { name: 'Correggi la classe' }).click();
  await page.locator('.progress-text', { hasText: /di 3 programmi/ }).waitFor({ timeout: 120000 });
  await page.locator('.class-progress').scrollIntoViewIfNeeded();
  await page.screenshot({ path: join(artefactsDir, 'class-progress-phone.png') });
  assert.deepEqual((await axe(page)).violations, []);
  await page.getByRole('button', { name: 'Ferma' }).focus();
  await page.keyboard.press('Enter');
  assert.equal(await page.locator('.class-status').textContent(), 'Correzione fermata: nessun risultato.');
  assert.ok(await page.locator('.class-progress').isHidden());
  assert.ok(await page.getByRole('button', { name: 'Correggi la classe' }).isEnabled());
  assert.ok(await page.locator('.class-result').isHidden());

  const broken = join(folder, 'rotto.zip');
  writeFileSync(broken, 'PK\x03\x04 scaricato a metà');
  await choose('Scegli l\'archivio zip', broken);
  await page.getByRole('button', { name: 'Correggi la classe' }).click();
  await page.locator('.class-status', { hasText: 'rotto.zip non è un archivio zip che si possa leggere.' }).waitFor();
  assert.ok(await page.locator('.class-progress').isHidden());
  assert.ok(await page.getByRole('button', { name: 'Correggi la classe' }).isEnabled());
});
