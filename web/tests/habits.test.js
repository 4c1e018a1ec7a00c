// A student's own program written as Italian classes write it, with Dev-C++
// and Code::Blocks: system("pause") at the end, conio.h's getch, a cleared
// screen, C++ with iostream; and what the page says when a program does not
// link or the compiler fails. In headless Chromium, through the editor, as
// a student uses it. Exits with 77 (skipped) when Chromium, playwright-core
// or axe-core is missing: node web/tests/habits.test.js
import { after, afterEach, before, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  artefactsDir, axe, enter, finished, launch, launchProfile, missingTools, openPage, serve, shown,
} from './browser.js';
import { act, check, compile, editorOf, openEditor, windowOf, write } from './editing.js';

const fixtures = fileURLToPath(new URL('fixtures/', import.meta.url));
const missing = await missingTools({ axe: true });
if (missing) {
  console.log(`the browser tests are not run: ${missing}`);
  process.exit(77);
}
// quaderno-check of the native build, beside the site's build.
const commandLine = process.env.QUADERNO_CHECK || resolve(fileURLToPath(import.meta.url), '../../../build/check/quaderno-check');

let site;
let profile;
let student;  // the browser of the student, its profile kept across tests
let page;
let errors;

before(async () => {
  site = await serve();
  profile = mkdtempSync(join(tmpdir(), 'quaderno-habits-'));
  student = await launchProfile(profile);
  mkdirSync(artefactsDir, { recursive: true });
});
after(async () => {
  await student?.close();
  await site?.close();
  if (profile) rmSync(profile, { recursive: true });
});

beforeEach(async () => {
  errors = [];
  page = await student.newPage();
  page.setDefaultTimeout(20000);
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  page.on('pageerror', (error) => errors.push(error.message));
});
afterEach(async () => {
  await page.close();
  assert.deepEqual(errors, [], 'the page logged errors');
});

const stockorder = readFileSync(join(fixtures, 'stockorder.c'), 'utf8');
const stockorderWith = (from, to) => stockorder.replace(from, to);
const asks = ['Inserire la qantità di pezzi presenti in magazzino \n', 'Inserire la quantità di pezzi richisti \n'];
const fulfilled = 'L\'ordine è stato evaso con successo! \nNel magazzino sono rimasti 6 pezzi \nTutti gli ordini sono stati evasi.';
const pause = 'Premere un tasto per continuare . . . ';
const tally = (editor) => editor.locator('.report .tally').textContent();

// The tally of quaderno-check on the command line for `source`, as `file`.
function commandLineTally(file, source) {
  const folder = mkdtempSync(join(tmpdir(), 'quaderno-habits-'));
  try {
    writeFileSync(join(folder, file), source);
    let output;
    try {
      output = execFileSync(commandLine, ['stockorder', join(folder, file)], { encoding: 'utf8', env: { ...process.env, NO_COLOR: '1' } });
    } catch (error) {
      output = error.stdout;
    }
    // The page has no --all to point to.
    const summary = /^(?:tutti i \d+ casi superati|\d+ casi su \d+ superati|nessun caso superato).*$/m.exec(output)?.[0];
    return summary?.replace(/ \(--all per provarli\)$/, '') ?? output;
  } finally {
    rmSync(folder, { recursive: true });
  }
}

test('a right stockorder ending with system("pause") waits for a key in its window, and passes the check as on the command line', async () => {
  const source = stockorderWith('    return 0;', '    system("pause");\n    return 0;').replace('<stdio.h>', '<stdio.h>\n#include <stdlib.h>');
  await page.goto(site.url);
  const editor = await openEditor(page, 'stockorder');
  await editor.getByLabel('Linguaggio').selectOption('c');
  await write(editor, source);
  await compile(editor);
  assert.match(await editor.locator('.status').textContent(), /^Compilato/);
  const pane = windowOf(page, 'stockorder');
  await shown(pane, asks[0]);
  await enter(page, '10');
  await shown(pane, asks[1]);
  await enter(page, '4');
  await shown(pane, `${fulfilled}${pause}`);
  assert.equal(await pane.locator('.hint').isHidden(), true, 'the program ended before the key');
  await page.keyboard.press('x');
  assert.equal(await finished(pane), `${asks[0]}10\n${asks[1]}4\n${fulfilled}${pause}\n`);

  await check(editor);
  const said = await tally(editor);
  assert.match(said, /^tutti i \d+ casi superati/);
  assert.match(await editor.locator('.report').textContent(), /accettate: .*pausa alla fine/);
  if (existsSync(commandLine)) assert.equal(said.split('\n')[0], commandLineTally('stockorder.c', source));
});

