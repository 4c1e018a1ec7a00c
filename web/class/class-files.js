// A class's files as the teacher gives them to the page, read as
// quaderno-check reads them on the disk (check/src/class_files.cpp,
// class_zip.cpp): a folder picked or dropped, its files by their paths in
// it, or a zip archive read with zip.js, pinned in web/package-lock.json.
// An archive is outside input: only its first files are listed, and a file
// is read counting its bytes as they expand, whatever its headers claim,
// against the limits that class.wasm gives (`limits`: { files, bytes,
// source }). Names come as UTF-8, from CP437 where the archive does not
// mark them as UTF-8 and they are not valid UTF-8, as libzip guesses them.
import { BlobReader, ZipReader } from '@zip.js/zip.js';

// Why a file was not read, as class.wasm's not_read takes it.
export const damaged = 1;
export const tooLarge = 2;
export const beyondLimit = 3;

// How deep a folder is read: a student's folder and two folders in it, as
// quaderno-check walks one.
const deepest = 4;

// A class: { name, paths (its files, in the class), entries (how many an
// archive holds, folders included), read(path) }, where read gives a
// file's bytes or { failed: why }.

// The folder whose files `files` are ({ path, file }, the path starting
// with the folder's own name, as a picked folder's webkitRelativePath does).
export function folderClass(files, limits) {
  const name = files[0]?.path.split('/')[0] ?? '';
  const byPath = new Map();
  for (const { path, file } of files) {
    const inside = path.split('/').slice(1);
    if (inside.length > 0 && inside.length <= deepest && byPath.size < limits.files) byPath.set(inside.join('/'), file);
  }
  return {
    name,
    paths: [...byPath.keys()],
    entries: byPath.size,
    async read(path) {
      const file = byPath.get(path);
      if (file.size > limits.source) return { failed: tooLarge };
      try {
        return new Uint8Array(await file.arrayBuffer());
      } catch {
        return { failed: damaged };
      }
    },
  };
}

// The zip archive `file` (a File), or null when it is no zip archive that
// can be read.
export async function archiveClass(file, limits) {
  // No worker of zip.js's own, and names never refused: a name that leads
  // out of the archive is told by the class's layout.
  const zip = new ZipReader(new BlobReader(file), { useWebWorkers: false, filenameValidation: 'tolerant' });
  const files = new Map();
  let entries = 0;
  try {
    for await (const entry of zip.getEntriesGenerator()) {
      if (entries++ < limits.files && !entry.directory && entry.filename !== '') files.set(entry.filename, entry);
    }
  } catch {
    return null;
  }
  let expanded = 0;  // the bytes read so far, in all
  return {
    name: file.name.replace(/\.zip$/i, ''),
    paths: [...files.keys()],
    entries,
    async read(path) {
      if (expanded >= limits.bytes) return { failed: beyondLimit };
      const entry = files.get(path);
      // What the archive claims is only a first check.
      if (entry.uncompressedSize > limits.source) return { failed: tooLarge };
      const limit = Math.min(limits.source, limits.bytes - expanded);
      const parts = [];
      let size = 0;
      const counted = new WritableStream({
        write(part) {
          expanded += part.length;
          size += part.length;
          if (size > limit) throw new RangeError('past the limit');
          parts.push(part.slice());
        },
      });
      try {
        await entry.getData(counted, { checkSignature: true });
      } catch {
        if (size > limit) return { failed: limit < limits.source ? beyondLimit : tooLarge };
        return { failed: damaged };
      }
      const bytes = new Uint8Array(size);
      parts.reduce((at, part) => { bytes.set(part, at); return at + part.length; }, 0);
      return bytes;
    },
  };
}
