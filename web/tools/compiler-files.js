#!/usr/bin/env node
// Writes the site's C compiler, from the pinned @yowasp/clang in
// web/node_modules, into a folder of the site (cmake/web_site.cmake runs it):
//   node web/tools/compiler-files.js <folder>
// The compiler's modules as they are; its resources trimmed to what a C
// program needs (the wasi-libc headers, the clang headers that the C
// headers include, the C library, its start files and the compiler's
// built-in functions), 2 MB of 30; what C++ adds (libc++'s headers but
// those of C++03, libc++ and libc++abi), apart, fetched on the first C++
// compile; beside each file its brotli and gzip copies for a host that
// serves them; and compiler.json, which names the files with their sizes in
// each form (`files` for C, `cxxFiles` for what C++ adds) and the package's
// version. A file whose copies are there from a run before, for the same
// bytes, keeps them: brotli at its best takes minutes.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { entries } from '../student/ustar.js';

const [folder] = process.argv.slice(2);
if (!folder) {
  console.error('usage: compiler-files.js <folder>');
  process.exit(2);
}
const packageDir = dirname(dirname(fileURLToPath(import.meta.resolve('@yowasp/clang'))));
const gen = join(packageDir, 'gen');
const { version } = JSON.parse(readFileSync(join(packageDir, 'package.json'), 'utf8'));

// The clang headers that the C library's headers include, or that C17
// defines and the C library leaves to the compiler.
const compilerHeaders = new Set(['float.h', 'inttypes.h', 'iso646.h', 'limits.h', 'stdalign.h', 'stdarg.h',
  'stdatomic.h', 'stdbool.h', 'stddef.h', 'stdint.h', 'stdnoreturn.h', 'tgmath.h']);
const kept = [
  (name) => /^include\/__std(def|arg)_[\w]+\.h$/.test(name) || compilerHeaders.has(name.slice('include/'.length)),
  (name) => name.startsWith('include/wasm32-wasip1/') && !name.startsWith('include/wasm32-wasip1/c++/'),
  (name) => /^lib\/wasm32-wasip1\/(crt1(-command)?\.o|libc\.a|libm\.a|libwasi-emulated-process-clocks\.a)$/.test(name),
  (name) => name === 'lib/wasm32-unknown-wasip1/libclang_rt.builtins.a',
];
const keptForCxx = [
  (name) => name.startsWith('include/c++/v1/') && !/^include\/c\+\+\/v1\/(__cxx03\/|module\.modulemap$|libcxx\.imp$)/.test(name),
  (name) => /^lib\/wasm32-wasip1\/libc\+\+(abi)?\.a$/.test(name),
];

// A ustar archive of `files` (with their folders) that the package's
// unpacker reads: names in the name field alone, so at most 100 bytes.
function archive(files) {
  const blocks = [];
  const header = (name, type, size) => {
    if (name.length > 100) throw new Error(`${name}: a name longer than the unpacker reads`);
    const block = Buffer.alloc(512);
    block.write(name, 0);
    block.write(type === '5' ? '0000755\0' : '0000644\0', 100);
    block.write('0000000\0', 108);
    block.write('0000000\0', 116);
    block.write(`${size.toString(8).padStart(11, '0')}\0`, 124);
    block.write('00000000000\0', 136);
    block.write('        ', 148);
    block.write(type, 156);
    block.write('ustar\x0000', 257);
    let sum = 0;
    for (const byte of block) sum += byte;
    block.write(`${sum.toString(8).padStart(6, '0')}\0 `, 148);
    return block;
  };
  const folders = new Set();
  for (const { name, data } of files) {
    const parts = name.split('/');
    for (let depth = 1; depth < parts.length; ++depth) {
      const folder = parts.slice(0, depth).join('/');
      if (!folders.has(folder)) {
        folders.add(folder);
        blocks.push(header(folder, '5', 0));
      }
    }
    blocks.push(header(name, '0', data.length), Buffer.from(data), Buffer.alloc((512 - (data.length % 512)) % 512));
  }
  blocks.push(Buffer.alloc(1024));
  return Buffer.concat(blocks);
}

const resources = [...entries(readFileSync(join(gen, 'llvm-resources.tar')))].filter(({ type }) => type === '0');

// An archive of the resources that `rules` keep, each rule keeping one at least.
function trimmedResources(rules) {
  const files = resources.filter(({ name }) => rules.some((rule) => rule(name)));
  for (const rule of rules) {
    if (!files.some(({ name }) => rule(name))) throw new Error(`@yowasp/clang ${version}: no file kept by ${rule}`);
  }
  return archive(files);
}

// Writes `data` as `name` in the folder, with its compressed copies, and
// returns its sizes.
function write(name, data) {
  const path = join(folder, name);
  const copies = [`${path}.br`, `${path}.gz`];
  if (!(existsSync(path) && copies.every(existsSync) && readFileSync(path).equals(data))) {
    writeFileSync(path, data);
    writeFileSync(copies[0], brotliCompressSync(data, {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_LGWIN]: 24,
        [constants.BROTLI_PARAM_SIZE_HINT]: data.length },
    }));
    writeFileSync(copies[1], gzipSync(data, { level: 9 }));
  }
  const [br, gzip] = copies.map((copy) => readFileSync(copy).length);
  return { name, plain: data.length, br, gzip };
}

mkdirSync(folder, { recursive: true });
const files = [write('llvm-resources.tar', trimmedResources(kept))];
for (const module of ['llvm.core.wasm', 'llvm.core2.wasm', 'llvm.core3.wasm', 'llvm.core4.wasm']) {
  files.push(write(module, readFileSync(join(gen, module))));
}
const cxxFiles = [write('cxx-resources.tar', trimmedResources(keptForCxx))];
writeFileSync(join(folder, 'compiler.json'), `${JSON.stringify({ version, files, cxxFiles }, null, 1)}\n`);
