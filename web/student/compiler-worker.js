// The C compiler in a module worker of its own: clang and wasm-ld from the
// pinned @yowasp/clang, bundled with this file into the site's
// compiler/compiler-worker.js beside the compiler's files (web/tools/
// compiler-files.js), so that it fetches them from its own folder. It is
// started only when a student first compiles, and ended when no editor is
// open (compiler.js).
//
// Messages in: { load } fetches the compiler, posting { progress: { done,
// total } } in bytes as they travel and then { ready }; { compile: { name,
// source, suspendable } } compiles, posting { compiled: { wasm (an
// ArrayBuffer, or null), output } }: clang's diagnostics as it writes them.
// `suspendable` asks for a program that can wait without JavaScript promise
// integration: binaryen's asyncify pass, as the reference programs have, run
// here with binaryen's own WebAssembly build, fetched only then.
import unbuffered from './unbuffered.c';

const folder = new URL('./', import.meta.url);

// The compiler's fetch: reports the bytes fetched so far of its files, as
// they travel. The host may send a file compressed (brotli or gzip), which
// the fetch undoes, so what arrives is counted in the compressed file's
// proportion.
async function countingFetch(report) {
  const { files } = await (await fetch(new URL('compiler.json', folder))).json();
  const sizes = new Map(files.map((file) => [file.name, file]));
  const done = new Map();
  const travelled = (file, encoding) => ({ br: file.br, gzip: file.gzip })[encoding] ?? file.plain;
  let total = files.reduce((sum, file) => sum + file.br, 0);
  const realFetch = globalThis.fetch;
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

let clang;  // the package, once loaded

async function load() {
  // A tenth of a second between reports is often enough for a progress bar.
  let reported = 0;
  const progress = (done, total) => {
    if (performance.now() - reported < 100 && done < total) return;
    reported = performance.now();
    postMessage({ progress: { done: Math.round(done), total } });
  };
  globalThis.fetch = await countingFetch(progress);
  clang = await import('@yowasp/clang');
  // With no arguments, the compiler only fetches and compiles its files.
  await clang.runLLVM(null, {}, { fetchProgress: () => {} });
  postMessage({ ready: true });
}

// C17 with the warnings a teacher wants seen, and a format that does not match
// its argument an error: scanf("%d", x) would otherwise run and read into
// address 0. The stack comes first in memory, so that a recursion without
// end traps rather than overwrite the program's data, and memory stops at
// 256 MiB, where malloc returns NULL.
const flags = ['--target=wasm32-wasip1', '-std=c17', '-O1', '-Wall', '-Werror=format', '-fno-color-diagnostics',
  '-Wl,--stack-first,-z,stack-size=1048576,--max-memory=268435456'];

// Schools teach `void main`, which the compilers of Dev-C++ and Code::Blocks
// take with a warning and clang refuses: it is compiled as `int main`, the
// same number of letters, so that every diagnostic keeps its line and column.
const asIntMain = (source) => source.replace(/\bvoid(?=\s+main\s*\()/g, 'int ');

function compile({ name, source, suspendable }) {
  const file = `${name}.c`;
  let output = '';
  const decoder = new TextDecoder();
  const written = (bytes) => { if (bytes) output += decoder.decode(bytes, { stream: true }); };
  let wasm = null;
  try {
    const files = clang.commands.clang([...flags, file, 'unbuffered.c', '-o', 'program.wasm'],
      { [file]: asIntMain(source), 'unbuffered.c': unbuffered }, { stdout: written, stderr: written, synchronously: true, decodeASCII: false });
    wasm = files['program.wasm'];
  } catch (error) {
    if (!(error instanceof clang.Exit)) throw error;
  }
  return { wasm, output };
}

self.onmessage = async ({ data }) => {
  try {
    if (data.load) await load();
    if (data.compile) {
      const compiled = compile(data.compile);
      if (compiled.wasm && data.compile.suspendable) compiled.wasm = await suspendable(compiled.wasm);
      const wasm = compiled.wasm && compiled.wasm.slice().buffer;
      postMessage({ compiled: { ...compiled, wasm } }, wasm ? [wasm] : []);
    }
  } catch (error) {
    postMessage({ failed: String(error?.message ?? error) });
  }
};

// A program made able to wait in a read without promise integration.
async function suspendable(wasm) {
  const { default: binaryen } = await import('binaryen');
  const module = binaryen.readBinary(wasm);
  binaryen.setOptimizeLevel(1);
  binaryen.setPassArgument('asyncify-imports', 'wasi_snapshot_preview1.fd_read');
  module.runPasses(['asyncify']);
  const made = module.emitBinary();
  module.dispose();
  return made;
}
