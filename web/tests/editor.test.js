// A student's own version of an exercise, in headless Chromium as a student
// uses it: written or opened in the editor, compiled in the page, run in its
// window, offline too. One browser profile serves every test, as a
// student's browser does, so the compiler is fetched once. Exits with 77
// (skipped) when Chromium, playwright-core or axe-core is missing:
// node web/tests/editor.test.js
import { after, afterEach, before, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  artefactsDir, axe, enter, finished, launch, launchProfile, missingTools, openPage, serve, shown, siteDir,
} from './browser.js';
import * as editing from './editing.js';

const fixtures = fileURLToPath(new URL('fixtures/', import.meta.url));
const missing = await missingTools({ axe: true });
if (missing) {
  console.log(`the browser tests are not run: ${missing}`);
  process.exit(77);
}

let site;
let profile;
let student;  // the browser of the student, its profile kept across tests
let page;
let errors;

before(async () => {
  site = await serve();
  profile = mkdtempSync(join(tmpdir(), 'quaderno-student-'));
  student = await launchProfile(profile);
  mkdirSync(artefactsDir, { recursive: true });
});
after(async () => {
  await student?.close();
  await site?.close();
  if (profile) rmSync(profile, { recursive: true });
});

// Watches `tab` for errors in its console, as openPage does.
function watch(tab) {
  tab.setDefaultTimeout(20000);
  tab.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  tab.on('pageerror', (error) => errors.push(error.message));
  return tab;
}

beforeEach(async () => {
  errors = [];
  page = watch(await student.newPage());
});
afterEach(async () => {
  await page.close();
  assert.deepEqual(errors, [], 'the page logged errors');
});

const editorOf = (name) => editing.editorOf(page, name);
const windowOf = (name) => editing.windowOf(page, name);
const openEditor = (name) => editing.openEditor(page, name);
const { act, check, compile, write } = editing;

const axeViolations = async () => (await axe(page)).violations;

const asks = ['Inserire la qantità di pezzi presenti in magazzino \n', 'Inserire la quantità di pezzi richisti \n'];
const fulfilled = 'L\'ordine è stato evaso con successo! \nNel magazzino sono rimasti 6 pezzi \nTutti gli ordini sono stati evasi.';

