// The checker of a student's program in the page: quaderno-check's core,
// built to WebAssembly (checker.wasm, from web/checker/checker_web.cpp), runs
// here and types the exercise's cases into the program, each run in a
// worker of its own (checker-session.js), and plays the games; it writes
// the command line's report, which checkProgram returns. runChecker runs
// the checker over any sessions that have WorkerSession's methods, as the
// tests' scripted programs do under Node.js.
//
// The checker waits for the program in two imports, reading a turn and
// finishing; binaryen's asyncify pass made them able to suspend it (as
// host.js does for the reference programs), so that the page goes on
// meanwhile. What asyncify keeps of the checker's calls while it waits is
// in the checker's own memory, where its allocations cannot reach
// (checker_web.cpp says why).
import { WorkerSession } from './checker-session.js';
import { trapInItalian } from '../student/traps.js';
import { Exit, complete, wasiImports } from '../student/wasi-host.js';

const unwinding = 1;
const rewinding = 2;

let checker = null;  // checker.wasm, compiled, once

function compiledChecker() {
  checker ??= fetch(new URL('checker.wasm', import.meta.url))
    .then((response) => response.arrayBuffer())
    .then((bytes) => WebAssembly.compile(bytes));
  checker.catch(() => { checker = null; });
  return checker;
}

// What the checker knows of each program it started, by number;
// `startSession()` starts the next one's session.
export class Programs {
  #sessions = new Map();
  #count = 0;
  #startSession;

  constructor(startSession) {
    this.#startSession = startSession;
  }

  start() {
    this.#sessions.set(++this.#count, { session: this.#startSession(), text: new Uint8Array(0) });
    return this.#count;
  }

  get(id) {
    return this.#sessions.get(id);
  }

  close(id) {
    this.#sessions.get(id)?.session.finish(0);
    this.#sessions.delete(id);
  }

  closeAll() {
    for (const id of [...this.#sessions.keys()]) this.close(id);
  }
}

const turnEnds = { waiting: 0, ended: 1, timed_out: 2, full: 3 };

// A time on the checker's monotonic clock (milliseconds since the epoch,
// as wasi-host.js gives it), on performance.now()'s.
const pageTime = (until) => until - performance.timeOrigin;

// The imports of the checker's sessions (page_session.cpp) over `programs`;
// `bytes(address, size)` views the checker's memory, and `waiting(ask)`
// makes an import that waits for the promise `ask(...arguments)` gives.
export function pageImports(programs, bytes, waiting) {
  return {
    start: () => programs.start(),
    send: (id, address, size) => programs.get(id).session.type(bytes(address, size).slice()),
    end_input: (id) => programs.get(id).session.endInput(),
    read: waiting(async (id, until) => {
      const entry = programs.get(id);
      const turn = await entry.session.read(pageTime(until));
      entry.text = turn.text;
      return turnEnds[turn.end] + (turn.busy ? 16 : 0);
    }),
    finish: waiting(async (id, until) => {
      const entry = programs.get(id);
      entry.ending = await entry.session.finish(pageTime(until));
      entry.text = new TextEncoder().encode(entry.ending.errors);
      return (entry.ending.crashed ? 1 : 0) + (entry.ending.outOfMemory ? 2 : 0);
    }),
    status: (id) => programs.get(id).ending.code,
    cause: (id) => {
      const entry = programs.get(id);
      entry.text = new TextEncoder().encode(trapInItalian(entry.ending.trap).replace(/^.*: (.*)\.$/, '$1'));
    },
    text_size: (id) => programs.get(id).text.length,
    take: (id, address, size) => bytes(address, size).set(programs.get(id).text.subarray(0, size)),
    close: (id) => programs.close(id),
  };
}

// Checks the program `wasm` (its bytes), compiled from the source `file`,
// against the exercise `exercise`, giving each case `timeout`
// milliseconds: { report, passed }.
export async function checkProgram(wasm, exercise, { file = `${exercise}.c`, timeout = 2000 } = {}) {
  const [module, program] = await Promise.all([compiledChecker(), WebAssembly.compile(wasm)]);
  return runChecker(module, exercise, timeout, () => new WorkerSession(program, exercise), file);
}

// Runs the checker `module` (checker.wasm, compiled) for `exercise`, each
// program it checks a session that `startSession()` starts, the report
// naming the program `file`: { report, passed }.
export async function runChecker(module, exercise, timeout, startSession, file = `${exercise}.c`) {
  const programs = new Programs(startSession);
  let exports;
  let memory;
  let waited;
  let settled;
  let saveArea;
  const bytes = (address, size) => new Uint8Array(memory.buffer, address, size);

  // An import that waits for a promise: the checker is unwound, and
  // rewound into the same call once the promise has settled.
  const waiting = (ask) => (...args) => {
    if (exports.asyncify_get_state() === rewinding) {
      exports.asyncify_stop_rewind();
      return settled;
    }
    waited = ask(...args);
    exports.asyncify_start_unwind(saveArea);
    return 0;
  };

  let report = '';
  const decoder = new TextDecoder();
  const io = {
    write: (written, fd) => { if (fd === 1) report += decoder.decode(written, { stream: true }); },
    read: () => new Uint8Array(0),
  };
  const instance = await WebAssembly.instantiate(module, {
    ...complete(module, wasiImports(['checker', exercise, String(timeout), file], () => memory, io, () => () => 8)),
    page: pageImports(programs, bytes, waiting),
  });
  exports = instance.exports;
  memory = exports.memory;
  saveArea = exports.asyncify_data.value;
  let status = 0;
  try {
    for (;;) {
      exports._start();
      if (exports.asyncify_get_state() !== unwinding) break;
      exports.asyncify_stop_unwind();
      settled = await waited;
      exports.asyncify_start_rewind(saveArea);
    }
  } catch (error) {
    if (!(error instanceof Exit)) throw error;
    status = error.code;
  } finally {
    programs.closeAll();
  }
  return { report, passed: status === 0 };
}
