// How the teacher hands the page a class: a folder, through the File System
// Access API's picker where the browser has it and otherwise a file input
// that takes a folder (webkitdirectory); a zip archive, through a file
// input; or either dropped on the page. A class comes as { archive: File }
// or { files: [{ path, file }] }, each path starting with the folder's
// own name, as webkitRelativePath does.

// How deep a folder is walked, in names after the folder's own: a
// student's folder, two folders in it and a file, as quaderno-check walks
// one (class-files.js keeps no deeper file).
const deepest = 4;

const isZip = (file) => /\.zip$/i.test(file.name);

// The files of a folder picked from the File System Access API.
async function handleFiles(folder, path = folder.name, depth = 1, files = []) {
  for await (const handle of folder.values()) {
    const inner = `${path}/${handle.name}`;
    if (handle.kind === 'file') files.push({ path: inner, file: await handle.getFile() });
    else if (depth < deepest) await handleFiles(handle, inner, depth + 1, files);
  }
  return files;
}

// The entries of a folder dropped (the File and Directory Entries API).
function entriesOf(folder) {
  const reader = folder.createReader();
  const all = [];
  return new Promise((settle, fail) => {
    // A reader gives its entries in batches, until an empty one.
    const next = () => reader.readEntries((batch) => {
      if (batch.length === 0) settle(all);
      else {
        all.push(...batch);
        next();
      }
    }, fail);
    next();
  });
}

async function droppedFiles(folder, depth = 1, files = []) {
  for (const entry of await entriesOf(folder)) {
    const path = entry.fullPath.replace(/^\//, '');
    if (entry.isFile) files.push({ path, file: await new Promise((settle, fail) => entry.file(settle, fail)) });
    else if (depth < deepest) await droppedFiles(entry, depth + 1, files);
  }
  return files;
}

// The class in what was dropped, or null when it is no folder and no zip.
export async function droppedClass(dataTransfer) {
  const [item] = [...dataTransfer.items].filter((i) => i.kind === 'file');
  const entry = item?.webkitGetAsEntry?.();
  if (entry?.isDirectory) return { name: entry.name, files: await droppedFiles(entry) };
  const file = item?.getAsFile();
  return file && isZip(file) ? { name: file.name, archive: file } : null;
}

// Asks for a folder: resolves to the class, or null when the teacher
// changes their mind. `input` is the folder input, for a browser without
// the File System Access API.
export async function pickFolder(input) {
  if (typeof window.showDirectoryPicker === 'function') {
    try {
      const folder = await window.showDirectoryPicker({ id: 'quaderno-classe', mode: 'read' });
      return { name: folder.name, files: await handleFiles(folder) };
    } catch (error) {
      if (error.name === 'AbortError') return null;
      throw error;
    }
  }
  return pickFrom(input, (files) => {
    const all = [...files].map((file) => ({ path: file.webkitRelativePath, file }));
    return all.length === 0 ? null : { name: all[0].path.split('/')[0], files: all };
  });
}

// Asks for a zip archive through `input`: resolves to the class, or null.
export function pickZip(input) {
  return pickFrom(input, ([file]) => (file ? { name: file.name, archive: file } : null));
}

// Opens the file input `input`; resolves to what `take` makes of the files
// chosen, or null if none is.
function pickFrom(input, take) {
  return new Promise((settle) => {
    input.value = '';
    input.onchange = () => settle(take(input.files));
    input.oncancel = () => settle(null);
    input.click();
  });
}
