// The guide's pages as a student and a teacher meet them: reached from the
// page's header, holding what GUIDA.md says, checked by axe-core and laid
// out on a laptop and on a phone, and read without network after one visit
// to the page. Every test also fails on any error in the page's console or
// a file that does not load. Exits with 77 (skipped) when Chromium,
// playwright-core or axe-core is missing: node web/tests/guide.test.js
import { after, afterEach, before, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { artefactsDir, axe, launch, missingTools, openPage, serve } from './browser.js';

const missing = await missingTools({ axe: true });
if (missing) {
  console.log(`the browser tests are not run: ${missing}`);
  process.exit(77);
}

const laptop = { viewport: { width: 1280, height: 800 } };
const phone = { viewport: { width: 360, height: 740 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
// The pages in the order of GUIDA.md's top-level headings.
const pages = ['guida.html', 'insegnante.html'];

// GUIDA.md's headings, by page: its top-level headings start a page.
function guideHeadings() {
  const source = readFileSync(resolve(fileURLToPath(import.meta.url), '../../../GUIDA.md'), 'utf8');
  const byPage = [];
  let fenced = false;
  for (const line of source.split('\n')) {
    if (line.startsWith('```')) fenced = !fenced;
    const heading = !fenced && /^(#{1,6}) (.+)$/.exec(line);
    if (!heading) continue;
    if (heading[1] === '#') byPage.push([]);
    byPage.at(-1).push(heading[2].replace(/`/g, ''));
  }
  return byPage;
}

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

// Chromium fetches a tab's icon itself once a page has loaded, never through
// the service worker: offline the fetch fails, and a click that leaves the
// page may cut it short, on every page of the site alike. A missing icon is
// still an error (404).
const iconCutShort = (error) => error.endsWith('/favicon.svg failed');

async function newPage(options) {
  await page?.context().close();
  page = await openPage(browser, options, (error) => { if (!iconCutShort(error)) errors.push(error); });
}

beforeEach(async () => {
  errors = [];
  page = null;
  await newPage(laptop);
});
afterEach(async () => {
  await page.context().close();
  assert.deepEqual(errors, [], 'the page logged errors');
});

// The page's headings, its pictures that did not load, and its links to a
// place on a page of the guide that is not there.
async function readPage(name) {
  await page.goto(site.url + name);
  const headings = await page.locator('main :is(h1, h2, h3, h4, h5, h6)').allTextContents();
  const unloaded = await page.locator('main img').evaluateAll((images) => images
    .filter((image) => !image.complete || image.naturalWidth === 0).map((image) => image.src));
  const targets = await page.locator('a[href*="#"]').evaluateAll((links) => links
    .map((link) => new URL(link.href)).filter((url) => url.hash && url.pathname.endsWith('.html'))
    .map((url) => [url.pathname.split('/').pop(), decodeURIComponent(url.hash.slice(1))]));
  const lost = [];
  for (const [file, id] of targets) {
    const there = file === name ? page : await (await fetch(site.url + file)).text();
    const found = there === page ? await page.locator(`[id="${id}"]`).count() > 0 : there.includes(`id="${id}"`);
    if (!found) lost.push(`${file}#${id}`);
  }
  return { headings, unloaded, lost };
}

test('the page\'s header leads to each page of the guide, which leads back and to the class\'s correction', async () => {
  await page.goto(site.url);
  const header = page.getByRole('navigation', { name: 'Guide' });
  for (const [link, file, heading] of [['Guida', 'guida.html', 'Guida'], ['Per l\'insegnante', 'insegnante.html', 'Per l\'insegnante']]) {
    await page.goto(site.url);
    await header.getByRole('link', { name: link, exact: true }).click();
    await page.waitForURL(`**/${file}`);
    assert.equal(await page.locator('main h1').textContent(), heading);
    assert.equal(await page.locator('header [aria-current="page"]').textContent(), link);
  }
  await page.getByRole('link', { name: 'Correggi la classe', exact: true }).click();
  await page.getByRole('heading', { name: 'Correggi la classe', exact: true }).waitFor();
  await page.goto(`${site.url}guida.html`);
  await page.getByRole('link', { name: 'Esercizi', exact: true }).click();
  await page.locator('button[data-program="boxkind"]').waitFor();
});

test('the pages hold every heading of GUIDA.md, in its order, their pictures and the places their links lead to', async () => {
  const expected = guideHeadings();
  assert.equal(expected.length, pages.length, 'GUIDA.md has a top-level heading for each page');
  for (const [index, name] of pages.entries()) {
    const { headings, unloaded, lost } = await readPage(name);
    assert.deepEqual(headings, expected[index], `the headings of ${name}`);
    assert.deepEqual(unloaded, [], `pictures of ${name} that did not load`);
    assert.deepEqual(lost, [], `links of ${name} to places that are not there`);
  }
});

test('axe-core finds nothing on the pages, on a laptop and on a phone, and a phone never scrolls them sideways', async () => {
  for (const [size, options] of [['laptop', laptop], ['phone', phone]]) {
    await newPage(options);
    for (const name of pages) {
      await page.goto(site.url + name);
      const { violations, passes } = await axe(page);
      assert.deepEqual(violations, [], `axe-core on ${name}, ${size}`);
      assert.ok(passes > 10, `axe-core ran too few rules on ${name}: ${passes}`);
      const wide = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
      assert.ok(wide <= 0, `${name} is ${wide} pixels wider than the ${size}'s screen`);
      await page.screenshot({ path: join(artefactsDir, `${name.replace('.html', '')}-${size}.png`) });
    }
  }
});

test('after one visit to the page the guide is read without network, pictures and all', async () => {
  await page.goto(site.url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.context().setOffline(true);
  for (const name of pages) {
    const response = await page.goto(site.url + name);
    assert.ok(response.fromServiceWorker(), `${name} came from the network`);
    const { unloaded } = await readPage(name);
    assert.deepEqual(unloaded, [], `pictures of ${name} that did not load offline`);
  }
});
