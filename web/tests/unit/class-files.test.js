// A class's zip archive as the page reads it (web/class/class-files.js):
// outside input, read against the limits the class's core gives, here made
// small. Skipped where web/node_modules (npm ci) is missing:
// node --test web/tests/unit
import { test } from 'node:test';
import assert from 'node:assert/strict';

const zipJs = await import('@zip.js/zip.js').catch(() => null);
const files = zipJs && await import('../../class/class-files.js');
const skip = !zipJs && 'zip.js is missing: npm ci in web/';
const limits = { files: 4, bytes: 100, source: 40 };

// A zip of `members` ({ name: text }), stored as they are, as a File; `lie`
// names a member whose headers are made to claim 10 bytes, whatever it
// holds, and a member holding `spoilt` has a byte of it changed.
async function zipOf(members, lie = '', spoilt = '') {
  const { BlobWriter, TextReader, ZipWriter } = zipJs;
  const zip = new ZipWriter(new BlobWriter(), { useWebWorkers: false, dataDescriptor: false, level: 0 });
  for (const [name, text] of Object.entries(members)) await zip.add(name, new TextReader(text));
  const bytes = new Uint8Array(await (await zip.close()).arrayBuffer());
  const view = new DataView(bytes.buffer);
  // The local header (signature 0x04034b50) holds the size at 22, the
  // central directory's (0x02014b50) at 24, each before the name at 30 or 46.
  for (const [signature, size, name] of [[0x04034b50, 22, 30], [0x02014b50, 24, 46]]) {
    for (let at = 0; at + name < bytes.length; ++at) {
      if (view.getUint32(at, true) !== signature) continue;
      const length = view.getUint16(at + name - (signature === 0x04034b50 ? 4 : 18), true);
      if (new TextDecoder().decode(bytes.subarray(at + name, at + name + length)) === lie) view.setUint32(at + size, 10, true);
    }
  }
  if (spoilt) bytes[Buffer.from(bytes).indexOf(spoilt)] ^= 0x20;
  return new File([bytes], 'classe.zip');
}

const text = (bytes) => (bytes instanceof Uint8Array ? new TextDecoder().decode(bytes) : bytes);

test('an archive\'s files are read up to the limits, however little its headers claim', { skip }, async () => {
  const { beyondLimit, damaged, tooLarge, archiveClass } = files;
  const cases = [
    ['a file within the limits', { 'anna/boxkind.c': 'x'.repeat(40) }, '', 'anna/boxkind.c', 'x'.repeat(40)],
    ['a file larger than a source', { 'anna/boxkind.c': 'x'.repeat(41) }, '', 'anna/boxkind.c', { failed: tooLarge }],
    // zip.js stops a file at the size its headers claim.
    ['a file that expands past what it claims', { 'anna/boxkind.c': 'x'.repeat(1000) }, 'anna/boxkind.c', 'anna/boxkind.c', { failed: damaged }],
    ['a file changed in the archive', { 'anna/boxkind.c': 'int main(void) { return 0; }' }, '', 'anna/boxkind.c', { failed: damaged }, 'main'],
    ['a file after the archive expanded past its limit',
      { 'a/boxkind.c': 'a'.repeat(40), 'b/boxkind.c': 'b'.repeat(40), 'c/boxkind.c': 'c'.repeat(40) }, '', 'c/boxkind.c', { failed: beyondLimit }],
  ];
  for (const [what, members, lie, read, expected, spoilt] of cases) {
    const archive = await archiveClass(await zipOf(members, lie, spoilt), limits);
    for (const path of archive.paths.filter((p) => p !== read)) await archive.read(path);
    assert.deepEqual(text(await archive.read(read)), expected, what);
  }
});

test('an archive lists its first files only, and counts them all', { skip }, async () => {
  const members = Object.fromEntries(['a', 'b', 'c', 'd', 'e', 'f'].map((s) => [`${s}/boxkind.c`, s]));
  const archive = await files.archiveClass(await zipOf(members), limits);
  assert.deepEqual(archive.paths, ['a/boxkind.c', 'b/boxkind.c', 'c/boxkind.c', 'd/boxkind.c']);
  assert.equal(archive.entries, 6);
});

test('a file that is no zip archive is none', { skip }, async () => {
  assert.equal(await files.archiveClass(new File(['PK\x03\x04 scaricato a metà'], 'rotto.zip'), limits), null);
});
