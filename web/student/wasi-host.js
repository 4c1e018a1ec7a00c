// The system a student's program, compiled in the page for wasm32-wasi, runs
// on: the WASI calls that the C library makes, and the page's own two for
// conio.h's keys (web/student/student-console.c), answered from the
// program's worker (program-worker.js). Standard input and output are a
// terminal: `io.read(size)` gives the next bytes typed (a Uint8Array, empty
// at the end of input) or a promise of them, `io.write(bytes)` shows what the
// program writes, `io.key()` gives the next key (a byte, -1 at the end of
// input) or a promise of it, and `io.keyWaiting()` a promise of whether one
// waits. There are no files, no environment, and the program's name is its
// only argument. `io.write(bytes, fd)` is told which stream, 1 or 2. A sleep
// (nanosleep, Sleep) waits on a timer.
//
// A call that has to wait suspends the program: through JavaScript promise
// integration (WebAssembly.Suspending) where the browser has it, and
// otherwise through binaryen's asyncify pass, which the compiler ran on the
// program (compiler-worker.js) as the build does on the reference programs.

const success = 0;
const badDescriptor = 8;
const invalid = 28;
const notSupported = 52;
const notSeekable = 70;
const characterDevice = 2;

// Thrown through the program's stack by proc_exit.
export class Exit {
  constructor(code) {
    this.code = code;
  }
}

export const promiseIntegration = () => typeof WebAssembly.Suspending === 'function';

// The WASI imports of a program run with the arguments `args` (its name
// first), whose memory `memory()` gives. `wait(ask, answer)` makes an import
// that may wait, for the caller's way of suspending: `ask(...arguments)`
// gives a value or a promise of one, and `answer(value, ...arguments)` the
// call's result once it is there.
export function wasiImports(args, memory, io, wait) {
  const view = () => new DataView(memory().buffer);
  const bytes = (address, size) => new Uint8Array(memory().buffer, address, size);
  const argument = new TextEncoder().encode(args.map((arg) => `${arg}\0`).join(''));
  const starts = [];
  for (let at = 0, index = 0; index < args.length; ++index, at = argument.indexOf(0, at) + 1) starts.push(at);
  const iovecs = (address, count) => Array.from({ length: count }, (_, index) => ({
    address: view().getUint32(address + index * 8, true), size: view().getUint32(address + index * 8 + 4, true),
  }));
  return {
    args_sizes_get: (count, size) => {
      view().setUint32(count, args.length, true);
      view().setUint32(size, argument.length, true);
      return success;
    },
    args_get: (pointers, buffer) => {
      starts.forEach((start, index) => view().setUint32(pointers + index * 4, buffer + start, true));
      bytes(buffer, argument.length).set(argument);
      return success;
    },
    environ_sizes_get: (count, size) => {
      view().setUint32(count, 0, true);
      view().setUint32(size, 0, true);
      return success;
    },
    environ_get: () => success,
    clock_res_get: (clock, resolution) => {
      view().setBigUint64(resolution, 1000n, true);
      return success;
    },
    clock_time_get: (clock, precision, time) => {
      const now = clock === 0 ? Date.now() * 1e6 : (performance.timeOrigin + performance.now()) * 1e6;
      view().setBigUint64(time, BigInt(Math.round(now)), true);
      return success;
    },
    fd_write: (fd, vectors, count, written) => {
      if (fd !== 1 && fd !== 2) return badDescriptor;
      let total = 0;
      for (const { address, size } of iovecs(vectors, count)) {
        io.write(bytes(address, size), fd);
        total += size;
      }
      view().setUint32(written, total, true);
      return success;
    },
    fd_read: wait((fd, vectors, count) => {
      if (fd !== 0) return badDescriptor;
      if (count === 0) return invalid;
      return io.read(iovecs(vectors, count)[0].size);
    }, (got, fd, vectors, count, done) => (typeof got === 'number' ? got : deliver(got, iovecs(vectors, count), view, bytes, done))),
    poll_oneoff: wait((subscriptions, events, count) => timeout(view(), subscriptions, count),
      (got, subscriptions, events, count, done) => (typeof got === 'number' ? got : timedOut(view(), got, events, done))),
    fd_fdstat_get: (fd, stat) => {
      if (fd > 2) return badDescriptor;
      bytes(stat, 24).fill(0);
      view().setUint8(stat, characterDevice);
      view().setBigUint64(stat + 8, 0x1ffffffn & ~0x24n, true);  // every right but seek and tell
      return success;
    },
    fd_fdstat_set_flags: () => success,
    fd_seek: () => notSeekable,
    fd_close: () => success,
    fd_prestat_get: () => badDescriptor,
    fd_prestat_dir_name: () => badDescriptor,
    random_get: (address, size) => {
      for (let at = 0; at < size; at += 65536) crypto.getRandomValues(bytes(address + at, Math.min(65536, size - at)));
      return success;
    },
    sched_yield: () => success,
    proc_exit: (code) => { throw new Exit(code); },
  };
}

