// The C and C++ compiler in a module worker of its own: clang and wasm-ld
// from the pinned @yowasp/clang, bundled with this file into the site's
// compiler/compiler-worker.js beside the compiler's files (web/tools/
// compiler-files.js), so that it fetches them from its own folder. It is
// started only when a student first compiles, and ended when no editor is
// open (compiler.js).
//
// Messages in: { load } fetches the compiler for C, posting { progress: {
// done, total } } in bytes as they travel and then { ready }; { loadCxx }
// fetches what C++ adds, posting its progress and then { cxxReady }; {
// compile: { name, source (text, or bytes), language ('c' or 'c++'), suspendable } }
// compiles, posting { compiled: { wasm (an ArrayBuffer, or null), output } }:
// the compiler's and the linker's diagnostics as they write them. After a
// first C++ compile it builds the precompiled header, between { precompiling:
// true } and { precompiling: false }.
// `suspendable` asks for a program that can wait without JavaScript promise
// integration: binaryen's asyncify pass, as the reference programs have, run
// here with binaryen's own WebAssembly build, fetched only then. A failure
// of the worker's own is posted as { failed: message }.
import studentConsole from './student-console.c';
import conio from '../../check/student/conio.h';
import windows from './windows.h';
import { precompiled, keepPrecompiled } from './precompiled.js';
import { tree } from './ustar.js';

const folder = new URL('./', import.meta.url);
const realFetch = globalThis.fetch;

// A fetch that reports the bytes fetched so far of the compiler's files
// `files` (from compiler.json), as they travel. The host may send a file
// compressed (brotli or gzip), which the fetch undoes, so what arrives is
// counted in the compressed file's proportion.
function countingFetch(files, report) {
  const sizes = new Map(files.map((file) => [file.name, file]));
  const done = new Map();
  const travelled = (file, encoding) => ({ br: file.br, gzip: file.gzip })[encoding] ?? file.plain;
  let total = files.reduce((sum, file) => sum + file.br, 0);
  return async (input, init) => {
    const response = await realFetch(input, init);
    const file = sizes.get(new URL(input).pathname.split('/').pop());
    if (!file || !response.body) return response;
    const encoding = response.headers.get('content-encoding');
    total += travelled(file, encoding) - file.br;
    let arrived = 0;
    const counted = response.body.pipeThrough(new TransformStream({
      transform(chunk, stream) {
        arrived += chunk.length;
        done.set(file.name, (arrived / file.plain) * travelled(file, encoding));
        report([...done.values()].reduce((sum, bytes) => sum + bytes, 0), total);
        stream.enqueue(chunk);
      },
    }));
    // WebAssembly.compileStreaming wants a module served as
    // application/wasm, which a plain static host may not say.
    const headers = new Headers(response.headers);
    if (file.name.endsWith('.wasm')) headers.set('content-type', 'application/wasm');
    return new Response(counted, { status: response.status, statusText: response.statusText, headers });
  };
}

// Posts the progress a tenth of a second at most, which is often enough for
// a progress bar.
function progress() {
  let reported = 0;
  return (done, total) => {
    if (performance.now() - reported < 100 && done < total) return;
    reported = performance.now();
    postMessage({ progress: { done: Math.round(done), total } });
  };
}

let clang;         // the package, once loaded
let manifest;      // compiler.json
let cxx = null;    // what C++ adds: its headers and libraries as a tree
let pch = null;    // the precompiled header, once built or found kept

async function load() {
  manifest = await (await realFetch(new URL('compiler.json', folder))).json();
  globalThis.fetch = countingFetch(manifest.files, progress());
  clang = await import('@yowasp/clang');
  // With no arguments, the compiler only fetches and compiles its files.
  await clang.runLLVM(null, {}, { fetchProgress: () => {} });
  postMessage({ ready: true });
}

