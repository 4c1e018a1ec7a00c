// The page in headless Chromium, used as a person uses it: choose an
// exercise from the menu, type with the keyboard, read the window. Every
// test also fails on any error in the page's console, a missing file
// included. Exits with 77 (skipped) when Chromium or playwright-core is
// missing: node web/tests/page.test.js
import { after, afterEach, before, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { artefactsDir, launch, missingTools, openPage, serve, siteDir } from './browser.js';

const missing = await missingTools();
if (missing) {
  console.log(`the browser tests are not run: ${missing}`);
  process.exit(77);
}
const { devices } = await import('playwright-core');

let site;
let browser;
let page;
let errors;

before(async () => {
  site = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await site?.close();
});

// Opens a page in a fresh context, which `options` may make a phone's.
async function newPage(options = {}) {
  page = await openPage(browser, options, (error) => errors.push(error));
}

beforeEach(async () => {
  errors = [];
  await newPage();
});
afterEach(async () => {
  await page.context().close();
  assert.deepEqual(errors, [], 'the page logged errors');
});

const home = () => page.goto(site.url);
const windowOf = (name) => page.locator(`section.window[aria-label="${name}"]`);
const screenOf = (name) => windowOf(name).locator('.text');

// Chooses an exercise from the menu and returns its window.
async function open(name) {
  await page.getByRole('button', { name: new RegExp(`^${name} `) }).click();
  return windowOf(name);
}

// Waits until the window's screen ends with `text`.
async function shown(name, text) {
  const screen = await screenOf(name).elementHandle();
  await page.waitForFunction(([element, end]) => element.textContent.endsWith(end), [screen, text]);
}

async function finished(name) {
  await windowOf(name).locator('.hint').waitFor();
  return screenOf(name).textContent();
}

// Types a line and hands it on.
async function enter(line) {
  await page.keyboard.type(line);
  await page.keyboard.press('Enter');
}

// Pastes `text` on the line that has the keyboard, as Ctrl+V does.
function paste(text) {
  return page.evaluate((pasted) => {
    const clipboardData = new DataTransfer();
    clipboardData.setData('text/plain', pasted);
    document.activeElement.dispatchEvent(new ClipboardEvent('paste', { clipboardData, bubbles: true, cancelable: true }));
  }, text);
}

const askMeasures = 'introduci 3 misure A,B e C di un parallelepipedo potenziale \n';
const figure = 'il parallelepipedo potenziale è un: ';

test('boxkind: 3 4 0 is a rectangle under the inactive title, and a key closes the window', async () => {
  await home();
  const box = await open('boxkind');
  assert.equal(await page.evaluate(() => document.activeElement.className), 'line', 'the keyboard is not in the window');
  await shown('boxkind', askMeasures);
  assert.equal(await box.locator('.title').textContent(), '/bin/boxkind.wasm');

  await enter('3 4 0');
  assert.equal(await finished('boxkind'), `${askMeasures}3 4 0\n${figure}RETTANGOLO`);
  assert.equal(await box.locator('.title').textContent(), '(Inactive /bin/boxkind.wasm)');
  mkdirSync(artefactsDir, { recursive: true });
  await box.screenshot({ path: join(artefactsDir, 'boxkind.png') });

  await page.keyboard.press('x');
  assert.equal(await box.count(), 0, 'the window stayed open');
  assert.match(await page.evaluate(() => document.activeElement.textContent), /^boxkind /,
    'the keyboard is not back on the menu');
});

test('Backspace takes a typed character off the line and the screen', async () => {
  await home();
  await open('boxkind');
  await shown('boxkind', askMeasures);
  await page.keyboard.type('3 4 5');
  await page.keyboard.press('Backspace');
  await enter('0');
  assert.equal(await finished('boxkind'), `${askMeasures}3 4 0\n${figure}RETTANGOLO`);
});

test('flatprice: a pasted block goes a line at a time, and the price shows in €', async () => {
  await home();
  await open('flatprice');
  await shown('flatprice', 'in mq \n');
  await paste('100\n200\n');
  assert.equal(await finished('flatprice'),
    "Inserisci la grandezza dell'appartamento in mq \n100\n200\n" +
    "Inserisci la distanza dal mare dell'appartamento in m \nIl prezzo dell'appartamento è di 70000 €");
});

test('hiddenpick: guesses until the hidden 47, and PAUSE shows nothing', async () => {
  await home();
  await open('hiddenpick');
  const ask = 'Introduci un numero tra 1 e 100 \n';
  let expected = ask;
  for (const [guess, answer] of [['50', 'Il numero è maggiore. Riprovare \n'], ['200', ''], ['20', 'Il numero è minore. Riprovare \n']]) {
    await shown('hiddenpick', expected);
    await enter(guess);
    expected += `${guess}\n${answer}${ask}`;
  }
  await shown('hiddenpick', expected);
  await enter('47');
  assert.equal(await finished('hiddenpick'), `${expected}47\nComplimenti!!! Numero esatto al 3 tentativo \n`);
});

test('guessback proposes the numbers that the clock seeds', async () => {
  // The clock's low 16 bits, 4660, seed the generator.
  await page.clock.setFixedTime(new Date((0x65430000 + 4660) * 1000));
  await home();
  await open('guessback');
  let state = 4660;
  const proposal = () => {
    state = (Math.imul(state, 22695477) + 1) >>> 0;
    return ((state >>> 16) & 0x7fff) % 10 + 1;
  };
  const ask = 'Introduci il numero massimo \n';
  const answer = 'é esatto?? s/n \n';
  let expected = ask;
  for (const typed of ['10', 'n', 'n']) {
    await shown('guessback', expected);
    await enter(typed);
    expected += `${typed}\n${proposal()} \n${answer}`;
  }
  await shown('guessback', expected);
  await enter('s');
  assert.equal(await finished('guessback'), `${expected}s\nNumero esatto!!!`);
});

test('evenodd asks again after an entry that is not a number', async () => {
  await home();
  await open('evenodd');
  const ask = 'Introduci un numero.\nIntroduci 0 per terminare \n';
  const askMore = 'Introduci un altro numero.\nIntroduci 0 per terminare \n';
  await shown('evenodd', ask);
  await enter('abc');
  await shown('evenodd', `abc\n${ask}`);
  await enter('4');
  await shown('evenodd', askMore);
  await enter('3 x');
  await shown('evenodd', `3 x\n${askMore}${askMore}`);
  await enter('0');
  assert.equal(await finished('evenodd'),
    `${ask}abc\n${ask}4\n${askMore}3 x\n${askMore}${askMore}0\n` +
    'La differenza tra la somma dei numeri pari e dispari inseriti è: 1 \n');
});

test('Ctrl+D, or Ctrl+Z then Enter, ends the input after what is typed, and the window keeps the keyboard', async () => {
  // The 1 is read, and the next read meets the end of input: a 0.
  const ask = 'Introduci un numero.\nIntroduci 0 per terminare \n';
  const askMore = 'Introduci un altro numero.\nIntroduci 0 per terminare \n';
  for (const [keys, echo] of [[['Control+D'], ''], [['Control+Z', 'Enter'], '^Z\n']]) {
    await home();
    await open('evenodd');
    await shown('evenodd', ask);
    await enter('6');
    await shown('evenodd', askMore);
    await page.keyboard.type('1');
    for (const key of keys) await page.keyboard.press(key);
    assert.equal(await finished('evenodd'),
      `${ask}6\n${askMore}1${echo}${askMore}La differenza tra la somma dei numeri pari e dispari inseriti è: 5 \n`, keys.join(' '));
    assert.ok(await windowOf('evenodd').evaluate((pane) => pane === document.activeElement), `${keys.join(' ')}: the window lost the keyboard`);
    await page.keyboard.press('x');
    assert.equal(await windowOf('evenodd').count(), 0, `${keys.join(' ')}: a key did not close the window`);
  }
});

test('two windows at once keep their own dialogues; a DOS program has no title', async () => {
  await home();
  await open('longside');
  await shown('longside', 'del triangolo rettangolo \n');
  await enter('3');
  await open('boxkind');
  await shown('boxkind', askMeasures);
  await enter('1 1 1');
  await windowOf('longside').locator('.screen').click();
  await enter('4');
  assert.equal(await finished('boxkind'), `${askMeasures}1 1 1\n${figure}CUBO`);
  assert.equal(await finished('longside'),
    'introduci la misura del primo cateto del triangolo rettangolo \n3\n' +
    "introduci la misura del secondo cateto del triangolo rettangolo \n4\nl'ipotenusa del triangolo rettangolo e' 5.000000");
  assert.ok(await windowOf('longside').locator('.title').isHidden(), 'a DOS program has a title');
  await windowOf('longside').getByRole('button', { name: 'Chiudi longside' }).click();
  assert.equal(await windowOf('longside').count(), 0);
  assert.equal(await windowOf('boxkind').count(), 1);
});

test('on a phone, a tap on an exercise puts the caret in its window, so the keyboard comes up', async () => {
  await page.context().close();
  await newPage(devices['Pixel 7']);
  await home();
  await page.getByRole('button', { name: /^twinscan / }).tap();
  await shown('twinscan', ' \n');
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Riga da mandare a twinscan');
});

// Opens boxkind and ends its dialogue: a finished window.
async function finishedBoxkind() {
  const box = await open('boxkind');
  await shown('boxkind', askMeasures);
  await enter('3 4 0');
  await finished('boxkind');
  return box;
}

test('on a finished window the browser keeps its keys: copy, scrolling and function keys close nothing', async () => {
  await home();
  const box = await finishedBoxkind();
  await page.evaluate(() => {
    window.copied = null;
    document.addEventListener('copy', () => { window.copied = String(getSelection()); });
    window.taken = [];
    addEventListener('keydown', (event) => { if (event.defaultPrevented) window.taken.push(event.key); });
    getSelection().selectAllChildren(document.querySelector('.window .text'));
  });
  for (const key of ['Control+C', 'PageDown', 'PageUp', 'ArrowDown', 'End', 'Home', 'F1', 'Control+F', 'Shift', 'Tab']) {
    await page.keyboard.press(key);
    assert.equal(await box.count(), 1, `${key} closed the window`);
    await box.focus();
  }
  assert.deepEqual(await page.evaluate(() => window.taken), [], 'the window took keys from the browser');
  assert.equal(await page.evaluate(() => window.copied), `${askMeasures}3 4 0\n${figure}RETTANGOLO`);
});

test('on a finished window Escape, Enter, the space bar and characters close it', async () => {
  await home();
  for (const key of ['Escape', 'Enter', ' ', '7', 'Shift+A']) {
    const box = await finishedBoxkind();
    await page.keyboard.press(key);
    assert.equal(await box.count(), 0, `${key} did not close the window`);
  }
});

test('a key typed ahead of the result leaves the window open, and a key pressed after it closes the window', async () => {
  await home();
  const box = await open('boxkind');
  await shown('boxkind', askMeasures);
  await page.keyboard.type('3 4 0');
  // The page is busy on the Enter, as a slow page would be, so that the x
  // pressed right after it is typed ahead of the result.
  await page.evaluate(() => addEventListener('keydown', () => {
    for (const until = performance.now() + 200; performance.now() < until;);
  }, { capture: true, once: true }));
  await Promise.all([page.keyboard.press('Enter'), page.keyboard.press('x')]);
  assert.equal(await finished('boxkind'), `${askMeasures}3 4 0\n${figure}RETTANGOLO`);
  assert.equal(await box.count(), 1, 'a key typed ahead closed the window');
  await page.keyboard.press('x');
  assert.equal(await box.count(), 0, 'a key after the result did not close the window');
});

test('a pasted megabyte goes through evenodd in seconds, the page answers clicks all along, and the screen keeps the last lines', { timeout: 60000 }, async () => {
  await home();
  await open('evenodd');
  await shown('evenodd', 'Introduci 0 per terminare \n');
  await page.evaluate(() => {
    window.clickDelays = [];
    document.addEventListener('click', (event) => window.clickDelays.push(performance.now() - event.timeStamp));
  });
  // 524,287 lines of 1, whose sum wraps to -1 in 16 bits, and a 0: 1 MiB.
  const started = Date.now();
  await paste(`${'1\n'.repeat((1 << 19) - 1)}0\n`);
  const hint = windowOf('evenodd').locator('.hint');
  while (await hint.isHidden()) {
    assert.ok(Date.now() - started < 30000, 'the paste took longer than 30 s');
    await page.mouse.click(5, 5);
    await new Promise((later) => { setTimeout(later, 50); });
  }
  // Every click is answered within 100 ms, but for one that may have met the
  // machine busy elsewhere, answered within 250 ms: a page frozen by the
  // paste answers one click, late.
  const delays = (await page.evaluate(() => window.clickDelays)).sort((a, b) => a - b);
  assert.ok(delays.length >= 3, `${delays.length} clicks in the paste`);
  assert.ok(delays.at(-2) < 100 && delays.at(-1) < 250, `clicks waited ${delays.map(Math.round).join(', ')} ms`);
  const text = await screenOf('evenodd').textContent();
  assert.ok(text.endsWith('Introduci 0 per terminare \nLa differenza tra la somma dei numeri pari e dispari inseriti è: 1 \n'));
  const lines = text.split('\n').length - 1;
  assert.ok(lines >= 5000 && lines < 5300, `${lines} lines on screen`);
});

test('a program that cannot be loaded or stops on an error says why in Italian in its window, under its path, and throws nothing', async () => {
  // The routes below see what the page fetches itself, not what a service
  // worker fetches for it.
  await page.context().close();
  await newPage({ serviceWorkers: 'block' });
  const damaged = readFileSync(join(siteDir, 'bin', 'evenodd.wasm')).subarray(0, 200);
  await page.route('**/bin/boxkind.wasm', (route) => route.fulfill({ status: 404 }));
  await page.route('**/bin/evenodd.wasm', (route) => route.fulfill({ body: damaged, contentType: 'application/wasm' }));
  await page.route('**/bin/twinscan.wasm', (route) => route.abort('internetdisconnected'));
  // A module whose _start is `unreachable`: a program that stops on an error.
  const trapping = Buffer.from('0061736d01000000010401600000030201000503010001071302066d656d6f727902' +
    '00065f737461727400000a05010300000b', 'hex');
  await page.route('**/bin/upcheck.wasm', (route) => route.fulfill({ body: trapping, contentType: 'application/wasm' }));
  await home();
  for (const [name, why] of [
    ['boxkind', 'Il sito non ha dato il programma (errore 404): riprova più tardi.'],
    ['evenodd', 'Il file del programma è danneggiato: ricarica la pagina e riprova.'],
    ['twinscan', 'Non è stato possibile scaricare il programma: controlla la connessione e riprova.'],
    ['upcheck', 'Il programma si è fermato per un errore.'],
  ]) {
    const pane = await open(name);
    await pane.locator('.hint').waitFor();
    assert.equal(await pane.locator('.title').textContent(), `/bin/${name}.wasm`);
    assert.equal(await pane.locator('.hint').textContent(), `${why} Premi un tasto per chiudere la finestra.`);
    await page.keyboard.press('x');
    assert.equal(await pane.count(), 0, `${name}: a key did not close the window`);
  }
  // The browser logs the files it could not load; the page adds nothing.
  const unexpected = errors.filter((error) => !/^Failed to load resource: |\/bin\/(boxkind|twinscan)\.wasm(: 404| failed)$/.test(error));
  assert.deepEqual(unexpected, [], 'the page logged errors');
  errors = [];
});
