// The page's side of the C compiler (compiler-worker.js): the worker is
// started on the first compile and ended when the last editor closes, so
// that its few hundred megabytes are held only while they serve.

const workerUrl = () => new URL('compiler/compiler-worker.js', document.baseURI);
const downloadedKey = 'quaderno.compiler';

export class Compiler {
  #worker = null;
  #ready = null;     // settles once the compiler is fetched and compiled
  #pending = null;   // the compile under way: { settle, fail }
  #editors = 0;
  #onProgress = () => {};

  // The sizes of the download (compiler/compiler.json), and whether this
  // browser has fetched it before and keeps it.
  async size() {
    const { files, version } = await (await fetch(new URL('compiler/compiler.json', document.baseURI))).json();
    const sum = (key) => files.reduce((total, file) => total + file[key], 0);
    return { br: sum('br'), plain: sum('plain'), kept: localStorage.getItem(downloadedKey) === version, version };
  }

  // An editor opens or closes: the compiler lives while one is open.
  opened() {
    ++this.#editors;
  }

  closed() {
    if (--this.#editors === 0) this.end();
  }

  end() {
    this.#worker?.terminate();
    this.#worker = null;
    this.#ready = null;
    this.#pending?.fail(new Error('the compiler was ended'));
    this.#pending = null;
  }

  // Fetches the compiler if need be; `onProgress(done, total)` in bytes.
  load(onProgress) {
    this.#onProgress = onProgress;
    if (this.#ready) return this.#ready;
    this.#worker = new Worker(workerUrl(), { type: 'module' });
    this.#ready = new Promise((ready, fail) => {
      this.#worker.onmessage = ({ data }) => {
        if (data.progress) this.#onProgress(data.progress.done, data.progress.total);
        if (data.ready) ready();
        if (data.compiled) this.#pending?.settle(data.compiled);
        // A failure is the compile's under way, or else the loading's.
        if (data.failed) (this.#pending?.fail ?? fail)(new Error(data.failed));
        if (data.compiled || data.failed) this.#pending = null;
      };
      this.#worker.onerror = (event) => fail(new Error(event.message || 'the compiler did not start'));
    });
    this.#ready.then(() => this.size()).then(({ version }) => localStorage.setItem(downloadedKey, version), () => {});
    this.#ready.catch(() => this.end());
    this.#worker.postMessage({ load: true });
    return this.#ready;
  }

  // Compiles `source` as `name`.c: { wasm, output }, wasm null when it does
  // not compile. `suspendable` asks for a program that waits without
  // promise integration.
  async compile(name, source, suspendable) {
    await this.#ready;
    return new Promise((settle, fail) => {
      this.#pending = { settle, fail };
      this.#worker.postMessage({ compile: { name, source, suspendable } });
    });
  }
}