test('a right stockorder in C++ with iostream opened from a .cpp file compiles as C++, runs with cout before cin, and passes the check', async (context) => {
  await page.goto(site.url);
  const editor = await openEditor(page, 'stockorder');
  await editor.locator('input[type=file]').setInputFiles(join(fixtures, 'stockorder.cpp'));
  await page.waitForFunction(() => document.querySelector('.editor .cm-content').textContent.includes('cout'));
  assert.equal(await editor.locator('h3').textContent(), 'stockorder.cpp, la tua versione');
  assert.equal(await editor.getByLabel('Linguaggio').inputValue(), 'c++');
  assert.equal(await editor.getByRole('button', { name: 'Salva file .cpp' }).count(), 1);

  context.diagnostic(`first C++ compile, what C++ adds fetched: ${await compile(editor)} ms`);
  assert.match(await editor.locator('.status').textContent(), /^Compilato/);
  const pane = windowOf(page, 'stockorder');
  await shown(pane, asks[0]);
  await enter(page, '10');
  await shown(pane, asks[1]);
  await enter(page, '4');
  assert.equal(await finished(pane), `${asks[0]}10\n${asks[1]}4\n${fulfilled}`);
  await check(editor);
  assert.match(await tally(editor), /^tutti i \d+ casi superati/);
  assert.equal(await editor.locator('.report .heading').textContent(),
    'quaderno-check: esercizio stockorder, programma stockorder.cpp');

  // The language is kept with the source; the switch takes the editor back to C.
  await page.reload();
  const again = await openEditor(page, 'stockorder');
  assert.equal(await again.locator('h3').textContent(), 'stockorder.cpp, la tua versione');
  await again.getByLabel('Linguaggio').selectOption('c');
  assert.equal(await editorOf(page, 'stockorder').locator('h3').textContent(), 'stockorder.c, la tua versione');
  assert.equal(await again.getByRole('button', { name: 'Salva file .c' }).count(), 1);
});

test('a source saved by Dev-C++ in Windows-1252 opens with its accents, passes the check and is saved back in its own encoding', async () => {
  await page.goto(site.url);
  const editor = await openEditor(page, 'stockorder');
  const file = join(fixtures, 'stockorder-windows.c');
  await editor.locator('input[type=file]').setInputFiles(file);
  await editor.locator('.status', { hasText: 'codifica di Windows (Windows-1252)' }).waitFor();
  assert.match(await editor.locator('.cm-content').textContent(), /la qantità di pezzi presenti/);
  await check(editor);
  assert.match(await tally(editor), /^tutti i \d+ casi superati/);

  const saved = page.waitForEvent('download');
  await editor.getByRole('button', { name: 'Salva file .c' }).click();
  const download = await saved;
  // The editor keeps LF line ends; the rest is the file's bytes as they were.
  const original = readFileSync(file).toString('latin1').replace(/\r\n/g, '\n');
  assert.equal(readFileSync(await download.path()).toString('latin1'), original);
});

