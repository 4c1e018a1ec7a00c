// A student's program as the checker talks to it, in the page: the session
// of check/core/session.hpp (type a line or keys, read a turn, end the
// input, finish) over a worker running the program (program-worker.js); the
// checker's adapter presses no keys, the input being no console. A turn
// ends when the program waits for input, ends, runs out of time or writes
// too much; a program out of time is ended with terminate().

// The blocks of output in one array of `size` bytes, their sum.
export function joined(blocks, size) {
  const text = new Uint8Array(size);
  let at = 0;
  for (const block of blocks) {
    text.set(block, at);
    at += block.length;
  }
  return text;
}

export class WorkerSession {
  #worker;
  #output = [];        // what it wrote and no turn has read yet: byte blocks
  #outputSize = 0;
  #errors = '';        // the start of what it wrote to standard error
  #waiting = false;    // it waits for input, having read all it was sent
  #sent = 0;           // the inputs and ends of input sent
  #ending = null;      // how it ended: { code } or { trap }
  #changed = null;     // settles when any of the above changes

  // Starts the program `module` (a compiled WebAssembly.Module) named `name`.
  constructor(module, name, { outputLimit = 1 << 20, errorsKept = 4096 } = {}) {
    this.outputLimit = outputLimit;
    this.#worker = new Worker(new URL('../student/program-worker.js', import.meta.url), { type: 'module' });
    this.#worker.onmessage = ({ data }) => {
      if (data.output && data.stream === 2) {
        this.#errors = (this.#errors + new TextDecoder().decode(data.output)).slice(0, errorsKept);
      } else if (data.output) {
        this.#output.push(data.output);
        this.#outputSize += data.output.length;
      }
      // A wait from before the last input reached the program is no wait.
      if (data.waiting === this.#sent) this.#waiting = true;
      if (data.exit !== undefined) this.#ending = { code: data.exit };
      if (data.trap !== undefined) this.#ending = { trap: data.trap };
      this.#changed?.();
    };
    this.#worker.onerror = (event) => {
      event.preventDefault();
      this.#ending = { trap: event.message ?? '' };
      this.#changed?.();
    };
    this.#worker.postMessage({ start: { wasm: module, name } });
  }

  // Keys typed, a line with its line break too: text, or bytes.
  type(keys) {
    this.#input(keys);
  }

  endInput() {
    this.#waiting = false;
    ++this.#sent;
    this.#worker.postMessage({ endInput: true });
  }

  // What the program writes until it waits for input, ends, `until` (a
  // performance.now() time) passes or the output limit is reached:
  // { text (bytes), end: 'waiting', 'ended', 'timed_out' or 'full', busy }.
  async read(until) {
    for (;;) {
      if (this.#outputSize >= this.outputLimit) return this.#turn('full');
      if (this.#ending) return this.#turn('ended');
      if (this.#waiting) return this.#turn('waiting');
      if (performance.now() >= until) return this.#turn('timed_out', true);
      await this.#change(until);
    }
  }

  // Waits until `until` for the program to end by itself, then ends it:
  // { crashed, code, outOfMemory, errors }.
  async finish(until) {
    while (!this.#ending && performance.now() < until) await this.#change(until);
    this.#worker.terminate();
    const ending = this.#ending ?? { code: 0 };
    return {
      crashed: ending.trap !== undefined,
      trap: ending.trap,
      code: ending.code ?? 0,
      outOfMemory: /out of memory|allocat/i.test(ending.trap ?? ''),
      errors: this.#errors,
    };
  }

  #input(text) {
    this.#waiting = false;
    ++this.#sent;
    this.#worker.postMessage({ input: text });
  }

  #turn(end, busy = false) {
    const text = joined(this.#output, this.#outputSize);
    this.#output = [];
    this.#outputSize = 0;
    return { text, end, busy };
  }

  // Settles when the program says something, or at `until`.
  #change(until) {
    return new Promise((settle) => {
      const timer = setTimeout(settle, Math.max(0, until - performance.now()));
      this.#changed = () => {
        clearTimeout(timer);
        this.#changed = null;
        settle();
      };
    });
  }
}
