// Reads a ustar archive, as the compiler's resources come: used by the build
// (web/tools/compiler-files.js) and by the compiler's worker, for the files
// that C++ adds. Written here because it is the few lines the format needs.

// The entries of a ustar archive (a Uint8Array): name, type ('0' file, '5'
// folder), data.
export function* entries(tar) {
  const text = (from, size) => {
    const field = tar.subarray(from, from + size);
    const end = field.indexOf(0);
    return new TextDecoder().decode(end < 0 ? field : field.subarray(0, end));
  };
  for (let at = 0; at + 512 <= tar.length && tar[at] !== 0;) {
    const prefix = text(at + 345, 155);
    const name = (prefix ? `${prefix}/` : '') + text(at, 100);
    const size = parseInt(text(at + 124, 12).trim() || '0', 8);
    const type = String.fromCharCode(tar[at + 156] || 48);
    yield { name: name.replace(/\/$/, ''), type, data: tar.subarray(at + 512, at + 512 + size) };
    at += 512 + Math.ceil(size / 512) * 512;
  }
}

// The files of a ustar archive as a tree of folders (objects) and files
// (their bytes), as the compiler takes them.
export function tree(tar) {
  const root = {};
  for (const { name, type, data } of entries(tar)) {
    if (type !== '0') continue;
    const parts = name.split('/');
    let folder = root;
    for (const part of parts.slice(0, -1)) folder = (folder[part] ??= {});
    folder[parts.at(-1)] = data;
  }
  return root;
}