// fd_read's work once the bytes are there: copies them into the first
// buffer (a terminal gives one line a read) and writes their count.
function deliver(got, [first], view, bytes, done) {
  const part = got.subarray(0, first?.size ?? 0);
  bytes(first.address, part.length).set(part);
  view().setUint32(done, part.length, true);
  return success;
}

const subscriptionSize = 48;
const clockEvent = 0;
const absoluteTime = 1;

// A sleep, which the C library asks for as poll_oneoff on clocks alone: a
// promise settled with the userdata of the subscription whose time comes
// first, once it has come; "not supported" for a wait on anything else.
function timeout(view, subscriptions, count) {
  let soonest = null;
  for (let at = subscriptions; at < subscriptions + count * subscriptionSize; at += subscriptionSize) {
    if (view.getUint8(at + 8) !== clockEvent) return notSupported;
    const clock = view.getUint32(at + 16, true);
    const time = Number(view.getBigUint64(at + 24, true)) / 1e6;
    const now = clock === 0 ? Date.now() : performance.timeOrigin + performance.now();
    const delay = view.getUint16(at + 40, true) & absoluteTime ? time - now : time;
    if (!soonest || delay < soonest.delay) soonest = { delay, userdata: view.getBigUint64(at, true) };
  }
  if (!soonest) return invalid;
  return new Promise((settle) => { setTimeout(() => settle(soonest), Math.max(0, soonest.delay)); });
}

// poll_oneoff's work once the time has come: the one event, its clock's.
function timedOut(view, { userdata }, events, done) {
  for (let at = events; at < events + 32; ++at) view.setUint8(at, 0);
  view.setBigUint64(events, userdata, true);
  view.setUint8(events + 10, clockEvent);
  view.setUint32(done, 1, true);
  return success;
}

// The page's own imports, those of conio.h's keys: they wait as `wait`
// makes them.
export function consoleImports(io, wait) {
  const asIs = (got) => got;
  return { key: wait(() => io.key(), asIs), key_waiting: wait(() => io.keyWaiting(), asIs) };
}

// Every import the module asks for: the WASI calls `given`, and for any
// other "not supported"; the page's own, `page` (consoleImports), and -1
// for any other.
export function complete(module, given, page = {}) {
  const imports = { wasi_snapshot_preview1: {}, quaderno: {} };
  for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
    if (!(from in imports) || kind !== 'function') continue;
    const own = from === 'quaderno' ? page : given;
    imports[from][name] = own[name] ?? (() => (from === 'quaderno' ? -1 : notSupported));
  }
  return imports;
}

const exitCode = (error) => {
  if (error instanceof Exit) return error.code;
  throw error;
};

// The imports of the program, for a runner's way of waiting.
const programImports = (module, name, memory, io, wait) => complete(module, wasiImports([name], memory, io, wait),
  consoleImports(io, wait));

// Runs the program with promise integration; resolves to its exit status.
async function runSuspending(module, name, io) {
  let memory;
  const wait = (ask, answer) => new WebAssembly.Suspending(async (...args) => answer(await ask(...args), ...args));
  const instance = await WebAssembly.instantiate(module, programImports(module, name, () => memory, io, wait));
  memory = instance.exports.memory;
  try {
    await WebAssembly.promising(instance.exports._start)();
    return 0;
  } catch (error) {
    return exitCode(error);
  }
}

const unwinding = 1;
const rewinding = 2;
const pageSize = 65536;

// Runs the program through its asyncify exports; resolves to its exit
// status.
async function runAsyncified(module, name, io) {
  let exports;
  let waited;
  let settled;
  let saveArea;
  const wait = (ask, answer) => (...args) => {
    if (exports.asyncify_get_state() === rewinding) {
      exports.asyncify_stop_rewind();
      return answer(settled, ...args);
    }
    const asked = ask(...args);
    if (!(asked instanceof Promise)) return answer(asked, ...args);
    waited = asked;
    exports.asyncify_start_unwind(saveArea);
    return success;
  };
  const instance = await WebAssembly.instantiate(module, programImports(module, name, () => exports.memory, io, wait));
  exports = instance.exports;
  // The save area is a page of its own, past the memory the program had at
  // its start; the C library's allocator takes the pages after it.
  saveArea = exports.memory.grow(1) * pageSize;
  new Uint32Array(exports.memory.buffer, saveArea, 2).set([saveArea + 8, saveArea + pageSize]);
  try {
    for (;;) {
      exports._start();
      if (exports.asyncify_get_state() !== unwinding) return 0;
      exports.asyncify_stop_unwind();
      settled = await waited;
      exports.asyncify_start_rewind(saveArea);
    }
  } catch (error) {
    return exitCode(error);
  }
}

// Runs the compiled `module` named `name` to its end, on `io`; resolves to
// its exit status, rejects with the WebAssembly error if it traps.
export function runStudentProgram(module, name, io) {
  const asyncified = WebAssembly.Module.exports(module).some((entry) => entry.name === 'asyncify_get_state');
  return asyncified ? runAsyncified(module, name, io) : runSuspending(module, name, io);
}