test('a right stockorder opened from a .c file compiles after the download is announced, and runs in its window with typed input', async (context) => {
  const fetched = [];
  page.on('request', (request) => fetched.push(new URL(request.url()).pathname));
  await page.goto(site.url);
  assert.deepEqual(fetched.filter((path) => /codemirror|compiler|checker/.test(path)), [], 'the page fetched the editor');
  const editor = await openEditor('stockorder');
  assert.match(await editor.locator('.cm-content').textContent(), /#include <stdio\.h>.*int main\(void\)/);
  await editor.locator('input[type=file]').setInputFiles(join(fixtures, 'stockorder.c'));
  await page.waitForFunction(() => document.querySelector('.editor .cm-content').textContent.includes('qmerce'));

  await editor.getByRole('button', { name: 'Compila ed esegui' }).click();
  await editor.locator('.status', { hasText: /scarica una volta sola il compilatore C: circa 1\d,\d MB/ }).waitFor();
  assert.deepEqual(fetched.filter((path) => path.startsWith('/compiler/')), ['/compiler/compiler.json'],
    'the compiler was fetched before the student agreed');
  assert.deepEqual(await axeViolations(), [], 'axe-core, the download announced');
  const started = Date.now();
  await editor.getByRole('button', { name: 'Scarica il compilatore' }).click();
  assert.deepEqual(await axeViolations(), [], 'axe-core, while fetching and compiling');
  await editor.locator('.status', { hasText: /^Compilato/ }).waitFor({ timeout: 120000 });
  context.diagnostic(`first compile, download included: ${Date.now() - started} ms`);
  assert.match(await editor.locator('.status').textContent(), /^Compilato/);

  const pane = windowOf('stockorder');
  await shown(pane, asks[0]);
  assert.equal(await pane.locator('.title').textContent(), '/tua-versione/stockorder.wasm');
  await enter(page, '10');
  await shown(pane, asks[1]);
  await enter(page, '4');
  assert.equal(await finished(pane), `${asks[0]}10\n${asks[1]}4\n${fulfilled}`);
  assert.equal(await pane.locator('.title').textContent(), '(Inactive /tua-versione/stockorder.wasm)');
  const later = await compile(editor);
  context.diagnostic(`a later compile: ${later} ms`);
  assert.deepEqual(await axeViolations(), [], 'axe-core, a program run');

  // With no editor open, the compiler's worker and its memory are let go.
  const compilerWorker = page.workers().find((worker) => worker.url().endsWith('/compiler/compiler-worker.js'));
  assert.ok(compilerWorker, 'no compiler worker');
  const ended = new Promise((done) => { compilerWorker.on('close', () => done(true)); });
  await editor.getByRole('button', { name: 'Chiudi l\'editor di stockorder' }).click();
  const late = new Promise((done) => { setTimeout(() => done(false), 5000).unref(); });
  assert.equal(await Promise.race([ended, late]), true, 'the compiler\'s worker outlived the last editor');
});

test('a reload keeps the source, and a syntax error shows under the code at its line, in Italian too, and takes the cursor there', async () => {
  await page.goto(site.url);
  let editor = await openEditor('stockorder');
  await write(editor, '#include <stdio.h>\n\nint main(void)\n{\n    int x = 1\n    printf("%d\\n", x);\n}\n');
  await page.reload();
  editor = await openEditor('stockorder');
  assert.match(await editor.locator('.cm-content').textContent(), /int x = 1 {4}printf/);

  await compile(editor);
  assert.match(await editor.locator('.status').textContent(), /^Non compila: un errore, il primo alla riga 5\. Manca il punto e virgola/);
  const error = editor.locator('.diagnostics li.error');
  assert.equal(await error.count(), 1);
  assert.equal(await error.getByRole('button').textContent(), 'Riga 5, colonna 14: errore');
  assert.match(await error.locator('.clang').textContent(), /stockorder\.c:5:14: error: expected ';'/);
  assert.match(await error.locator('.italian').textContent(), /punto e virgola/);
  assert.equal(await windowOf('stockorder').count(), 0, 'a program that does not compile ran');
  assert.deepEqual(await axeViolations(), [], 'axe-core, with a diagnostic');
  await page.screenshot({ path: join(artefactsDir, 'editor-diagnostic-laptop.png') });

  await error.getByRole('button').focus();
  await page.keyboard.press('Enter');
  assert.equal(await editor.locator('.cm-lineNumbers .cm-activeLineGutter').textContent(), '5');
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains('cm-content')), true);
  // Escape then Tab leaves the editor, as Tab alone indents.
  await page.keyboard.press('Escape');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.closest('.cm-editor')), null, 'the keyboard stayed in the editor');
});

test('Ferma ends a program that writes without end, at once, and the page answers clicks meanwhile', async () => {
  await page.goto(site.url);
  const editor = await openEditor('evenodd');
  await write(editor, '#include <stdio.h>\n\nint main(void)\n{\n    for (unsigned n = 0;; ++n) printf("%u\\n", n);\n}\n');
  await compile(editor);
  const pane = windowOf('evenodd');
  await page.waitForFunction((element) => element.textContent.length > 1000, await pane.locator('.text').elementHandle());
  const answered = await page.evaluate(() => new Promise((done) => {
    const clicked = performance.now();
    setTimeout(() => done(performance.now() - clicked));
  }));
  assert.ok(answered < 100, `the page answered after ${answered} ms`);
  const stopped = Date.now();
  await pane.getByRole('button', { name: 'Ferma la tua versione di evenodd' }).click();
  await pane.locator('.hint', { hasText: 'Programma fermato.' }).waitFor();
  assert.ok(Date.now() - stopped < 1000, 'the program went on');
  assert.equal(await pane.locator('.title').textContent(), '(Inactive /tua-versione/evenodd.wasm)');
});

