// The system a student's program, compiled in the page for wasm32-wasi, runs
// on: the WASI calls that the C library makes, answered from the program's
// worker (program-worker.js). Standard input and output are a terminal:
// `io.read(size)` gives the next bytes typed (a Uint8Array, empty at the end
// of input) or a promise of them, `io.write(bytes)` shows what the program
// writes. There are no files, no environment, and the program's name is its
// only argument. `io.write(bytes, fd)` is told which stream, 1 or 2.
//
// A read that has to wait suspends the program: through JavaScript promise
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
// first), whose memory `memory()` gives; `read` is the import that may
// wait, made by the caller for its way of suspending.
export function wasiImports(args, memory, io, read) {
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
    fd_read: read(iovecs, view, bytes),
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
const deliver = (iovecs, view, bytes) => (got, fd, vectors, count, done) => {
  const [first] = iovecs(vectors, count);
  const part = got.subarray(0, first?.size ?? 0);
  bytes(first.address, part.length).set(part);
  view().setUint32(done, part.length, true);
  return success;
};

// Every import the module asks for: those above, and for any other call
// "not supported".
export function complete(module, given) {
  const wasi = {};
  for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
    if (from !== 'wasi_snapshot_preview1' || kind !== 'function') continue;
    wasi[name] = given[name] ?? (() => notSupported);
  }
  return { wasi_snapshot_preview1: wasi };
}

const exitCode = (error) => {
  if (error instanceof Exit) return error.code;
  throw error;
};

// Runs the program with promise integration; resolves to its exit status.
async function runSuspending(module, name, io) {
  let memory;
  const read = (iovecs, view, bytes) => {
    const answer = deliver(iovecs, view, bytes);
    return new WebAssembly.Suspending(async (fd, vectors, count, done) => {
      if (fd !== 0) return badDescriptor;
      if (count === 0) return invalid;
      return answer(await io.read(iovecs(vectors, count)[0].size), fd, vectors, count, done);
    });
  };
  const instance = await WebAssembly.instantiate(module, complete(module, wasiImports([name], () => memory, io, read)));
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
  const read = (iovecs, view, bytes) => {
    const answer = deliver(iovecs, view, bytes);
    return (fd, vectors, count, done) => {
      if (exports.asyncify_get_state() === rewinding) {
        exports.asyncify_stop_rewind();
        return answer(settled, fd, vectors, count, done);
      }
      if (fd !== 0) return badDescriptor;
      if (count === 0) return invalid;
      const asked = io.read(iovecs(vectors, count)[0].size);
      if (!(asked instanceof Promise)) return answer(asked, fd, vectors, count, done);
      waited = asked;
      exports.asyncify_start_unwind(saveArea);
      return success;
    };
  };
  const instance = await WebAssembly.instantiate(module, complete(module, wasiImports([name], () => exports.memory, io, read)));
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
