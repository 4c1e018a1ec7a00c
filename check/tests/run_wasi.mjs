#!/usr/bin/env node
// Runs a WebAssembly program built for WASI under Node.js, with its
// standard output and error as Node's, and ends with its exit status:
//   node --no-warnings check/tests/run_wasi.mjs build-web/check/verdicts_test.wasm
import { readFileSync } from 'node:fs';
import { WASI } from 'node:wasi';

const wasi = new WASI({ version: 'preview1', args: [process.argv[2]], env: {}, returnOnExit: true });
const module = await WebAssembly.compile(readFileSync(process.argv[2]));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
process.exitCode = wasi.start(instance);
