// The built site served on the loopback interface, and Debian's Chromium
// driven through playwright-core (never a downloaded browser); shared by the
// page's tests and the first-prompt benchmark. Where either tool is missing,
// the caller is told what to install.
import { createServer } from 'node:http';
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
export const siteDir = process.env.QUADERNO_SITE || resolve(here, '../../build-web/site');
export const artefactsDir = process.env.QUADERNO_ARTEFACTS || resolve(here, '../../build-web/artefacts');
const chromiumPath = process.env.QUADERNO_CHROMIUM || '/usr/bin/chromium';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.txt': 'text/plain; charset=utf-8',
};

// The precompressed copy of `file` that the request accepts, as a host set
// up for them serves it (README): [the copy's path, its encoding], or null.
function precompressed(request, file) {
  const accepted = request.headers['accept-encoding'] ?? '';
  for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
    if (accepted.includes(encoding) && existsSync(file + suffix)) return [file + suffix, encoding];
  }
  return null;
}

// Serves `root` as a static host would, on 127.0.0.1 and a free port, with
// the precompressed copies of the files that have them; `sent` counts the
// bytes of each body sent.
export async function serve(root = resolve(siteDir)) {
  const sent = { bytes: 0 };
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    const file = normalize(join(root, path.endsWith('/') ? `${path}index.html` : path));
    try {
      if (!file.startsWith(root)) throw new Error('outside the site');
      const [sentFile, encoding] = precompressed(request, file) ?? [file, null];
      const body = await readFile(sentFile);
      const headers = { 'content-type': types[extname(file)] ?? 'application/octet-stream', vary: 'accept-encoding' };
      if (encoding) headers['content-encoding'] = encoding;
      response.writeHead(200, headers);
      sent.bytes += body.length;
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    sent,
    close: () => new Promise((done) => server.close(done)),
  };
}

// axe-core's script, which the accessibility tests run in the page, or null
// when it is not installed.
const axePath = (() => {
  try {
    return createRequire(import.meta.url).resolve('axe-core/axe.min.js');
  } catch {
    return null;
  }
})();

// Returns what must be done before Chromium can be driven, or null; with
// `axe`, before axe-core can be run in it too.
export async function missingTools({ axe = false } = {}) {
  if (!existsSync(join(siteDir, 'index.html'))) return `build the site in ${siteDir} (cmake --workflow --preset web)`;
  try {
    await import('playwright-core');
  } catch {
    return 'install playwright-core (npm ci in web/)';
  }
  if (!existsSync(chromiumPath)) return 'install chromium';
  if (axe && !axePath) return 'install axe-core (npm ci in web/)';
  return null;
}

// Runs axe-core on the page, with the rule on the size of touch targets:
// { passes: how many rules passed, violations: one line each, with the
// elements at fault }.
export async function axe(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: axePath });
  const { violations, passes } = await page.evaluate(() => window.axe.run(document, {
    rules: { 'target-size': { enabled: true } },
  }));
  return {
    passes: passes.length,
    violations: violations.map(({ id, impact, nodes }) => `${id} (${impact}): ${nodes.map((node) => node.target.join(' ')).join(', ')}`),
  };
}

// Waits until a window's screen ends with `text`.
export async function shown(window, text) {
  const screen = await window.locator('.text').elementHandle();
  await window.page().waitForFunction(([element, end]) => element.textContent.endsWith(end), [screen, text]);
}

// Waits until a window's program has ended; returns its screen's text.
export async function finished(window) {
  await window.locator('.hint').waitFor();
  return window.locator('.text').textContent();
}

// Types a line in the page and hands it on.
export async function enter(page, line) {
  await page.keyboard.type(line);
  await page.keyboard.press('Enter');
}

// Headless Chromium with nothing that reaches out to the network of its own
// accord.
const options = {
  executablePath: chromiumPath,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
};

// Opens a page in a fresh context of `browser`, which `options` may make a
// phone's, and hands `report` whatever the page logs as an error, throws, or
// fails to load.
export async function openPage(browser, options, report) {
  const page = await (await browser.newContext(options)).newPage();
  page.setDefaultTimeout(10000);
  page.on('console', (message) => { if (message.type() === 'error') report(message.text()); });
  page.on('pageerror', (error) => report(error.message));
  page.on('requestfailed', (request) => report(`${request.url()} failed`));
  page.on('response', (response) => { if (response.status() >= 400) report(`${response.url()}: ${response.status()}`); });
  return page;
}

// Starts Chromium, whose every context is a fresh private profile.
export async function launch() {
  const { chromium } = await import('playwright-core');
  return chromium.launch(options);
}

// Starts Chromium with an ordinary profile in the folder `profile`, as a
// person's browser; returns its one context.
export async function launchProfile(profile) {
  const { chromium } = await import('playwright-core');
  return chromium.launchPersistentContext(profile, options);
}
