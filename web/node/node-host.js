#!/usr/bin/env node
// Runs one program of the WebAssembly edition on Node.js, with its standard
// input and output as streams: bytes in and out untouched, as the native
// program writes them to a pipe. The tests run every program's table of
// cases through it:
//   web/node/node-host.js build-web/site/bin/evenodd.wasm < input
import { getSystemErrorMap } from 'node:util';
import { readFileSync, writeSync } from 'node:fs';
import { resolve } from 'node:path';
import { runProgram } from '../page/host.js';

// Standard input, a block at a time as it arrives; reading pauses while a
// megabyte waits, so a huge input is never held whole.
const blocks = [];
let waiting = 0;
let ended = false;
let wake = null;
process.stdin.on('data', (block) => {
  blocks.push(block);
  waiting += block.length;
  if (waiting >= 1 << 20) process.stdin.pause();
  wake?.();
});
process.stdin.on('end', () => { ended = true; wake?.(); });
process.stdin.on('error', () => { ended = true; wake?.(); });

function read(size) {
  if (blocks.length > 0) {
    const block = blocks[0];
    const part = block.subarray(0, size);
    if (part.length === block.length) blocks.shift();
    else blocks[0] = block.subarray(size);
    waiting -= part.length;
    if (waiting < 1 << 20) process.stdin.resume();
    return part;
  }
  if (ended) return new Uint8Array(0);
  return new Promise((settle) => { wake = () => { wake = null; settle(read(size)); }; });
}

// Ends the program as a native one ends when its output cannot be written:
// one line on standard error, such as "evenodd: write error: No space left
// on device", and status 1 at once.
function endOnWriteError(error) {
  const reason = getSystemErrorMap().get(error.errno)?.[1] ?? error.message;
  const name = file.replace(/^.*[\\/]/, '').replace(/\.wasm$/, '');
  const line = `${name}: write error: ${reason[0].toUpperCase()}${reason.slice(1)}\n`;
  try {
    writeSync(2, line);
  } catch {
    // Whether standard error takes it, nothing more can be done.
  }
  process.exit(1);
}

// Writes every byte, waiting a moment whenever a non-blocking output is full;
// false once the reader has gone away. Any other failure ends the program.
const pause = new Int32Array(new SharedArrayBuffer(4));
function write(bytes) {
  for (let sent = 0; sent < bytes.length;) {
    try {
      sent += writeSync(1, bytes, sent);
    } catch (error) {
      if (error.code === 'EPIPE') return false;
      if (error.code !== 'EAGAIN') endOnWriteError(error);
      Atomics.wait(pause, 0, 0, 1);
    }
  }
  return true;
}

const file = process.argv[2];
if (file === undefined) {
  process.stderr.write('usage: node-host.js PROGRAM.wasm\n');
  process.exit(2);
}
try {
  const module = await WebAssembly.compile(readFileSync(file));
  await runProgram(module, {
    read,
    write,
    terminal: false,
    path: resolve(file),
    setTitle() {},
    waitForClose() {},
  });
} catch (error) {
  process.stderr.write(`${file}: ${error.message}\n`);
  process.exit(1);
}
process.exit(0);
