// The worker a student's program runs in (wasi-host.js), so that a program
// that loops freezes nothing: the page ends it with terminate(). Messages
// in: { start: { wasm, name } } (the program's bytes, or its compiled
// module), then { input: text } for each text handed on and { endInput } at
// the end of input. Messages out: { output: bytes, stream: 1 or 2 },
// gathered for a moment so that a program writing without end floods
// nothing; { waiting: the count of inputs and ends of input received } when
// it waits for input, having read all it was sent; and last { exit: status } or { trap: the WebAssembly error's
// message }.
import { TypedAhead } from '../page/line-discipline.js';
import { runStudentProgram } from './wasi-host.js';

const typed = new TypedAhead();
let inputEnded = false;
let received = 0;  // the inputs and ends of input received, which { waiting } counts
let wake = null;  // settles a read waiting for input

// What the program writes, posted at most every `gathering` milliseconds;
// beyond `kept` bytes unposted, the oldest are dropped, as a screen drops
// the lines it no longer shows.
const gathering = 16;
const kept = 1 << 20;
let unposted = [];
let unpostedSize = 0;
let unpostedStream = 1;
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
  postMessage({ output, stream: unpostedStream }, [output.buffer]);
}

const io = {
  write(bytes, stream) {
    if (stream !== unpostedStream) post();
    unpostedStream = stream;
    unposted.push(bytes.slice());
    unpostedSize += bytes.length;
    while (unpostedSize - unposted[0].length >= kept) unpostedSize -= unposted.shift().length;
    if (performance.now() - postedAt >= gathering) post();
  },
  read(size) {
    if (!typed.empty) return typed.take(size);
    if (inputEnded) return new Uint8Array(0);
    post();
    postMessage({ waiting: received });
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
    const module = wasm instanceof WebAssembly.Module ? wasm : await WebAssembly.compile(wasm);
    const status = await runStudentProgram(module, name, io);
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
  if (data.input !== undefined || data.endInput) ++received;
  wake?.();
};
