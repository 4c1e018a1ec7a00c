// A lab served by quaderno-sito --rete: 30 browsers load the page at once
// from the address it gives the students, each opening an exercise; a
// second browser profile, as another computer of the lab, and a phone run
// one there; their screenshots are saved as lab-student.png and
// lab-phone.png in the artefacts' folder. Over plain HTTP from another
// machine a page has no service worker, so it is all fetched from
// quaderno-sito. Exits with 77 (skipped)
// when Chromium or playwright-core is missing, or the machine has no network
// but its loopback: node server/tests/lab.test.js
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { browser as helpers, start } from './sito.js';

const { artefactsDir, enter, finished, launch, launchProfile, missingTools, openPage, shown } = helpers;
const missing = await missingTools();
if (missing) {
  console.log(`the browser tests are not run: ${missing}`);
  process.exit(77);
}
const sito = await start('--rete');
if (!sito.students) {
  console.log(`not tested: this machine has no network but its loopback\n${sito.said()}`);
  await sito.stop();
  process.exit(77);
}

const students = 30;
// A guard against a hang on a busy machine, not a measure.
const patience = 300000;

after(async () => {
  assert.equal(await sito.stop(), 0, 'quaderno-sito did not end cleanly on Ctrl+C');
});

test(`${students} browsers load the page at once from the students' address, and each opens an exercise`, async () => {
  const chromium = await launch();
  try {
    const errors = [];
    const pages = await Promise.all(Array.from({ length: students }, () => openPage(chromium, {}, (e) => errors.push(e))));
    await Promise.all(pages.map(async (page) => {
      page.setDefaultTimeout(patience);
      await page.goto(sito.students, { timeout: patience });
      await page.getByRole('button', { name: /^boxkind / }).click();
      await shown(page.locator('section.window[aria-label="boxkind"]'), 'parallelepipedo potenziale \n');
    }));
    assert.deepEqual(errors, [], 'a page logged errors');
  } finally {
    await chromium.close();
  }
});

test('another computer of the lab runs an exercise at the students\' address', async () => {
  const profile = mkdtempSync(join(tmpdir(), 'quaderno-lab-'));
  const other = await launchProfile(profile);
  try {
    const page = await other.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.goto(sito.students);
    await page.getByRole('button', { name: /^flatprice / }).click();
    const window = page.locator('section.window[aria-label="flatprice"]');
    await shown(window, 'in mq \n');
    await enter(page, '100');
    await enter(page, '200');
    assert.match(await finished(window), /€/);
    mkdirSync(artefactsDir, { recursive: true });
    await page.screenshot({ path: join(artefactsDir, 'lab-student.png') });
    assert.equal(new URL(page.url()).host, new URL(sito.students).host);
    assert.deepEqual(errors, [], 'the page logged errors');
  } finally {
    await other.close();
    rmSync(profile, { recursive: true });
  }
});

test('a phone of the lab, its address read from the QR code, runs an exercise there', async () => {
  const chromium = await launch();
  try {
    const errors = [];
    const phone = { viewport: { width: 360, height: 740 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
    const page = await openPage(chromium, phone, (error) => errors.push(error));
    await page.goto(sito.students);
    await page.getByRole('button', { name: /^boxkind / }).tap();
    const window = page.locator('section.window[aria-label="boxkind"]');
    await shown(window, 'parallelepipedo potenziale \n');
    await enter(page, '2 2 2');
    assert.match(await finished(window), /CUBO$/);
    mkdirSync(artefactsDir, { recursive: true });
    await page.screenshot({ path: join(artefactsDir, 'lab-phone.png') });
    assert.deepEqual(errors, [], 'the page logged errors');
  } finally {
    await chromium.close();
  }
});