test('the precompiled <iostream> serves only a C++ source that includes it: a forgotten #include fails as without it', async () => {
  await page.goto(site.url);
  const editor = await openEditor(page, 'stockorder');
  await editor.getByLabel('Linguaggio').selectOption('c++');
  await write(editor, '#include <iostream>\nint main() { std::string s = "x"; std::cout << s; }\n');
  await compile(editor);
  assert.match(await editor.locator('.status').textContent(), /^Compilato/);
  // The header is built after a C++ compile, and kept in IndexedDB (opened
  // as the page opens it, so that its store is made as the page makes it).
  await page.waitForFunction(() => new Promise((kept) => {
    const opening = indexedDB.open('quaderno-compiler', 1);
    opening.onupgradeneeded = () => opening.result.createObjectStore('precompiled');
    opening.onsuccess = () => {
      const counting = opening.result.transaction('precompiled').objectStore('precompiled').count();
      counting.onsuccess = () => { opening.result.close(); kept(counting.result > 0); };
    };
  }), null, { timeout: 120000, polling: 500 });

  await write(editor, '#include <cstdio>\nint main() { std::string s = "x"; std::printf("%s", s.c_str()); }\n');
  await compile(editor);
  assert.match(await editor.locator('.status').textContent(), /^Non compila/);
  await write(editor, '#include <iostream>\nint main() { std::string s = "x"; std::cout << s; }\n');
  await compile(editor);
  assert.match(await editor.locator('.status').textContent(), /^Compilato/);
});

test('a throw in C++ is told in Italian: the page compiles without exceptions', async () => {
  await page.goto(site.url);
  const editor = await openEditor(page, 'stockorder');
  await editor.getByLabel('Linguaggio').selectOption('c++');
  await write(editor, '#include <iostream>\n#include <stdexcept>\nusing namespace std;\n\nint main()\n{\n    throw runtime_error("no");\n}\n');
  await compile(editor);
  assert.match(await editor.locator('.status').textContent(), /^Non compila: un errore, il primo alla riga 7\. Qui le eccezioni non ci sono/);
  assert.equal(await editor.locator('.diagnostics li.error .place').textContent(), 'Riga 7, colonna 5: errore');
});

test('getch takes a key from the window without Enter and without echo, getche with echo; the window clears on system("cls")', async () => {
  await page.goto(site.url);
  const editor = await openEditor(page, 'stockorder');
  await editor.getByLabel('Linguaggio').selectOption('c');
  await write(editor, '#include <conio.h>\n#include <stdio.h>\n#include <stdlib.h>\n\nint main(void)\n{\n'
    + '    printf("prima\\n");\n    system("cls");\n    printf("Premi un tasto: ");\n    int c = getch();\n'
    + '    printf("[%c]\\nUn altro: ", c);\n    c = getche();\n    printf(" [%d]\\n", c);\n    return 0;\n}\n');
  await compile(editor);
  const pane = windowOf(page, 'stockorder');
  await shown(pane, 'Premi un tasto: ');
  assert.equal(await pane.locator('.text').textContent(), 'Premi un tasto: ', 'the screen was not cleared');
  await page.keyboard.press('s');
  await shown(pane, '[s]\nUn altro: ');
  await page.keyboard.press('Enter');
  assert.equal(await finished(pane), 'Premi un tasto: [s]\nUn altro: \r [13]\n');
});

test('the check of a stockorder that clears the screen at the start passes, as at a console', async () => {
  await page.goto(site.url);
  const editor = await openEditor(page, 'stockorder');
  await write(editor, stockorderWith('    short qmerce = 0;', '    system("cls");\n    short qmerce = 0;').replace('<stdio.h>', '<stdio.h>\n#include <stdlib.h>'));
  await check(editor);
  assert.match(await tally(editor), /^tutti i \d+ casi superati/);
});

// Shows a link error's Italian message in a fresh window of `size`, and
// saves its screenshot as `name`.
async function linkErrorShown(size, name) {
  await page.setViewportSize(size);
  await page.goto(site.url);
  const editor = await openEditor(page, 'stockorder');
  await editor.getByLabel('Linguaggio').selectOption('c');
  await write(editor, '#include <stdio.h>\n\nint somma(int a, int b);\n\nint main(void)\n{\n    printf("%d\\n", somma(2, 3));\n    return 0;\n}\n');
  await compile(editor);
  await editor.locator('.diagnostics').scrollIntoViewIfNeeded();
  await page.screenshot({ path: join(artefactsDir, name) });
  return editor;
}