test('what stops a program is said in Italian in its window', async () => {
  await page.goto(site.url);
  const editor = await openEditor('upcheck');
  for (const [body, cause] of [
    ['volatile int *far = (int *)4000000000u;\n    return *far;', 'accesso fuori dalla memoria'],
    ['return deeper(100000000);', 'troppe chiamate annidate, forse una ricorsione che non finisce'],
  ]) {
    await write(editor, `int deeper(int n)\n{\n    return n == 0 ? 0 : 1 + deeper(n - 1) * 2;\n}\n\nint main(void)\n{\n    ${body}\n}\n`);
    await compile(editor);
    const hint = windowOf('upcheck').locator('.hint');
    await hint.waitFor();
    assert.equal(await hint.textContent(), `Il programma si è fermato per un errore: ${cause}. Premi un tasto per chiudere la finestra.`);
  }
});

// Plays a guessing game in its window: halves the range at each answer.
async function guess(pane) {
  const screen = await pane.locator('.text').elementHandle();
  let [low, high] = [1, 100];
  for (let tries = 1; tries <= 7; ++tries) {
    const tried = Math.floor((low + high) / 2);
    await shown(pane, 'Il tuo numero: ');
    await enter(page, String(tried));
    // The answer, and the next prompt unless it is the last.
    await page.waitForFunction(([element, count]) => element.textContent.split('Il tuo numero: ').length > count + 1
      || element.textContent.endsWith('tentativi!\n'), [screen, tries]);
    const answer = (await screen.textContent()).split('\n').at(-2);
    if (answer === `Indovinato in ${tries} tentativi!`) return;
    if (answer === 'troppo alto') high = tried - 1;
    else low = tried + 1;
  }
  throw new Error('seven tries did not find the number');
}

test('a guessing game seeded by the clock is played to the end, its prompts on screen before each read', async () => {
  await page.goto(site.url);
  const editor = await openEditor('hiddenpick');
  await write(editor, readFileSync(join(fixtures, 'guess.c'), 'utf8'));
  await compile(editor);
  const pane = windowOf('hiddenpick');
  await guess(pane);
  await pane.locator('.hint', { hasText: 'Esercizio finito.' }).waitFor();
});

