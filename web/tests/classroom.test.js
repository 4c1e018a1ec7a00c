// The page as a class meets it: checked by axe-core and read through the
// accessibility tree, laid out on a laptop and on a phone, used without
// network after one visit, opened from a link to one exercise, and left with
// a dialogue under way. Every test also fails on any error in the page's
// console. Exits with 77 (skipped) when Chromium, playwright-core or
// axe-core is missing: node web/tests/classroom.test.js
import { after, afterEach, before, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  artefactsDir, axe, enter, finished, launch, launchProfile, missingTools, openPage, serve, shown, siteDir,
} from './browser.js';

const missing = await missingTools({ axe: true });
if (missing) {
  console.log(`the browser tests are not run: ${missing}`);
  process.exit(77);
}

const laptop = { viewport: { width: 1280, height: 800 } };
const phone = { viewport: { width: 360, height: 740 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

let site;
let browser;
let page;
let errors;

before(async () => {
  site = await serve();
  browser = await launch();
  mkdirSync(artefactsDir, { recursive: true });
});
after(async () => {
  await browser?.close();
  await site?.close();
});

async function newPage(options) {
  page = await openPage(browser, options, (error) => errors.push(error));
}

beforeEach(async () => {
  errors = [];
  await newPage(laptop);
});
afterEach(async () => {
  await page.context().close();
  assert.deepEqual(errors, [], 'the page logged errors');
});

const home = (link = '') => page.goto(site.url + link);
const windows = () => page.locator('section.window');

// Chooses an exercise from the menu, by a click or a tap, and returns its
// window, the newest, known by the title that names it.
async function open(name, how = 'click') {
  const count = await windows().count();
  await page.locator(`button[data-program="${name}"]`)[how]();
  const title = await windows().nth(count).getAttribute('aria-labelledby');
  return page.locator(`section.window[aria-labelledby="${title}"]`);
}


const askMeasures = 'introduci 3 misure A,B e C di un parallelepipedo potenziale \n';
const askNumber = 'Introduci un numero.\nIntroduci 0 per terminare \n';
const askMore = 'Introduci un altro numero.\nIntroduci 0 per terminare \n';

// axe-core's findings on the page as it is, one line each.

test('axe-core finds nothing on the menu, a running window, a finished one and several open', async (context) => {
  await home();
  const states = [['the menu', async () => {}],
    ['a running window', async () => shown(await open('boxkind'), askMeasures)],
    ['a finished window', async () => {
      await enter(page, '3 4 0');
      await finished(windows().last());
    }],
    ['several open: two of one program, running and finished, and a DOS pane', async () => {
      await shown(await open('boxkind'), askMeasures);
      await shown(await open('longside'), 'del triangolo rettangolo \n');
      await shown(await open('evenodd'), askNumber);
    }]];
  const found = {};
  for (const [state, reach] of states) {
    await reach();
    const { passes, violations } = await axe(page);
    context.diagnostic(`axe-core, ${state}: ${violations.length} violations, ${passes} rules passed`);
    found[state] = violations;
  }
  assert.deepEqual(found, Object.fromEntries(states.map(([state]) => [state, []])));
});

test('a screen reader hears the first prompt, the inactive title and the closing hint; a window is named by its title', async () => {
  await home();
  const announcer = page.locator('#announcer');
  assert.equal(await announcer.getAttribute('aria-live'), 'polite');
  const box = await open('boxkind');
  await shown(box, askMeasures);
  await page.waitForFunction((text) => document.getElementById('announcer').textContent.includes(text), askMeasures);
  assert.equal(await page.getByRole('group', { name: '/bin/boxkind.wasm' }).count(), 1);

  await enter(page, '3 4 0');
  await finished(box);
  await page.waitForFunction(() => document.getElementById('announcer').textContent.includes('Esercizio finito'));
  const spoken = await announcer.textContent();
  assert.match(spoken, /il parallelepipedo potenziale è un: RETTANGOLO\n*\(Inactive \/bin\/boxkind\.wasm\)\n+Esercizio finito: premi un tasto/);
  assert.equal(await page.getByRole('group', { name: '(Inactive /bin/boxkind.wasm)' }).count(), 1);
  // A DOS pane has no title bar: its program's name stands in.
  await shown(await open('midspot'), ' \n');
  assert.equal(await page.getByRole('group', { name: 'midspot', exact: true }).count(), 1);
});

test('the line typed on shows a focus box, and the window with the keyboard stands out', async () => {
  await home();
  const first = await open('boxkind');
  await shown(first, askMeasures);
  const second = await open('twinscan');
  await shown(second, ' \n');
  const outline = (locator) => locator.evaluate((element) => {
    const style = getComputedStyle(element);
    return `${style.outlineStyle} ${style.outlineWidth}`;
  });
  assert.equal(await outline(second.locator('.line')), 'solid 2px', 'no focus box on the line');
  assert.equal(await outline(second), 'solid 4px', 'the window with the keyboard looks as the others');
  assert.match(await outline(first), /^none /);
});

// The boxes of the menu and of the window with the keyboard, in CSS pixels.
async function boxes() {
  const active = page.locator('section.window:focus-within');
  return { menu: await page.getByRole('navigation', { name: 'Esercizi' }).boundingBox(), active: await active.boundingBox() };
}
const inView = (box, { width, height }) =>
  box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height;

test('on a laptop the menu and the window with the keyboard are both in view, however many windows are open', async () => {
  await home();
  for (const [index, name] of ['boxkind', 'evenodd', 'hiddenpick', 'flatprice'].entries()) {
    await shown(await open(name), ' \n');
    const { menu, active } = await boxes();
    assert.ok(inView(active, laptop.viewport), `window ${index + 1} out of view: ${JSON.stringify(active)}`);
    assert.ok(inView(menu, laptop.viewport) && menu.x + menu.width <= active.x, `the menu moved: ${JSON.stringify(menu)}`);
    if (index === 1) await page.screenshot({ path: join(artefactsDir, 'laptop-two-windows.png') });
  }
});

// Every button on screen is at least 24 by 24 CSS pixels.
async function smallTargets() {
  return page.evaluate(() => [...document.querySelectorAll('button')]
    .map((button) => [button.textContent, button.getBoundingClientRect()])
    .filter(([, box]) => box.width > 0 && (box.width < 24 || box.height < 24))
    .map(([text, box]) => `${text}: ${box.width}×${box.height}`));
}

test('on a phone a window takes the screen, its buttons end the input and close it, and the menu is a tap away', async () => {
  await page.context().close();
  await newPage(phone);
  await home();
  assert.deepEqual(await smallTargets(), [], 'small targets on the menu');
  const sums = await open('evenodd', 'tap');
  await shown(sums, askNumber);
  assert.deepEqual(await sums.boundingBox(), { x: 0, y: 0, ...phone.viewport }, 'the window does not take the screen');
  assert.deepEqual(await smallTargets(), [], 'small targets on a window');

  // Back to the menu, a second exercise, and the two windows one after the other.
  await sums.getByRole('button', { name: 'Torna agli esercizi' }).tap();
  const box = await open('boxkind', 'tap');
  await shown(box, askMeasures);
  await page.getByRole('button', { name: 'Torna agli esercizi' }).last().tap();
  await page.screenshot({ path: join(artefactsDir, 'phone-menu-two-windows.png') });
  await page.getByRole('button', { name: 'Torna alle finestre aperte' }).tap();
  await box.locator('.screen').tap();
  await page.screenshot({ path: join(artefactsDir, 'phone-two-windows.png') });
  await sums.locator('.screen').tap();

  // A number, then "Fine input" as Ctrl+D: the 1 is read, and the next
  // read meets the end of input.
  await enter(page, '6');
  await shown(sums, askMore);
  await page.keyboard.type('1');
  await sums.getByRole('button', { name: 'Fine input' }).tap();
  assert.equal(await finished(sums),
    `${askNumber}6\n${askMore}1${askMore}La differenza tra la somma dei numeri pari e dispari inseriti è: 5 \n`);
  assert.ok(await sums.getByRole('button', { name: 'Fine input' }).isHidden(), 'a finished window offers to end its input');
  await sums.getByRole('button', { name: 'Chiudi', exact: true }).tap();
  assert.equal(await windows().count(), 1);
  assert.equal(await page.getByRole('button', { name: /^boxkind / }).count(), 0, 'the menu is within reach under a window');

  await box.getByRole('button', { name: 'Chiudi boxkind' }).tap();
  assert.equal(await page.evaluate(() => document.activeElement.dataset.program), 'boxkind', 'the keyboard is not back on the menu');
});

test('after one visit the page and the programs work offline', async () => {
  await home();
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.context().setOffline(true);
  const reloaded = await page.reload();
  assert.ok(reloaded.fromServiceWorker(), 'the page came from the network');
  const box = await open('boxkind');
  await shown(box, askMeasures);
  await enter(page, '2 2 2');
  assert.equal(await finished(box), `${askMeasures}2 2 2\nil parallelepipedo potenziale è un: CUBO`);
});

test('a new build of the site replaces the old one, cache and all, at the first reload', async () => {
  const copy = mkdtempSync(join(tmpdir(), 'quaderno-site-'));
  cpSync(siteDir, copy, { recursive: true });
  const built = await serve(copy);
  const edit = (file, from, to) => writeFileSync(join(copy, file), readFileSync(join(copy, file), 'utf8').replace(from, to));
  try {
    await page.goto(built.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const [first] = await page.evaluate(() => caches.keys());
    // The next build: another heading, and so another name for the cache.
    edit('index.html', '<h1>Quaderno</h1>', '<h1>Quaderno nuovo</h1>');
    edit('service-worker.js', first, `${first}0`);
    // The reload finds the new worker, which takes over, and the page
    // reloads itself to match it.
    await page.reload();
    await page.locator('h1', { hasText: 'Quaderno nuovo' }).waitFor();
    assert.deepEqual(await page.evaluate(() => caches.keys()), [`${first}0`]);
  } finally {
    await page.context().close();
    await built.close();
    rmSync(copy, { recursive: true });
  }
});

test('the page can be installed as an app with the notebook icon', async () => {
  const manifest = await (await fetch(new URL('manifest.webmanifest', site.url))).json();
  assert.deepEqual(manifest.icons.map((icon) => icon.src), ['favicon.svg']);
  // A private profile, as the other tests have, never offers to install.
  const profile = mkdtempSync(join(tmpdir(), 'quaderno-profile-'));
  const own = await launchProfile(profile);
  try {
    const [tab] = own.pages();
    await tab.goto(site.url);
    await tab.evaluate(() => navigator.serviceWorker.ready);
    await tab.reload();
    const { installabilityErrors } = await (await own.newCDPSession(tab)).send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
  } finally {
    await own.close();
    rmSync(profile, { recursive: true });
  }
});

test('a link to index.html#boxkind opens boxkind at once, ready for typing', async () => {
  await home('index.html#boxkind');
  const box = windows();
  await shown(box, askMeasures);
  assert.equal(await box.count(), 1);
  assert.equal(await box.locator('.title').textContent(), '/bin/boxkind.wasm');
  await enter(page, '0 0 0');
  assert.equal(await finished(box), `${askMeasures}0 0 0\nil parallelepipedo potenziale è un: PUNTO`);
});

test('leaving the page asks first while a dialogue is under way, and only then', async () => {
  const asked = [];
  for (const answer of [null, '0 0 0']) {
    await home();
    const box = await open('boxkind');
    await shown(box, askMeasures);
    if (answer) {
      await enter(page, answer);
      await finished(box);
    }
    page.once('dialog', (dialog) => {
      asked.push(dialog.type());
      dialog.dismiss();
    });
    await page.close({ runBeforeUnload: true });
    await new Promise((later) => { setTimeout(later, 500); });
    await page.context().close();
    await newPage(laptop);
  }
  assert.deepEqual(asked, ['beforeunload']);
});