test('a link error is listed with its Italian line, at the call, on a laptop and on a phone, and axe-core finds nothing', async () => {
  const editor = await linkErrorShown({ width: 1280, height: 800 }, 'link-error-laptop.png');
  const said = 'la funzione «somma» è usata ma non esiste: controlla come l\'hai scritta, o se manca la sua definizione';
  assert.equal(await editor.locator('.status').textContent(), `Non compila: ${said} (riga 7).`);
  const error = editor.locator('.diagnostics li.error');
  assert.equal(await error.count(), 1);
  assert.equal(await error.locator('.italian').textContent(), said);
  assert.match(await error.locator('.clang').textContent(), /^wasm-ld: error: stockorder\.o: undefined symbol: somma$/);
  await error.getByRole('button', { name: 'Riga 7, colonna 20: errore' }).click();
  assert.deepEqual((await axe(page)).violations, [], 'axe-core, a link error shown');

  await write(editor, '#include <stdio.h>\n\nint Main(void)\n{\n    return 0;\n}\n');
  await compile(editor);
  assert.match(await editor.locator('.status').textContent(), /^Non compila: manca la funzione «main»/);
  assert.equal(await windowOf(page, 'stockorder').count(), 0, 'a program without main ran');

  await page.close();
  page = await student.newPage();
  await linkErrorShown({ width: 360, height: 740 }, 'link-error-phone.png');
});

// A compiler's worker that answers the download and then, asked to compile,
// does `then` (a statement of JavaScript).
const brokenCompiler = (then) => `onmessage = ({ data }) => { if (data.load) postMessage({ ready: true }); if (data.compile) { ${then} } };`;

test('a compiler that stops on an error or does not answer ends «Compilo…» with an Italian message, and the buttons work again', async () => {
  const browser = await launch();
  try {
    for (const [then, message, clock] of [
      ['throw new Error("guasto");', /^Il compilatore si è fermato per un errore suo, non del programma/, false],
      ['postMessage({ failed: "RuntimeError: unreachable" });', /^Il compilatore si è fermato per un errore suo, non del programma \(RuntimeError: unreachable\)/, false],
      ['', /^Il compilatore non ha risposto entro un minuto/, true],
    ]) {
      const tab = await openPage(browser, { serviceWorkers: 'block' }, (error) => { if (!/guasto/.test(error)) errors.push(error); });
      // The service worker would answer before the route.
      await tab.route('**/compiler/compiler-worker.js', (route) => route.fulfill({ contentType: 'text/javascript', body: brokenCompiler(then) }));
      if (clock) await tab.clock.install();
      await tab.goto(site.url);
      const editor = await openEditor(tab, 'stockorder');
      if (clock) {
        await editor.getByRole('button', { name: 'Compila ed esegui' }).click();
        await editor.getByRole('button', { name: 'Scarica il compilatore' }).click();
        await editor.locator('.status', { hasText: /^Compilo…$/ }).waitFor();
        // The minute starts once the compile is sent to the worker, a
        // moment after «Compilo…» shows: the clock goes on a minute at a
        // time until the page has said it.
        const said = editor.locator('.status', { hasText: message });
        for (let minutes = 1; !(await said.isVisible()); ++minutes) {
          assert.ok(minutes <= 30, 'thirty minutes went by and the page said nothing');
          await tab.clock.fastForward('01:01');
          await said.waitFor({ timeout: 1000 }).catch(() => {});
        }
      } else {
        await act(editor, 'Compila ed esegui', new RegExp(message.source.slice(1)));
      }
      assert.match(await editor.locator('.status').textContent(), message);
      assert.equal(await editor.getByRole('button', { name: 'Compila ed esegui' }).isEnabled(), true);
      assert.equal(await editor.getByRole('button', { name: 'Prova con i dialoghi' }).isEnabled(), true);
      await tab.context().close();
    }
  } finally {
    await browser.close();
  }
});
