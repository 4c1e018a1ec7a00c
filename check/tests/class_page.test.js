// The class's HTML page in Debian's Chromium, for a class of the eleven
// exercises with a pair of programs too alike: axe-core finds nothing on
// it, folded and with a student's reports open; it asks for nothing outside
// itself; its table fits a 1280-pixel screen and an A4 sheet in landscape,
// where its folded reports show too; every cell leads to that program's
// report. Screenshots at a laptop's size and the printed PDF are saved for
// a person to look at. Exits with 77 (skipped) when Chromium,
// playwright-core or axe-core is missing.
//   node class_page.test.js CHECKER FIXTURES ARTEFACTS
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const [checker, fixtures, artefacts] = process.argv.slice(2);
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

const exercises = ['longside', 'midspot', 'cornercheck', 'boxkind', 'twinscan', 'upcheck', 'evenodd', 'hiddenpick',
  'guessback', 'flatprice', 'stockorder'];

// A class "3B": the fixture class's stockorder programs, a student each
// (but for the two that wait for a key, which the class test explains); one
// of them with the ten other exercises too, right, one with a longside
// missing a blank, one with a boxkind that does not compile. The longest
// name is Moodle's kind of long.
function classPage(folder) {
  const students = join(folder, '3B');
  const copies = join(fixtures, 'copies/stockorder');
  const names = readdirSync(copies).filter((f) => f.endsWith('.c') && !/^(federico|gabriele)/.test(f)).sort();
  for (const file of names) {
    const stem = file.slice(0, -2);
    const student = stem === 'alessia' ? 'Alessia Maria Bianchi Lombardi' : stem[0].toUpperCase() + stem.slice(1);
    mkdirSync(join(students, student), { recursive: true });
    writeFileSync(join(students, student, 'stockorder.c'), readFileSync(join(copies, file)));
    if (stem !== 'alessia') continue;
    for (const exercise of exercises.slice(0, -1))
      writeFileSync(join(students, student, `${exercise}.c`), `#include "${fixtures}/class/${exercise}.c"\n`);
  }
  writeFileSync(join(students, 'Bruno', 'longside.c'), `#define MISSING_BLANK\n#include "${fixtures}/longside.c"\n`);
  writeFileSync(join(students, 'Chiara', 'boxkind.c'), 'int main(void) { return 0 }\n');
  const page = join(folder, 'classe.html');
  try {
    execFileSync(checker, ['-j', '2', '--html', page, '--classe', students], { stdio: 'ignore' });
  } catch (failed) {
    if (failed.status !== 1) throw failed;
  }
  return page;
}

// Whether the last report on the page is rendered (a folded one is not).
const lastReportShows = (page) => page.locator('details section').last().evaluate((s) => s.checkVisibility());

// The right edge of the class's table, and how wide the page has become.
const widths = (page) => page.evaluate(() => ({
  table: Math.ceil(document.querySelector('table.classe').getBoundingClientRect().right),
  page: document.documentElement.scrollWidth,
}));

// A4 in landscape less the page's margins of 12 mm, in CSS pixels.
const printedWidth = Math.floor(((297 - 2 * 12) / 25.4) * 96);

test('the class page: accessible, self-contained, 1280 pixels wide, printed on A4 in landscape, linked', async () => {
  const scratch = mkdtempSync(join(tmpdir(), 'quaderno-class-page-'));
  const browser = await launch();
  try {
    const file = classPage(scratch);
    const errors = [];
    const page = await openPage(browser, { viewport: { width: 1280, height: 800 } }, (error) => errors.push(error));
    const url = pathToFileURL(file).href;
    const fetched = [];
    page.on('request', (request) => { if (!request.url().startsWith(url)) fetched.push(request.url()); });
    await page.goto(url);
    await page.addScriptTag({ path: axePath });
    const violations = async () => (await page.evaluate(() => window.axe.run(document)))
      .violations.map(({ id, impact, nodes }) => `${id} (${impact}): ${nodes.map((n) => n.target.join(' ')).join(', ')}`);
    const folded = await violations();
    assert.match(await page.title(), /^Classe 3B, \d+°? \p{L}+ \d{4} — quaderno-check$/u);
    assert.equal(await page.locator('table.classe thead th').count(), 12);
    const screen = await widths(page);
    assert.ok(screen.table <= 1280 && screen.page === 1280, JSON.stringify(screen));
    assert.equal(await lastReportShows(page), false);
    await page.screenshot({ path: join(artefacts, 'class_page.png'), fullPage: true });

    // Printed: the table fits the sheet's width, the folded reports show,
    // and the sheet is A4 in landscape (842 by 595 points).
    await page.emulateMedia({ media: 'print' });
    await page.setViewportSize({ width: printedWidth, height: 700 });
    const printed = await widths(page);
    assert.ok(printed.table <= printedWidth && printed.page <= printedWidth, JSON.stringify(printed));
    assert.equal(await lastReportShows(page), true, 'a folded report is left out of the printed page');
    const pdf = await page.pdf({ path: join(artefacts, 'class_page.pdf'), preferCSSPageSize: true });
    assert.match(pdf.toString('latin1'), /\/MediaBox \[0 0 84[12]\.\d+ 59[45]\.\d+\]/);
    // Printing opened every report: the page as it was, for the links.
    await page.emulateMedia({ media: 'screen' });
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.reload();
    await page.addScriptTag({ path: axePath });

    // Every cell leads to its report, which opens; Bruno's longside lists
    // its one fault once.
    const links = await page.locator('table.classe td a').evaluateAll((as) => as.map((a) => a.getAttribute('href')));
    assert.ok(links.length > 25, `${links.length} links`);
    for (const href of links)
      assert.equal(await page.locator(`section${href}`).count(), 1, `${href} leads nowhere`);
    await page.locator('tr', { hasText: 'Bruno' }).locator('td a').first().click();
    const report = page.locator('section[id$="-longside"]', { hasText: 'manca uno spazio' });
    assert.equal(await report.isVisible(), true);
    assert.equal(await report.locator('li').count(), 1);
    const open = await violations();
    await page.screenshot({ path: join(artefacts, 'class_page_report.png') });

    // The pair too alike, side by side.
    const pair = page.locator('section.coppia');
    assert.equal(await pair.count(), 1);
    assert.match(await pair.locator('h3').innerText(), /^Matteo e Nicola \(stockorder\)$/);
    await pair.scrollIntoViewIfNeeded();
    await pair.screenshot({ path: join(artefacts, 'class_page_pair.png') });

    assert.deepEqual({ folded, open }, { folded: [], open: [] });
    // axe-core, added inline by the test, is fetched by no request.
    assert.deepEqual(fetched, []);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    rmSync(scratch, { recursive: true, force: true });
  }
});
