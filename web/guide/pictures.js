#!/usr/bin/env node
// Takes the guide's pictures again, in headless Chromium driven by the
// browser tests' helpers, from the built site and quaderno-check:
//   node web/guide/pictures.js
// (QUADERNO_SITE and QUADERNO_CHECK name others than build/web/site and
// build/check/quaderno-check.) The pictures are committed beside GUIDA.md
// rather than taken by the build: GUIDA.md shows them in the repository,
// where nothing is built, and a build must make the same site with or
// without Chromium, whose fonts would change their bytes. Run it when what
// they show changes, and look at them before committing.
//   exercise.png  the page with boxkind finished, on a small laptop
//   report.png    the editor with the report of a boxkind that calls a
//                 cube a solid, the example of GUIDA.md
//   class.png     the table of a small class, as quaderno-check --html
//                 writes it
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { enter, finished, launch, missingTools, openPage, serve } from '../tests/browser.js';
import { check, openEditor, write } from '../tests/editing.js';

const here = dirname(fileURLToPath(import.meta.url));
const fixtures = resolve(here, '../../check/tests/fixtures');
const commandLine = process.env.QUADERNO_CHECK || resolve(here, '../../build/check/quaderno-check');
// Wide enough for the menu beside a window, narrow enough that the text
// stays readable in the guide's column; the report's lines want the width
// of a laptop's screen.
const laptop = { viewport: { width: 960, height: 600 } };
const wide = { viewport: { width: 1280, height: 800 } };
// The class's page as wide as the guide's column shows it unscaled.
const column = { viewport: { width: 720, height: 800 } };

// The boxkind of GUIDA.md's report: right but for the cube, called a solid.
const boxkind = `#include <stdio.h>

int main()
{
    float a, b, c;
    printf("introduci 3 misure A,B e C di un parallelepipedo potenziale \\n");
    scanf("%f %f %f", &a, &b, &c);
    printf("il parallelepipedo potenziale è un: ");
    if (a == 0 && b == 0 && c == 0)
        printf("PUNTO");
    else if ((a == 0 && b == 0) || (a == 0 && c == 0) || (b == 0 && c == 0))
        printf("SEGMENTO");
    else if (a == 0 || b == 0 || c == 0)
        printf("RETTANGOLO");
    else
        printf("SOLIDO");
    return 0;
}
`;

async function exercise(page, url) {
  await page.goto(url);
  await page.locator('button[data-program="boxkind"]').click();
  await page.locator('section.window .line').waitFor();
  await enter(page, '2 0 3');
  await finished(page.locator('section.window'));
  await page.screenshot({ path: join(here, 'exercise.png') });
}

async function report(page, url) {
  await page.goto(url);
  const editor = await openEditor(page, 'boxkind');
  await write(editor, boxkind);
  await check(editor);
  // The failing case at the foot of the windows' column, the cases that
  // passed and the end of the code above it.
  await editor.locator('.report details[open]').evaluate((opened) => opened.scrollIntoView({ block: 'end' }));
  const box = await page.locator('#windows').boundingBox();
  await page.screenshot({ path: join(here, 'report.png'), clip: box });
}

// A right program of each of four exercises (check/tests/fixtures/class/,
// whose sources may include the checker's fixture they are made of), and
// what the students of the class changed in them: a fault of the fixture
// turned on by its macro, a text replaced, or no file.
const exercises = ['longside', 'boxkind', 'evenodd', 'stockorder'];
const students = {
  'Bianchi Giulia': {},
  'Colombo Luca': { longside: 'MISSING_BLANK', stockorder: 'CORRECTED' },
  'Esposito Sara': { boxkind: ['&c);', '&c)'], evenodd: null },
  'Ferrari Marco': { longside: 'MISSING_BLANK', boxkind: 'WRONG_VERDICT', stockorder: 'CORRECTED' },
  'Rossi Mario': { longside: 'MISSING_BLANK', stockorder: 'CORRECTED' },
};

function rightSource(name) {
  const source = readFileSync(join(fixtures, 'class', `${name}.c`), 'utf8');
  const included = /#include "\.\.\/(\w+\.c)"/.exec(source);
  return included ? readFileSync(join(fixtures, included[1]), 'utf8') : source;
}

function changed(source, change) {
  if (typeof change === 'string') return `#define ${change}\n${source}`;
  return change ? source.replace(...change) : source;
}

function writeClass(folder) {
  for (const [student, changes] of Object.entries(students)) {
    mkdirSync(join(folder, student), { recursive: true });
    for (const name of exercises) {
      if (changes[name] === null) continue;
      writeFileSync(join(folder, student, `${name}.c`), changed(rightSource(name), changes[name]));
    }
  }
}

async function classTable(page) {
  const scratch = mkdtempSync(join(tmpdir(), 'quaderno-guide-'));
  try {
    writeClass(join(scratch, '3B'));
    const html = join(scratch, '3B.html');
    try {
      execFileSync(commandLine, ['--classe', join(scratch, '3B'), '--html', html], { stdio: 'ignore' });
    } catch (failed) {
      if (failed.status !== 1) throw failed;  // 1: not every program passes, as meant
    }
    await page.goto(`file://${html}`);
    // From the title to the faults the class shares.
    const shared = await page.locator('h2 + ul').first().boundingBox();
    const width = page.viewportSize().width;
    await page.screenshot({ path: join(here, 'class.png'), clip: { x: 0, y: 0, width, height: shared.y + shared.height + 16 } });
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

const missing = await missingTools();
if (missing) {
  console.error(`the pictures cannot be taken: ${missing}`);
  process.exit(1);
}
const site = await serve();
const browser = await launch();
const errors = [];
try {
  for (const [take, size] of [[exercise, laptop], [report, wide]]) {
    const page = await openPage(browser, size, (error) => errors.push(error));
    await take(page, site.url);
    await page.context().close();
  }
  const page = await openPage(browser, column, (error) => errors.push(error));
  await classTable(page);
} finally {
  await browser.close();
  await site.close();
}
if (errors.length > 0) {
  console.error(`the page logged errors:\n${errors.join('\n')}`);
  process.exit(1);
}
