// The class's HTML page in Debian's Chromium: axe-core finds nothing on it,
// folded and with a student's reports open, it asks for nothing outside
// itself, its folded reports show when it is printed, and a laptop-sized
// screenshot of it is saved for a person to look at. Exits with 77 (skipped) when Chromium, playwright-core or axe-core is
// missing.
//   node class_page.test.js CHECKER FIXTURES PAGE SCREENSHOT
// PAGE is the page the class test wrote; where there is none yet, one is
// written here for a small class of one exercise.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const [checker, fixtures, savedPage, screenshot] = process.argv.slice(2);
const web = resolve(fileURLToPath(new URL('.', import.meta.url)), '../../web');
const chromium = process.env.QUADERNO_CHROMIUM || '/usr/bin/chromium';

function resolved(name) {
  try {
    return createRequire(join(web, 'package.json')).resolve(name);
  } catch {
    return null;
  }
}
const axePath = resolved('axe-core/axe.min.js');
const missing = !existsSync(chromium) ? 'install chromium'
  : !axePath || !resolved('playwright-core') ? 'install playwright-core and axe-core (npm ci in web/)' : null;
if (missing) {
  console.log(`the class page is not checked in a browser: ${missing}`);
  process.exit(77);
}
const { launch, openPage } = await import(pathToFileURL(join(web, 'tests/browser.js')).href);

// A folder of three students' longside: one right, one missing a blank, one
// that does not compile; its page written by the checker.
function pageOfItsOwn(folder) {
  const include = (macro) => `${macro ? `#define ${macro}\n` : ''}#include "${fixtures}/longside.c"\n`;
  const students = join(folder, 'classe');
  mkdirSync(students);
  writeFileSync(join(students, 'mario.c'), include(''));
  writeFileSync(join(students, 'giulia.c'), include('MISSING_BLANK'));
  writeFileSync(join(students, 'luca.c'), 'int main(void) { return 0 }\n');
  const page = join(folder, 'classe.html');
  try {
    execFileSync(checker, ['--html', page, '--classe', students, 'longside'], { stdio: 'ignore' });
  } catch (failed) {
    if (failed.status !== 1) throw failed;
  }
  return page;
}

// Whether the last report on the page is rendered (a folded one is not).
const lastReportShows = (page) => page.locator('details pre').last().evaluate((pre) => pre.checkVisibility());

test('the class page: no axe-core violation, folded or open, nothing fetched from outside, printed whole', async () => {
  const scratch = mkdtempSync(join(tmpdir(), 'quaderno-class-page-'));
  const browser = await launch();
  try {
    const file = existsSync(savedPage) ? savedPage : pageOfItsOwn(scratch);
    const errors = [];
    const page = await openPage(browser, { viewport: { width: 1280, height: 800 } }, (error) => errors.push(error));
    const url = pathToFileURL(file).href;
    const fetched = [];
    page.on('request', (request) => { if (request.url() !== url) fetched.push(request.url()); });
    await page.goto(url);
    await page.addScriptTag({ path: axePath });
    const violations = async () => (await page.evaluate(() => window.axe.run(document)))
      .violations.map(({ id, impact, nodes }) => `${id} (${impact}): ${nodes.map((n) => n.target.join(' ')).join(', ')}`);
    const folded = await violations();
    assert.equal(await lastReportShows(page), false);
    await page.emulateMedia({ media: 'print' });
    assert.equal(await lastReportShows(page), true, 'a folded report is left out of the printed page');
    await page.emulateMedia({ media: 'screen' });
    // A student with a fault, opened: the report a teacher reads first.
    const faulty = page.locator('details', { hasText: '✗' });
    const shown = (await faulty.count()) > 0 ? faulty.first() : page.locator('details').first();
    await shown.evaluate((details) => { details.open = true; });
    const open = await violations();
    await page.screenshot({ path: screenshot, fullPage: true });
    assert.deepEqual({ folded, open }, { folded: [], open: [] });
    // axe-core, added inline by the test, is fetched by no request.
    assert.deepEqual(fetched, []);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    rmSync(scratch, { recursive: true, force: true });
  }
});
