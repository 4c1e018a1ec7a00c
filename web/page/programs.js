// The reference programs of the exercises, bin/<name>.wasm on the site: each
// fetched and compiled once, however many windows run it.

export const programUrl = (name) => new URL(`bin/${name}.wasm`, document.baseURI);

// Why a program cannot run, in the words its window shows.
export class ProgramError extends Error {}

// The bytes of a program, or a ProgramError.
async function download(url) {
  let response;
  try {
    response = await fetch(url);
    if (response.ok) return await response.arrayBuffer();
  } catch {
    throw new ProgramError('Non è stato possibile scaricare il programma: controlla la connessione e riprova.');
  }
  throw new ProgramError(`Il sito non ha dato il programma (errore ${response.status}): riprova più tardi.`);
}

// A program compiled, or a ProgramError.
async function load(url) {
  const bytes = await download(url);
  try {
    return await WebAssembly.compile(bytes);
  } catch {
    throw new ProgramError('Il file del programma è danneggiato: ricarica la pagina e riprova.');
  }
}

// A failure is forgotten, so the next window tries again.
const modules = new Map();
export function compiled(name) {
  if (!modules.has(name)) {
    const module = load(programUrl(name));
    module.catch(() => modules.delete(name));
    modules.set(name, module);
  }
  return modules.get(name);
}
