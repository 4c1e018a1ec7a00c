// quaderno-sito started for the browser tests and the benchmark as a teacher
// starts it, on the built site, with the browser's helpers of the page's own
// tests (web/tests/browser.js: Debian's Chromium through playwright-core),
// found where QUADERNO_BROWSER_HELPERS says.
import { spawn } from 'node:child_process';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
export const browser = await import(process.env.QUADERNO_BROWSER_HELPERS || resolve(here, '../../web/tests/browser.js'));
export const program = process.env.QUADERNO_SITO || resolve(here, '../../build/server/quaderno-sito');

// Starts quaderno-sito with `options` on the built site, on a free port and
// without opening a browser; resolves once it says where it serves, with
// that address (`url`), the students' for --rete (`students`), what it has
// said, and `stop`, which ends it as Ctrl+C does.
export function start(...options) {
  const child = spawn(program, ['--sito', browser.siteDir, '--porta', '0', '--senza-browser', ...options],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  let said = '';
  let errors = '';
  child.stderr.on('data', (data) => { errors += data; });
  const ended = new Promise((done) => child.on('exit', (code) => done(code)));
  return new Promise((ready, failed) => {
    child.stdout.on('data', (data) => {
      said += data;
      const local = said.match(/(?:quaderno è aperto su|Su questo computer:) (http:\/\/127\.0\.0\.1:\d+\/)\n/);
      if (!local) return;
      ready({
        url: local[1],
        students: said.match(/^Gli studenti aprono: (\S+)\n/m)?.[1],
        said: () => said,
        stop: () => { child.kill('SIGINT'); return ended; },
      });
    });
    ended.then((code) => failed(new Error(`quaderno-sito ended with ${code} before serving:\n${said}${errors}`)));
  });
}