async function loadCxx() {
  if (!cxx) {
    const fetchCounting = countingFetch(manifest.cxxFiles, progress());
    const response = await fetchCounting(new URL(manifest.cxxFiles[0].name, folder).href);
    if (!response.ok) throw new Error(`${manifest.cxxFiles[0].name}: ${response.status}`);
    cxx = tree(new Uint8Array(await response.arrayBuffer()));
    pch = await precompiled(pchKey()).catch(() => null);
  }
  postMessage({ cxxReady: true });
}

// Every compile: the warnings a teacher wants seen, and a format that does
// not match its argument an error (scanf("%d", x) would otherwise run and
// read into address 0); the page's conio.h and windows.h; clock() as the
// C library offers it on WASI.
const common = ['--target=wasm32-wasip1', '-O1', '-Wall', '-Werror=format', '-fno-color-diagnostics',
  '-isystem', '/quaderno', '-D_WASI_EMULATED_PROCESS_CLOCKS'];
// C++ without exceptions, as the package's libc++abi is built, with the
// headers of what C++ adds.
const flags = {
  c: [...common, '-std=c17'],
  'c++': [...common, '-std=c++17', '-fno-exceptions', '-nostdinc++', '-isystem', '/cxx/include/c++/v1'],
};
// The stack comes first in memory, so that a recursion without end traps
// rather than overwrite the program's data, and memory stops at 256 MiB,
// where malloc returns NULL. The linker says where main is defined, if it
// is (a program without it links, and would end at once).
const linking = ['-Wl,--stack-first,-z,stack-size=1048576,--max-memory=268435456', '-lwasi-emulated-process-clocks',
  '-Wl,--trace-symbol=__main_void,--trace-symbol=__main_argc_argv'];
const driver = { c: 'clang', 'c++': 'clang++' };
const extension = { c: 'c', 'c++': 'cpp' };

// <iostream>, the header that makes a C++ compile slow, parsed once into a
// precompiled header. It serves only a source that includes <iostream>
// itself, so that a compile never sees a header its source does not include:
// a program that forgets an #include fails with the header kept as without.
const pchHeader = '#include <iostream>\n';
const includesIostream = (source) => /^[ \t]*#[ \t]*include[ \t]*<iostream>/m.test(source);
// A precompiled header serves only the compiler and the flags it was built with.
const pchKey = () => JSON.stringify([manifest.version, flags['c++'], pchHeader]);

// Runs the compiler's `driver` with `args` on `files`: { files (the folder
// after the run), output }.
function run(command, args, files) {
  let output = '';
  const decoder = new TextDecoder();
  const written = (bytes) => { if (bytes) output += decoder.decode(bytes, { stream: true }); };
  try {
    return { files: clang.commands[command](args, files, { stdout: written, stderr: written, synchronously: true, decodeASCII: false }), output };
  } catch (error) {
    if (!(error instanceof clang.Exit)) throw error;
    return { files: null, output };
  }
}

// The files every compile in `language` sees beside the source.
function sharedFiles(language) {
  const files = { quaderno: { 'conio.h': conio, 'windows.h': windows } };
  if (language === 'c++') files.cxx = cxx;
  return files;
}

// The page's console (student-console.c), compiled once per language.
const consoleObjects = new Map();
function consoleObject(language) {
  if (!consoleObjects.has(language)) {
    const source = `student-console.${extension[language]}`;
    const { files, output } = run(driver[language], [...flags[language], '-c', source, '-o', 'student-console.o'],
      { ...sharedFiles(language), [source]: studentConsole });
    if (!files) throw new Error(`student-console: ${output}`);
    consoleObjects.set(language, files['student-console.o']);
  }
  return consoleObjects.get(language);
}

