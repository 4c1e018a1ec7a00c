// The worker a student's program runs in (wasi-host.js), so that a program
// that loops freezes nothing: the page ends it with terminate(). Messages
// in: { start: { wasm, name } } (the program's bytes), then { input: text } for each text handed
// on and { endInput } at the end of input. Messages out: { output: bytes },
// gathered for a moment so that a program writing without end floods
// nothing, and last { exit: status } or { trap: the WebAssembly error's
// message }.
import { TypedAhead } from './line-discipline.js';
import { runStudentProgram } from './wasi-host.js';

const typed = new TypedAhead();
let inputEnded = false;
let wake = null;  // settles a read waiting for input

// What the program writes, posted at most every `gathering` milliseconds;
// beyond `kept` bytes unposted, the oldest are dropped, as a screen drops
// the lines it no longer shows.
const gathering = 16;
const kept = 1 << 20;
let unposted = [];
let unpostedSize = 0;
let postedAt = 0;

function post() {
  if (unpostedSize === 0) return;
  const output = new Uint8Array(unpostedSize);
  let at = 0;
  for (const part of unposted) {
    output.set(part, at);
    at += part.length;
  }
  unposted = [];
  unpostedSize = 0;
  postedAt = performance.now();
  postMessage({ output }, [output.buffer]);
}

const io = {
  write(bytes) {
    unposted.push(bytes.slice());
    unpostedSize += bytes.length;
    while (unpostedSize - unposted[0].length >= kept) unpostedSize -= unposted.shift().length;
    if (performance.now() - postedAt >= gathering) post();
  },
  read(size) {
    if (!typed.empty) return typed.take(size);
    if (inputEnded) return new Uint8Array(0);
    post();
    return new Promise((settle) => {
      wake = () => {
        wake = null;
        settle(io.read(size));
      };
    });
  },
};

async function start({ wasm, name }) {
  try {
    const status = await runStudentProgram(await WebAssembly.compile(wasm), name, io);
    post();
    postMessage({ exit: status });
  } catch (error) {
    post();
    postMessage({ trap: error instanceof WebAssembly.RuntimeError || error instanceof RangeError
      ? error.message : String(error) });
  }
}

self.onmessage = ({ data }) => {
  if (data.start) start(data.start);
  if (data.input !== undefined) typed.push(data.input);
  if (data.endInput) inputEnded = true;
  wake?.();
};
