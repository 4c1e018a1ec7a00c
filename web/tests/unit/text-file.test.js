// Source files in Windows-1252, as Dev-C++ saves them, and in UTF-8: read
// as they were written and saved back in the same bytes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readSource, sourceBytes } from '../../student/text-file.js';

const files = [
  // printf("è € à\n"); in Windows-1252, and in UTF-8.
  { bytes: [0x22, 0xE8, 0x20, 0x80, 0x20, 0xE0, 0x22], text: '"è € à"', encoding: 'windows-1252' },
  { bytes: [0x22, 0xC3, 0xA8, 0x20, 0xE2, 0x82, 0xAC, 0x22], text: '"è €"', encoding: 'utf-8' },
  { bytes: [0x69, 0x6E, 0x74], text: 'int', encoding: 'utf-8' },
];

test('a file is read in its encoding and saved back byte for byte', () => {
  for (const { bytes, text, encoding } of files) {
    const read = readSource(Uint8Array.from(bytes));
    assert.deepEqual(read, { text, encoding });
    assert.deepEqual(sourceBytes(read.text, read.encoding), { bytes: Uint8Array.from(bytes), encoding });
  }
});

test('a character Windows-1252 has not is saved in UTF-8, not lost', () => {
  assert.deepEqual(sourceBytes('π è', 'windows-1252'), { bytes: new TextEncoder().encode('π è'), encoding: 'utf-8' });
});
