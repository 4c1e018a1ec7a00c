// The page's checker (checker.wasm, driven by checker/checker.js as the
// page drives it) under Node.js, many times over, on programs that start
// slowly and pause at the end as students' do: each check must end with its
// report and the right verdict, never a trap. The programs are the site's
// reference programs, run in this process by page/host.js, with a slow start
// and a pause put around them; one more writes without end. A check that
// leaves a memory fault waiting (such as asyncify's data in memory that the
// checker's allocations also take) traps here.
//   QUADERNO_SITE=build/web/site node web/tests/checker.test.js
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { runChecker } from '../checker/checker.js';
import { joined } from '../checker/checker-session.js';
import { runProgram } from '../page/host.js';
import { siteDir } from './browser.js';

const checker = WebAssembly.compile(readFileSync(join(siteDir, 'checker/checker.wasm')));
const program = (name) => WebAssembly.compile(readFileSync(join(siteDir, `bin/${name}.wasm`)));
const encoder = new TextEncoder();
const pauseText = 'Premere un tasto per continuare . . . ';

// A program as the checker's sessions see it (checker-session.js's
// methods): `run(io)` runs it on a console that `io` serves, as host.js's
// runProgram does. Its turns end when it waits for input, ends or fills the
// output limit.
class ProgramSession {
  #output = [];
  #outputSize = 0;
  #input = [];
  #inputEnded = false;
  #waiting = false;
  #ended = false;
  #resume = null;   // hands the waiting read what was typed
  #changed = null;  // wakes a turn that waits

  constructor(run, { outputLimit = 1 << 20 } = {}) {
    this.outputLimit = outputLimit;
    const io = {
      read: (size) => this.#read(size),
      write: (bytes) => {
        this.#output.push(bytes.slice());
        this.#outputSize += bytes.length;
        this.#changed?.();
        return this.#outputSize < this.outputLimit;
      },
      terminal: false,
      path: 'programma',
      setTitle() {},
      waitForClose() {},
    };
    run(io).then(() => {
      this.#ended = true;
      this.#changed?.();
    });
  }

  type(keys) {
    this.#input.push(typeof keys === 'string' ? encoder.encode(keys) : keys);
    this.#wake();
  }

  endInput() {
    this.#inputEnded = true;
    this.#wake();
  }

  async read(until) {
    for (;;) {
      if (this.#outputSize >= this.outputLimit) return this.#turn('full');
      if (this.#ended) return this.#turn('ended');
      if (this.#waiting) return this.#turn('waiting');
      if (performance.now() >= until) return this.#turn('timed_out', true);
      await new Promise((settle) => {
        const timer = setTimeout(settle, Math.max(0, until - performance.now()));
        this.#changed = () => {
          clearTimeout(timer);
          this.#changed = null;
          settle();
        };
      });
    }
  }

  // The checker ends its input before it finishes a program that still
  // waits, so the program has ended, or ends on its own.
  async finish(until) {
    this.endInput();
    while (!this.#ended && performance.now() < until) await this.read(until);
    return { crashed: false, code: 0, outOfMemory: false, errors: '' };
  }

  #read(size) {
    if (this.#input.length > 0) {
      const block = this.#input[0];
      const part = block.subarray(0, size);
      if (part.length === block.length) this.#input.shift();
      else this.#input[0] = block.subarray(size);
      return part;
    }
    if (this.#inputEnded) return new Uint8Array(0);
    this.#waiting = true;
    this.#changed?.();
    return new Promise((resume) => { this.#resume = () => resume(this.#read(size)); });
  }

  #wake() {
    this.#waiting = false;
    const resume = this.#resume;
    this.#resume = null;
    resume?.();
  }

  #turn(end, busy = false) {
    const text = joined(this.#output, this.#outputSize);
    this.#output = [];
    this.#outputSize = 0;
    return { text, end, busy };
  }
}

const pause = (milliseconds) => new Promise((settle) => setTimeout(settle, milliseconds));

// The reference program `module`, started after a moment and ended with a
// pause that waits for a key (or the end of input), as a student's program
// that ends with system("pause") does.
const slowAndPausing = (module) => async (io) => {
  await pause(30);
  await runProgram(module, io);
  io.write(encoder.encode(pauseText));
  await io.read(1);
  io.write(encoder.encode('\n'));
};

// Writes without end, a block each time it is given the processor.
const flooding = async (io) => {
  const block = encoder.encode(`${'x'.repeat(1023)}\n`);
  while (io.write(block)) await pause(0);
};

const check = async (exercise, run) => runChecker(await checker, exercise, 2000, () => new ProgramSession(run));

const exercises = {
  stockorder: /^tutti i 10 casi superati/m,
  twinscan: /^tutti i 15 casi superati/m,
  longside: /^tutti i 7 casi superati/m,
  hiddenpick: /^entrambi i casi superati$/m,
  guessback: /^l'unico caso è superato$/m,
};

for (const [exercise, tally] of Object.entries(exercises)) {
  test(`${exercise}, starting slowly and pausing at the end, is checked to its report ten times in a row`, async () => {
    const module = await program(exercise);
    for (let time = 1; time <= 10; ++time) {
      const { report, passed } = await check(exercise, slowAndPausing(module));
      assert.ok(passed, `check ${time}:\n${report}`);
      assert.match(report, tally, `check ${time}`);
      assert.match(report, /^accettate: pausa alla fine \(«Premere un tasto per continuare \. \. \.·»\)$/m, `check ${time}`);
    }
  });
}

test('a program that writes without end is said to flood, every case', async () => {
  const { report, passed } = await check('longside', flooding);
  assert.ok(!passed);
  assert.match(report, /⇒ il programma ha scritto più di un milione di caratteri: forse un ciclo infinito/);
  assert.match(report, /^nessun caso superato su 7/m);
});
