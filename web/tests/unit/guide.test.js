// The guide's pages written from a small GUIDA.md by web/tools/guide.js, as
// the site's build runs it: its links and pictures made the site's, and what
// stops the build. node --test web/tests/unit
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const web = resolve(fileURLToPath(import.meta.url), '../../..');
const tool = join(web, 'tools', 'guide.js');
const installed = existsSync(join(web, 'node_modules', 'markdown-it-anchor'));

const guide = (students, teachers) => `# Guida\n\n${students}\n\n## Leggere il resoconto\n\nTesto.\n\n`
  + `# Per l'insegnante\n\n${teachers}\n\n## Moodle: VPL e CodeRunner\n\nTesto.\n`;

// Runs the tool on `source` in a scratch repository with one picture;
// returns its exit status, standard error and the two pages.
function write(source) {
  const root = mkdtempSync(join(tmpdir(), 'quaderno-guide-'));
  try {
    mkdirSync(join(root, 'web', 'guide'), { recursive: true });
    writeFileSync(join(root, 'web', 'guide', 'class.png'), '');
    writeFileSync(join(root, 'GUIDA.md'), source);
    writeFileSync(join(root, 'page.html'), '<title>@TITLE@</title><a href="guida.html">Guida</a>\n@GUIDE@');
    const run = spawnSync(process.execPath, [tool, join(root, 'GUIDA.md'), join(root, 'page.html'), join(root, 'site'),
      'guida.html', 'insegnante.html'], { encoding: 'utf8' });
    const page = (name) => (existsSync(join(root, 'site', name)) ? readFileSync(join(root, 'site', name), 'utf8') : '');
    return { status: run.status, error: run.stderr, students: page('guida.html'), teachers: page('insegnante.html') };
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
}

test('each top-level part is a page, and a link leads to the page its heading is on', { skip: !installed && 'npm ci in web/' }, () => {
  const { status, students, teachers } = write(guide(
    'Vedi [Per l\'insegnante](#per-linsegnante) e [il resoconto](#leggere-il-resoconto).',
    'Come si legge: [Leggere il resoconto](#leggere-il-resoconto); ![La classe](web/guide/class.png)'));
  assert.equal(status, 0);
  assert.match(students, /<title>Guida<\/title><a href="guida.html" aria-current="page">/);
  assert.match(students, /<h1 id="guida">Guida<\/h1>/);
  assert.match(students, /href="insegnante.html#per-linsegnante"/);
  assert.match(students, /href="#leggere-il-resoconto"/);
  assert.match(students, /<li><a href="#leggere-il-resoconto">Leggere il resoconto<\/a><\/li>/);
  assert.doesNotMatch(students, /Moodle/);
  assert.match(teachers, /<title>Per l'insegnante<\/title>/);
  assert.match(teachers, /<h2 id="moodle-vpl-e-coderunner">/);
  assert.match(teachers, /href="guida.html#leggere-il-resoconto"/);
  assert.match(teachers, /<img src="guide\/class.png" alt="La classe">/);
});

test('what would not work on the site stops the build, and says why', { skip: !installed && 'npm ci in web/' }, () => {
  const stops = [
    ['a link to no heading', guide('[Moodle](#moodle)', ''), /the link #moodle leads to no heading/],
    ['a link to a file of the repository', guide('[README](README.md)', ''), /the link README.md leads to no heading/],
    ['a picture elsewhere', guide('![Schermo](schermo.png)', ''), /the picture schermo.png is not in web\/guide\//],
    ['a picture that is not there', guide('![Schermo](web/guide/schermo.png)', ''), /the picture web\/guide\/schermo.png/],
    ['a third part', `${guide('', '')}\n# Altro\n`, /3 top-level headings, where the site has 2 pages/],
  ];
  for (const [what, source, said] of stops) {
    const { status, error } = write(source);
    assert.notEqual(status, 0, what);
    assert.match(error, said, what);
  }
});
