// The page's side of the C and C++ compiler (compiler-worker.js): the worker
// is started on the first compile and ended when the last editor closes, so
// that its few hundred megabytes are held only while they serve. Every
// request to it ends: with its answer, or with an error when the worker
// fails to start, stops on an error, or does not answer in time.

const workerUrl = () => new URL('compiler/compiler-worker.js', document.baseURI);
const downloadedKey = 'quaderno.compiler';

// How long the worker may stay silent while it fetches (it tells its
// progress), and over one compile, besides the time it says it builds the
// precompiled header. The first C++ compile of a slow computer takes some
// seconds; a minute is what quaderno-check gives its compiler.
const silence = 60000;

// Why a request to the compiler ended without an answer.
export class CompilerError extends Error {
  // `kind`: 'start' (it could not be fetched or started), 'failed' (it
  // stopped on an error) or 'silent' (it did not answer).
  constructor(kind, message) {
    super(message);
    this.kind = kind;
  }
}

export class Compiler {
  #worker = null;
  #ready = null;     // settles once the compiler is fetched and compiled
  #cxxReady = null;  // settles once what C++ adds is fetched
  #pending = null;   // the request under way: { settle, fail, answer }
  #queue = Promise.resolve();  // settles once the compiles asked so far are answered
  #timer = 0;
  #precompiling = false;  // the worker builds the precompiled header, silent meanwhile
  #editors = 0;
  #onProgress = () => {};

  // The sizes of the download (compiler/compiler.json), for C and what C++
  // adds, and whether this browser has fetched it before and keeps it.
  async size() {
    const { files, cxxFiles, version } = await (await fetch(new URL('compiler/compiler.json', document.baseURI))).json();
    const sum = (list, key) => list.reduce((total, file) => total + file[key], 0);
    return {
      br: sum(files, 'br'), plain: sum(files, 'plain'), cxx: { br: sum(cxxFiles, 'br'), plain: sum(cxxFiles, 'plain') },
      kept: localStorage.getItem(downloadedKey) === version, version,
    };
  }

  // An editor opens or closes: the compiler lives while one is open.
  opened() {
    ++this.#editors;
  }

  closed() {
    if (--this.#editors === 0) this.end();
  }

  end(error = new CompilerError('start', 'the compiler was ended')) {
    clearTimeout(this.#timer);
    this.#worker?.terminate();
    this.#worker = null;
    this.#ready = null;
    this.#cxxReady = null;
    this.#precompiling = false;
    this.#pending?.fail(error);
    this.#pending = null;
  }

  // Fetches the compiler if need be; `onProgress(done, total)` in bytes.
  load(onProgress) {
    this.#onProgress = onProgress;
    if (this.#ready) return this.#ready;
    this.#worker = new Worker(workerUrl(), { type: 'module' });
    this.#worker.onmessage = ({ data }) => this.#heard(data);
    this.#worker.onerror = (event) => {
      event.preventDefault();
      this.end(new CompilerError(this.#ready === null ? 'start' : 'failed', event.message || 'the compiler stopped'));
    };
    this.#ready = this.#ask({ load: true }, 'ready', 'start');
    this.#ready.catch((error) => this.end(error));
    this.#ready.then(() => this.size()).then(({ version }) => localStorage.setItem(downloadedKey, version), () => {});
    return this.#ready;
  }

  // Fetches what C++ adds if need be, once the compiler is there.
  async loadCxx(onProgress) {
    await this.#ready;
    this.#onProgress = onProgress;
    this.#cxxReady ??= this.#ask({ loadCxx: true }, 'cxxReady', 'start');
    this.#cxxReady.catch(() => { this.#cxxReady = null; });
    return this.#cxxReady;
  }

  // Compiles `source` (text, or bytes) as `name`.c or `name`.cpp
  // (`language` 'c' or 'c++'): { wasm, output }, wasm null when it does not
  // compile. `suspendable` asks for a program that waits without promise
  // integration. Compiles asked together (an editor's and a class's) take
  // their turns, since the worker answers one request at a time.
  compile(name, source, language, suspendable) {
    const turn = this.#queue.then(async () => {
      await this.#ready;
      if (language === 'c++') await this.#cxxReady;
      return this.#ask({ compile: { name, source, language, suspendable } }, 'compiled', 'failed');
    });
    this.#queue = turn.catch(() => {});
    return turn;
  }

  // Sends `message` and settles with the answer's `answer` field; a failure
  // the worker posts is of `kind`.
  #ask(message, answer, kind) {
    return new Promise((settle, fail) => {
      this.#pending = { settle, fail: (error) => fail(error), answer, kind };
      this.#heard({});
      this.#worker.postMessage(message);
    });
  }

  // What the worker says, and the time it has to say more.
  #heard(data) {
    clearTimeout(this.#timer);
    if (data.progress) this.#onProgress(data.progress.done, data.progress.total);
    if (data.precompiling !== undefined) this.#precompiling = data.precompiling;
    const pending = this.#pending;
    if (!pending) return;
    if (data[pending.answer]) {
      this.#pending = null;
      pending.settle(data[pending.answer]);
    } else if (data.failed) {
      this.#pending = null;
      pending.fail(new CompilerError(pending.kind, data.failed));
    } else if (!this.#precompiling) {
      this.#timer = setTimeout(() => this.end(new CompilerError('silent', 'the compiler did not answer')), silence);
    }
  }
}
