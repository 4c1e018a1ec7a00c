// A class checked at once, in a module worker of its own, so that the page
// answers all along: the class's files read (class-files.js), sorted and
// checked by quaderno-check's core (class-checker.js), each source
// compiled by the page's one compiler, and its program checked in workers
// of its own, several at once. Bundled with zip.js into the site's
// class/class-worker.js; the page ends it with terminate() to stop.
//
// Messages in: { start: { archive (a File) or files ([{ path, file }]),
// exercise ('' for every one), jobs, timeout } }, then { compiled: { wasm
// (an ArrayBuffer, or null), output } } for each { compile } asked.
// Messages out: { compile: { name, source (bytes), language } }, one at a
// time; { total } once the programs are known; { progress: { done, total,
// text } } as each is checked; and last { done: { name, csv, html (bytes),
// passed } } or { failed: why, in Italian }.
import { ClassChecker } from './class-checker.js';
import { archiveClass, folderClass } from './class-files.js';

let answer = null;  // settles the compile asked

// Compiles `source` in the page: { wasm, output }.
function compile(name, source, language) {
  return new Promise((settle) => {
    answer = settle;
    postMessage({ compile: { name, source, language } });
  });
}

// Reads every program of the class in the order of its entries, as the
// command line does, so that an archive's limits fall where they fall
// there; returns the entries to check, each with its source.
async function readPrograms(checker, files, count) {
  const programs = [];
  for (let index = 0; index < count; ++index) {
    const entry = checker.entry(index);
    if (!entry.language) continue;
    const bytes = await files.read(entry.path);
    if (bytes.failed) {
      checker.notRead(index, bytes.failed);
      continue;
    }
    checker.source(index, bytes);
    programs.push({ ...entry, bytes });
  }
  return programs;
}

// The compiler's messages, naming the file as the class's page names it.
const named = (output, entry, file) => output.replace(new RegExp(`^${file.replace('.', '\\.')}(?=:)`, 'gm'), entry.shown);

async function run({ archive, files: picked, exercise, jobs, timeout }) {
  const checker = await ClassChecker.load();
  const files = archive ? await archiveClass(archive, checker.limits) : folderClass(picked, checker.limits);
  if (!files) {
    postMessage({ failed: `${archive.name} non è un archivio zip che si possa leggere.` });
    return;
  }
  for (const path of files.paths) checker.addFile(path);
  if (archive && files.entries > checker.limits.files) checker.tooManyFiles(files.entries);
  if (!archive) checker.folder(files.name);
  const programs = await readPrograms(checker, files, checker.layOut(Boolean(archive), exercise));
  if (programs.length === 0) {
    postMessage({ failed: `Nessun programma trovato in ${archive?.name ?? files.name}.` });
    return;
  }
  postMessage({ total: programs.length });

  let done = 0;
  const finished = (entry) => {
    postMessage({ progress: { done: ++done, total: programs.length, text: checker.progress(done, programs.length, entry.index) } });
  };
  // The compiler compiles one source at a time, while up to `jobs`
  // programs are checked.
  const checking = new Set();
  for (const entry of programs) {
    const file = `${entry.exercise}.${entry.language === 'c' ? 'c' : 'cpp'}`;
    const { wasm, output } = await compile(entry.exercise, entry.bytes, entry.language);
    if (!wasm) {
      checker.notCompiled(entry.index, named(output, entry, file));
      finished(entry);
      continue;
    }
    while (checking.size >= jobs) await Promise.race(checking);
    const check = WebAssembly.compile(wasm)
      .then((module) => checker.check(entry.index, module, entry.exercise, timeout))
      .then(() => finished(entry));
    checking.add(check);
    check.finally(() => checking.delete(check));
  }
  await Promise.all(checking);

  checker.finish(files.name, new Date());
  const csv = checker.csv();
  const html = checker.html();
  postMessage({ done: { name: files.name, csv, html, passed: checker.passed } }, [csv.buffer, html.buffer]);
}

self.onmessage = ({ data }) => {
  if (data.start) {
    run(data.start).catch((error) => postMessage({ failed: `La correzione si è fermata per un errore: ${error?.message ?? error}.` }));
  }
  if (data.compiled) answer?.(data.compiled);
};
