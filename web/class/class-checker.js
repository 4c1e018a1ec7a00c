// quaderno-check's class in the page (class.wasm, from web/class/
// class_web.cpp): the layout of the class, the check of each program, the
// programs too alike and the CSV and the page, all decided by the command
// line's core. This module hands it texts and runs its checks.
//
// Several programs are checked at once by one instance, each check on a
// fiber of its own. A check waits for its program in two imports (reading a
// turn, finishing), which binaryen's asyncify pass made able to unwind the
// checker's stack into the fiber's save area; the check's C stack stays in
// the fiber's own stack, so that another check can run meanwhile. When the
// wait is over, the stack pointer is set back to where the fiber left it
// and the check is rewound into the import that waited, as emscripten's
// fibers do.
import { Programs, pageImports } from '../checker/checker.js';
import { WorkerSession } from '../checker/checker-session.js';
import { complete, wasiImports } from '../student/wasi-host.js';

const unwinding = 1;
const rewinding = 2;

const encoder = new TextEncoder();
const decoder = new TextDecoder();

export class ClassChecker {
  #exports;
  #mainStack;    // the stack pointer outside any fiber
  #running = null;  // the fiber whose check runs now

  // Loads class.wasm from beside this module (or `url`).
  static async load(url = new URL('class.wasm', import.meta.url)) {
    const module = await WebAssembly.compile(await (await fetch(url)).arrayBuffer());
    const checker = new ClassChecker();
    await checker.#instantiate(module);
    return checker;
  }

  async #instantiate(module) {
    const memory = () => this.#exports.memory;
    const bytes = (address, size) => new Uint8Array(memory().buffer, address, size);
    const programs = new Programs(() => new WorkerSession(this.#running.module, this.#running.name));
    const io = { write: () => {}, read: () => new Uint8Array(0) };
    const instance = await WebAssembly.instantiate(module, {
      ...complete(module, wasiImports(['class'], memory, io, () => () => 8)),
      page: pageImports(programs, bytes, (ask) => (...args) => this.#wait(ask, args)),
    });
    this.#exports = instance.exports;
    this.#exports._initialize();
    this.#mainStack = this.#exports.__stack_pointer.value;
  }

  // What is read of an archive, as the command line reads it.
  get limits() {
    const e = this.#exports;
    return { files: e.archive_files(), bytes: e.archive_bytes(), source: e.source_bytes() };
  }

  addFile(path) {
    this.#give(path);
    this.#exports.add_file();
  }

  tooManyFiles(count) {
    this.#exports.too_many_files(count);
  }

  // Sorts the files added, of an archive or not, for `exercise` (empty: every
  // one, by the files' names); returns how many entries, a student's
  // exercises together.
  layOut(archive, exercise) {
    this.#give(exercise);
    return this.#exports.lay_out(archive);
  }

  // The class is the folder `name`, after which its programs are named.
  folder(name) {
    this.#give(name);
    this.#exports.folder();
  }

  // Entry `index`: { student, exercise, path, language ('c', 'c++', or ''
  // when there is nothing to check), shown (the program's name in the
  // class's page) }.
  entry(index) {
    this.#exports.entry(index);
    const [student, exercise, path, language, shown] = decoder.decode(this.#taken()).split('\0');
    return { index, student, exercise, path, language, shown };
  }

  // Entry `index`'s file was not read: why is 1 damaged, 2 too large, 3
  // beyond what is read of an archive.
  notRead(index, why) {
    this.#exports.not_read(index, why);
  }

  // Entry `index`'s source, bytes.
  source(index, bytes) {
    this.#give(bytes);
    this.#exports.source(index);
  }

  notCompiled(index, messages) {
    this.#give(messages);
    this.#exports.not_compiled(index);
  }

  // Checks entry `index`, whose program is `module` (a compiled
  // WebAssembly.Module) named `name`, giving each case `timeout`
  // milliseconds; resolves once it is checked.
  async check(index, module, name, timeout) {
    const e = this.#exports;
    const area = e.fiber_new();
    const fiber = { module, name, area, stack: new Uint32Array(e.memory.buffer, area + 8, 1)[0], waited: null, settled: 0 };
    try {
      for (let rewind = false; ; rewind = true) {
        this.#running = fiber;
        e.__stack_pointer.value = fiber.stack;
        if (rewind) e.asyncify_start_rewind(area);
        try {
          e.check(index, timeout);
        } finally {
          this.#running = null;
        }
        if (e.asyncify_get_state() !== unwinding) break;
        e.asyncify_stop_unwind();
        fiber.stack = e.__stack_pointer.value;
        e.__stack_pointer.value = this.#mainStack;
        fiber.settled = await fiber.waited;
      }
    } finally {
      e.__stack_pointer.value = this.#mainStack;
      e.fiber_delete(area);
    }
  }

  // "37 di 275 programmi — Rossi Mario, boxkind", entry `index` the last.
  progress(done, total, index) {
    this.#exports.progress(done, total, index);
    return decoder.decode(this.#taken());
  }

  // Ends the class named `name`, checked on `date` (a Date).
  finish(name, date) {
    this.#give(name);
    this.#exports.finish(date.getFullYear(), date.getMonth() + 1, date.getDate());
  }

  // The CSV and the page, as quaderno-check's --csv and --html write them:
  // bytes.
  csv() {
    this.#exports.write_csv();
    return this.#taken();
  }

  html() {
    this.#exports.write_html();
    return this.#taken();
  }

  get passed() {
    return this.#exports.passed() !== 0;
  }

  // An import that waits: the running fiber is unwound, and rewound into
  // the same call once the promise `ask` gave has settled.
  #wait(ask, args) {
    const e = this.#exports;
    const fiber = this.#running;
    if (e.asyncify_get_state() === rewinding) {
      e.asyncify_stop_rewind();
      return fiber.settled;
    }
    fiber.waited = ask(...args);
    e.asyncify_start_unwind(fiber.area);
    return 0;
  }

  // Hands the checker a text (a string, in UTF-8) or bytes.
  #give(text) {
    const bytes = typeof text === 'string' ? encoder.encode(text) : text;
    const address = this.#exports.text(bytes.length);
    new Uint8Array(this.#exports.memory.buffer, address, bytes.length).set(bytes);
  }

  // The text the checker gave last: a copy of its bytes.
  #taken() {
    const e = this.#exports;
    return new Uint8Array(e.memory.buffer, e.output(), e.output_size()).slice();
  }
}