test('after one visit, offline, the page still compiles and runs a program', async (context) => {
  await page.goto(site.url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.context().setOffline(true);
  try {
    await page.reload();
    const editor = await openEditor('stockorder');
    await write(editor, readFileSync(join(fixtures, 'stockorder.c'), 'utf8'));
    const time = await compile(editor);
    context.diagnostic(`compile from the cache, offline, in a fresh page: ${time} ms`);
    const pane = windowOf('stockorder');
    await shown(pane, asks[0]);
    await enter(page, '10 4');
    assert.equal(await finished(pane), `${asks[0]}10 4\n${asks[1]}${fulfilled}`);
  } finally {
    await page.context().setOffline(false);
  }
});

test('without promise integration a program waits in its reads through asyncify', async () => {
  await page.addInitScript(() => { delete WebAssembly.Suspending; });
  await page.goto(site.url);
  assert.equal(await page.evaluate(() => 'Suspending' in WebAssembly), false);
  const editor = await openEditor('stockorder');
  await write(editor, readFileSync(join(fixtures, 'stockorder.c'), 'utf8'));
  await compile(editor);
  const pane = windowOf('stockorder');
  await shown(pane, asks[0]);
  await enter(page, '10');
  await shown(pane, asks[1]);
  await enter(page, '11');
  assert.match(await finished(pane), /C'è 1 ordine non evaso per un totale di 11 pezzi$/);
});

test('on a phone the editor takes the screen, with its diagnostic and its report under the code', async () => {
  const browser = await launch();
  try {
    const phone = await openPage(browser, { viewport: { width: 360, height: 740 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
      (error) => errors.push(error));
    page = phone;
    await page.goto(site.url);
    const editor = await openEditor('boxkind');
    await write(editor, '#include <stdio.h>\n\nvoid main(void)\n{\n    printf("%d\\n", lati);\n}\n');
    await compile(editor);
    await editor.locator('.diagnostics li.error .italian', { hasText: '«lati» non è dichiarato' }).waitFor();
    await editor.locator('.diagnostics').scrollIntoViewIfNeeded();
    await page.screenshot({ path: join(artefactsDir, 'editor-diagnostic-phone.png') });
    const box = await editor.boundingBox();
    assert.ok(box.width >= 350, `the editor is ${box.width} pixels wide`);

    await write(editor, '#include <stdio.h>\n\nint main(void)\n{\n    printf("introduci 3 misure A,B e C di un parallelepipedo potenziale\\n");\n}\n');
    await check(editor);
    await editor.locator('.report details[open]').scrollIntoViewIfNeeded();
    await page.screenshot({ path: join(artefactsDir, 'report-failing-phone.png') });
  } finally {
    await browser.close();
    page = watch(await student.newPage());
  }
});

test('a new build of the site keeps the compiler fetched by the old one, unless the compiler has changed', async () => {
  // A copy of the site whose compiler is the built one's, as a host updated
  // with a new build of the page.
  const copy = mkdtempSync(join(tmpdir(), 'quaderno-site-'));
  cpSync(siteDir, copy, { recursive: true, filter: (path) => path !== join(siteDir, 'compiler') });
  symlinkSync(join(siteDir, 'compiler'), join(copy, 'compiler'));
  const built = await serve(copy);
  const edit = (file, from, to) => writeFileSync(join(copy, file), readFileSync(join(copy, file), 'utf8').replace(from, to));
  const compilerCaches = () => page.evaluate(async () => (await caches.keys()).filter((name) => name.includes('compiler')));
  const fetched = () => built.sent.bytes;
  try {
    await page.goto(built.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await compile(await openEditor('flatprice'));
    const [kept] = await compilerCaches();
    assert.ok(kept, 'the compiler was not kept');
    const site = (await page.evaluate(() => caches.keys())).find((name) => !name.includes('compiler'));

    edit('index.html', '<h1>Quaderno</h1>', '<h1>Quaderno nuovo</h1>');
    edit('service-worker.js', `'${site}'`, `'${site}0'`);
    await page.reload();
    await page.locator('h1', { hasText: 'Quaderno nuovo' }).waitFor();
    assert.deepEqual(await compilerCaches(), [kept]);
    const before = fetched();
    await page.reload();
    await compile(await openEditor('flatprice'));
    assert.ok(fetched() - before < 1e6, `the compiler was fetched again: ${fetched() - before} bytes`);

    edit('service-worker.js', `'${kept}'`, `'${kept}0'`);
    await page.reload();
    // The new worker, which names another compiler, drops the old one's,
    // and the page reloads itself to match it.
    await page.waitForEvent('load');
    assert.deepEqual(await compilerCaches(), []);
  } finally {
    await built.close();
    rmSync(copy, { recursive: true });
  }
});

// Checks the program in the editor with the exercise's dialogues; returns
// the milliseconds from the click to the report.

const stockorderWith = (from, to) => readFileSync(join(fixtures, 'stockorder.c'), 'utf8').replace(from, to);

test('Prova con i dialoghi: a right stockorder passes every case, as quaderno-check says', async (context) => {
  await page.goto(site.url);
  const editor = await openEditor('stockorder');
  await write(editor, readFileSync(join(fixtures, 'stockorder.c'), 'utf8'));
  await compile(editor);
  const time = await check(editor);
  context.diagnostic(`checked, compile included: ${time} ms`);
  const report = editor.locator('.report');
  assert.equal(await report.locator('.heading').textContent(), 'quaderno-check: esercizio stockorder, programma stockorder.c');
  assert.equal(await report.locator('li.failed').count(), 0);
  assert.equal(await report.locator('li.passed').count(), 10);
  assert.match(await report.locator('.tally').textContent(), /^tutti i 10 casi superati/);
  assert.equal(await report.locator('.allowed').textContent(), 'accettate: lettere accentate in UTF-8');
});

test('a missing blank fails every case with its verdict, the first open with the lines expected and received, the others named under it', async () => {
  await page.goto(site.url);
  const editor = await openEditor('stockorder');
  await write(editor, stockorderWith('magazzino \\n");\n    scanf', 'magazzino\\n");\n    scanf'));
  await check(editor);
  // The cases with the same fault are grouped under the first.
  const report = editor.locator('.report');
  assert.equal(await report.locator('li.failed').count(), 1);
  const opened = report.locator('details[open]');
  assert.equal(await opened.count(), 1);
  assert.match(await opened.locator('summary').textContent(), /^✗ richiesta_minore_della_scorta \(non superato\)$/);
  const lines = await opened.locator('.lines').textContent();
  assert.match(lines, /atteso {3}1 │ Inserire la qantità di pezzi presenti in magazzino·↵\n {2}ricevuto 1 │ Inserire la qantità di pezzi presenti in magazzino↵/);
  assert.match(lines, /⇒ manca uno spazio alla fine della riga 1/);
  assert.match(lines, /stesso errore anche in: richiesta_uguale_alla_scorta, /);
  assert.match(await editor.locator('.status').textContent(), /^Prova finita: nessun caso superato su 10/);
  assert.deepEqual(await axeViolations(), [], 'axe-core, with a report');
  await editor.locator('.report').scrollIntoViewIfNeeded();
  await page.screenshot({ path: join(artefactsDir, 'report-failing-laptop.png') });
});

test('a program that loops is ended by the check\'s time limit, and said to loop', async () => {
  await page.goto(site.url);
  const editor = await openEditor('stockorder');
  // It loops only when it refuses the order: three cases of ten.
  await write(editor, stockorderWith('} else {\n', '} else {\n        for (volatile int spin = 0;; ++spin) {}\n'));
  await check(editor);
  const report = editor.locator('.report');
  assert.match(await report.locator('.tally').textContent(), /^7 casi su 10 superati/);
  const lines = await report.locator('details[open] .lines').textContent();
  assert.match(lines, /⇒ il programma non è terminato entro 2 secondi: forse un ciclo infinito/);
  assert.match(lines, /stesso errore anche in: (\w+, )\w+$/m);
});

test('hiddenpick seeded by the clock is played by the checker to the end', async () => {
  await page.goto(site.url);
  const editor = await openEditor('hiddenpick');
  await write(editor, readFileSync(join(fixtures, 'hiddenpick.c'), 'utf8'));
  await check(editor);
  const report = editor.locator('.report');
  assert.equal(await report.locator('li.failed').count(), 0, await report.textContent());
  assert.ok(await report.locator('li.passed').count() > 0);
});

// twinscan as a student writes it for a Windows console, here without the
// system's pause command: it computes for a moment before its first words,
// and waits for Enter at the end after the pause's text.
const slowPausingTwinscan = `#include <stdio.h>

int main(void)
{
    float a = 0, b = 0, c = 0, d = 0;
    for (volatile long i = 0; i < 10000000; ++i) {
    }
    printf("Introduci 4 numeri \\n");
    scanf("%f %f %f %f", &a, &b, &c, &d);
    if (a == b || a == c || a == d || b == c || b == d || c == d)
        printf("CI SONO almeno 2 numeri uguali tra loro");
    else
        printf("NON CI SONO numeri uguali tra loro");
    printf("Premere un tasto per continuare . . . ");
    getchar();
    getchar();
    return 0;
}
`;

test('Prova con i dialoghi twenty times in a row on a program that starts slowly and pauses: each check ends with every case passed, never a trap', async () => {
  await page.goto(site.url);
  const editor = await openEditor('twinscan');
  await write(editor, slowPausingTwinscan);
  const report = editor.locator('.report');
  for (let time = 1; time <= 20; ++time) {
    // A check that throws (a trap) ends with the editor's word for a
    // compiler that failed.
    await act(editor, 'Prova con i dialoghi', /Prova finita|Non compila|Il compilatore non si è potuto/);
    const status = await editor.locator('.status').textContent();
    assert.match(status, /^Prova finita: tutti i 15 casi superati/, `check ${time}: ${status}\n${await report.textContent()}`);
    assert.equal(await report.locator('li.passed').count(), 15, `check ${time}`);
    assert.equal(await report.locator('.allowed').textContent(),
      'accettate: pausa alla fine («Premere un tasto per continuare . . .·»)', `check ${time}`);
  }
});
