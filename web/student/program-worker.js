// The worker a student's program runs in (wasi-host.js), so that a program
// that loops freezes nothing: the page ends it with terminate(). Messages
// in: { start: { wasm, name } } (the program's bytes, or its compiled
// module), then { input: text } for each text handed on, { key: text } for
// each key pressed while the program takes keys, and { endInput } at the end
// of input. Messages out: { output: bytes, stream: 1 or 2 }, gathered for a
// moment so that a program writing without end floods nothing; { keys: true
// or false } when the program starts taking keys (getch, kbhit) or goes back
// to reading lines; { waiting: the count of inputs, keys and ends of input
// received } when it waits for input, having read all it was sent; and last
// { exit: status } or { trap: the WebAssembly error's message }.
import { TypedAhead } from '../page/line-discipline.js';
import { runStudentProgram } from './wasi-host.js';

const typed = new TypedAhead();
const keys = [];  // the bytes of the keys pressed and not yet taken
let takingKeys = false;  // whether the program last asked for a key rather than a line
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

// Tells the page whether the program takes keys or lines, when that changes.
function takeKeys(keysNow) {
  if (keysNow === takingKeys) return;
  takingKeys = keysNow;
  post();
  postMessage({ keys: keysNow });
}

// Settles once a message has come in: input, a key, or the end of input.
function nextInput() {
  post();
  postMessage({ waiting: received });
  return new Promise((settle) => {
    wake = () => {
      wake = null;
      settle();
    };
  });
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
    takeKeys(false);
    if (!typed.empty) return typed.take(size);
    if (inputEnded) return new Uint8Array(0);
    return nextInput().then(() => io.read(size));
  },
  key() {
    takeKeys(true);
    if (keys.length > 0) return keys.shift();
    const typedKey = typed.takeKey();
    if (typedKey >= 0 || inputEnded) return typedKey;
    return nextInput().then(() => io.key());
  },
  // Answered after the messages already in have been handled, so that a
  // program asking in a loop sees the keys pressed meanwhile.
  keyWaiting() {
    takeKeys(true);
    post();
    return new Promise((settle) => { setTimeout(() => settle(keys.length > 0 || !typed.empty || inputEnded ? 1 : 0)); });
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
  if (data.key !== undefined) keys.push(...new TextEncoder().encode(data.key));
  if (data.endInput) inputEnded = true;
  if (data.input !== undefined || data.key !== undefined || data.endInput) ++received;
  wake?.();
};
