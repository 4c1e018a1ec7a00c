#!/usr/bin/env node
// Writes the licences of what the site ships from npm and beside it, one
// text file (cmake/web_site.cmake runs it):
//   node web/tools/licenses.js <licenses.txt>
// Every package that package-lock.json installs for the site itself (not
// for its tests or its build) with its LICENSE file or, where the package
// ships none, its licence's name; then web/tools/licenses/*.txt, the
// licences of LLVM and wasi-libc, which the C compiler's package holds and
// ships but does not write out.
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const web = join(dirname(fileURLToPath(import.meta.url)), '..');
const [output] = process.argv.slice(2);
const { packages } = JSON.parse(readFileSync(join(web, 'package-lock.json'), 'utf8'));

const rule = '='.repeat(78);
const sections = [];
for (const [path, { version, license, dev }] of Object.entries(packages)) {
  if (path === '' || dev) continue;
  const folder = join(web, path);
  const name = path.replace(/^.*node_modules\//, '');
  const file = readdirSync(folder).find((entry) => /^licen[cs]e(\.(md|txt))?$/i.test(entry));
  const text = file ? readFileSync(join(folder, file), 'utf8') : `Licensed under ${license}; the package ships no licence text.`;
  sections.push(`${name} ${version} (${license})\n\n${text.trim()}`);
}
const own = join(web, 'tools', 'licenses');
for (const file of readdirSync(own).sort()) sections.push(readFileSync(join(own, file), 'utf8').trim());
if (!existsSync(dirname(output))) throw new Error(`${dirname(output)}: no such folder`);
writeFileSync(output, `The licences of what this site ships besides its own code.\n\n${sections.join(`\n\n${rule}\n\n`)}\n`);