// Schools teach `void main`, which the C compilers of Dev-C++ and Code::Blocks
// take with a warning and clang refuses: it is compiled as `int main`, the
// same number of letters, so that every diagnostic keeps its line and column.
// Their C++ compiler refuses it too, and so does the page.
// A source given as bytes (a class's file, saved in whatever encoding) keeps
// every byte: each is a character of its own while it is rewritten.
const intMain = (text) => text.replace(/\bvoid(?=\s+main\s*\()/g, 'int ');
const asIntMain = (source) => (typeof source === 'string' ? intMain(source)
  : Uint8Array.from(intMain(Array.from(source, (byte) => String.fromCharCode(byte)).join('')), (c) => c.charCodeAt(0)));

// The linker's lines about main: where it is defined, if it is; taken out of
// the output, and said as the linker says a function missing when only the
// C library's stand-in is there.
const mainTrace = /^.*: (?:definition of|reference to) (?:__main_void|__main_argc_argv|undefined_weak:main)\n/gm;
function withoutMainTrace(output) {
  const defined = /^(?!.*libc\.a).*: definition of __main_(?:void|argc_argv)$/m.test(output);
  return { output: output.replace(mainTrace, ''), defined };
}

function compile({ name, source, language }) {
  const file = `${name}.${extension[language]}`;
  const usePch = language === 'c++' && pch !== null && includesIostream(source);
  const args = [...flags[language], ...(usePch ? ['-include-pch', '/pch/quaderno.pch'] : []), ...linking,
    ...(language === 'c++' ? ['-L/cxx/lib/wasm32-wasip1'] : []), file, 'student-console.o', '-o', 'program.wasm'];
  const files = { ...sharedFiles(language), [file]: language === 'c' ? asIntMain(source) : source,
    'student-console.o': consoleObject(language) };
  if (usePch) files.pch = { 'quaderno.hpp': pchHeader, 'quaderno.pch': pch };
  const ran = run(driver[language], args, files);
  // A precompiled header the compiler does not take is dropped, and the
  // source compiled without it.
  if (usePch && !ran.files && /precompiled|PCH|AST file/.test(ran.output)) {
    pch = null;
    return compile({ name, source, language });
  }
  const { output, defined } = withoutMainTrace(ran.output);
  const wasm = ran.files?.['program.wasm'] ?? null;
  if (wasm && !defined) return { wasm: null, output: `${output}wasm-ld: error: undefined symbol: main\n` };
  return { wasm, output };
}

// Builds the precompiled header, once, after a first C++ compile has been
// answered, and keeps it for the next visit.
// The page is told while it lasts, so that it does not take the worker's
// silence meanwhile for a fault.
async function precompile() {
  if (pch || !cxx) return;
  postMessage({ precompiling: true });
  try {
    const { files } = run('clang++', [...flags['c++'], '-x', 'c++-header', '/pch/quaderno.hpp', '-o', '/pch/quaderno.pch'],
      { ...sharedFiles('c++'), pch: { 'quaderno.hpp': pchHeader } });
    pch = files?.pch?.['quaderno.pch'] ?? null;
  } finally {
    postMessage({ precompiling: false });
  }
  if (pch) await keepPrecompiled(pchKey(), pch).catch(() => {});
}

self.onmessage = async ({ data }) => {
  try {
    if (data.load) await load();
    if (data.loadCxx) await loadCxx();
    if (data.compile) {
      const compiled = compile(data.compile);
      if (compiled.wasm && data.compile.suspendable) compiled.wasm = await suspendable(compiled.wasm);
      const wasm = compiled.wasm && compiled.wasm.slice().buffer;
      postMessage({ compiled: { ...compiled, wasm } }, wasm ? [wasm] : []);
      if (data.compile.language === 'c++') setTimeout(() => precompile().catch(() => {}));
    }
  } catch (error) {
    postMessage({ failed: String(error?.message ?? error) });
  }
};

// A program made able to wait in a read, a sleep or for a key without
// promise integration.
async function suspendable(wasm) {
  const { default: binaryen } = await import('binaryen');
  const module = binaryen.readBinary(wasm);
  binaryen.setOptimizeLevel(1);
  binaryen.setPassArgument('asyncify-imports',
    'wasi_snapshot_preview1.fd_read,wasi_snapshot_preview1.poll_oneoff,quaderno.key,quaderno.key_waiting');
  module.runPasses(['asyncify']);
  const made = module.emitBinary();
  module.dispose();
  return made;
}
