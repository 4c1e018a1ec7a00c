// Runs one program of the WebAssembly edition, in the page or under Node.js:
// the imports that console/src/os_web.cpp calls, and the suspension of a
// program whose call has to wait (a read with nothing typed, a window waiting
// to be closed).
//
// A program that runs on input typed ahead (a pasted block) never has to
// wait, so its reads suspend it anyway once it has run for a time slice:
// the page handles its events and draws between slices, and a large paste
// freezes nothing.
//
// A module is suspendable through binaryen's asyncify pass: when a call has
// to wait, the program's stack is unwound into a save area and _start
// returns; once the wait is over, _start is called again and the stack is
// rewound into the same call, which now returns the answer. Unlike the
// JavaScript promise integration it needs nothing from the browser beyond
// WebAssembly itself, and unlike threads it needs no cross-origin isolation,
// so the site works from any static host.

const unwinding = 1;
const rewinding = 2;
const pageSize = 65536;
const timeSlice = 8;  // milliseconds a program runs before the page's turn

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The programs starting: fetched, compiled and run up to their first wait.
// The others hold their next slice until these are done, so that a window
// opened during a large paste shows its first prompt at once.
const starting = new Set();

// Runs the compiled program `module` (or a promise of it) to its end. `io` is its console:
//   read(size)          up to `size` bytes of input (a Uint8Array, empty at
//                       the end of input), or a promise of them
//   write(bytes)        false once the output has gone away; the bytes are
//                       the program's own, valid during the call only
//   terminal            whether the streams are a window on screen (then
//                       texts are shown at once, as UTF-8)
//   path                the program's path, for the window's title
//   setTitle(text)      the window's title bar
//   waitForClose(text)  the final title; a promise settled when the user
//                       closes the window, or nothing
// Resolves when the program has ended; rejects if it traps.
export async function runProgram(module, io) {
  let exports;
  let memory;
  let waited;    // the promise a suspended call waits on
  let settled;   // what it gave, for the call being rewound
  let sliceEnd;  // when the running slice is over

  let started;   // settles the program's start once it first waits or ends
  const start = new Promise((settle) => { started = settle; });
  starting.add(start);
  start.then(() => starting.delete(start));

  // The page's turn: settles in a task of its own, after what the page has
  // waited to do (input, drawing) and once the other programs starting have
  // started. A message posted to oneself has no minimum delay, unlike a
  // timer.
  const turns = new MessageChannel();
  const pageTurn = async () => {
    for (let others; (others = [...starting].filter((other) => other !== start)).length > 0;) {
      await Promise.allSettled(others);
    }
    await new Promise((resume) => {
      turns.port1.onmessage = resume;
      turns.port2.postMessage(null);
    });
  };

  const bytes = (address, size) => new Uint8Array(memory.buffer, address, size);
  const text = (address, size) => decoder.decode(bytes(address, size));

  // An import that may wait: `ask` gives an answer or a promise of one, and
  // `answer` turns the answer into the call's result. An answer given at
  // once is given after the page's turn if the slice is over.
  const waiting = (ask, answer) => (...args) => {
    if (exports.asyncify_get_state() === rewinding) {
      exports.asyncify_stop_rewind();
      return answer(settled, ...args);
    }
    const asked = ask(...args);
    if (asked instanceof Promise) waited = asked;
    else if (performance.now() >= sliceEnd) waited = pageTurn().then(() => asked);
    else return answer(asked, ...args);
    exports.asyncify_start_unwind(saveArea);
    return 0;
  };

  const host = {
    read_input: waiting((address, size) => io.read(size), (got, address) => {
      bytes(address, got.length).set(got);
      return got.length;
    }),
    write_output: (address, size) => io.write(bytes(address, size)),
    input_is_terminal: () => io.terminal,
    output_is_terminal: () => io.terminal,
    locale_is_utf8: () => io.terminal,
    seconds_since_epoch: () => Math.floor(Date.now() / 1000),
    program_path: (address, size) => {
      const path = encoder.encode(io.path);
      if (path.length >= size) return 0;
      bytes(address, path.length).set(path);
      return path.length;
    },
    set_window_title: (address, size) => io.setTitle(text(address, size)),
    wait_for_close: waiting((address, size) => io.waitForClose(text(address, size)), () => undefined),
  };

  // The C library ends a program with proc_exit, which never returns: the
  // program's stack is left by throwing.
  const exited = new Error('the program has exited');
  const wasi = { proc_exit: () => { throw exited; } };

  let saveArea;
  try {
    const instance = await WebAssembly.instantiate(await module, { host, wasi_snapshot_preview1: wasi });
    exports = instance.exports;
    memory = exports.memory;
    // The save area is one page of its own at the end of memory, which the
    // program never uses: it allocates nothing.
    saveArea = memory.grow(1) * pageSize;
    new Uint32Array(memory.buffer, saveArea, 2).set([saveArea + 8, saveArea + pageSize]);
    for (;;) {
      sliceEnd = performance.now() + timeSlice;
      try {
        exports._start();
      } catch (error) {
        if (error === exited) return;
        throw error;
      }
      if (exports.asyncify_get_state() !== unwinding) return;
      exports.asyncify_stop_unwind();
      started();
      settled = await waited;
      exports.asyncify_start_rewind(saveArea);
    }
  } finally {
    started();
    turns.port1.close();
  }
}
