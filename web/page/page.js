// The page's entry: the menu of the exercises, each of which opens in a text
// window of its own (window.js) where its WebAssembly program runs
// (host.js), or in an editor of the student's own version in C (editor.js,
// fetched with CodeMirror on the first one opened); the links to one
// exercise, the teacher's part that checks a class (#classe), and the
// service worker that keeps the site offline.
import { Announcer } from './announcer.js';
import { runProgram } from './host.js';
import { ProgramError, compiled, programUrl } from './programs.js';
import { touchControls } from './touch.js';
import { TextWindow } from './window.js';

const windows = document.getElementById('windows');
const announcer = new Announcer(document.getElementById('announcer'));

// A window dressed for every way of using it: heard by a screen reader,
// with buttons for what a touch screen has no keys for.
function dress(pane) {
  pane.use(announcer.spoken);
  pane.use(touchControls);
}

async function openWindow(name, opener) {
  const pane = new TextWindow(name, programUrl(name).pathname, opener);
  dress(pane);
  windows.append(pane.frame);
  // Focused at once, inside the click, so that a phone shows its keyboard.
  pane.line.focus();
  pane.frame.scrollIntoView({ block: 'nearest' });
  try {
    await runProgram(compiled(name), pane);
    pane.finish();
  } catch (error) {
    pane.fail(error instanceof ProgramError ? error.message : 'Il programma si è fermato per un errore.');
  }
}

// The editors open, by exercise, and the compiler they share with the
// class's part.
const editors = new Map();
let compiler = null;

async function sharedCompiler() {
  const { Compiler } = await import('../student/compiler.js');
  compiler ??= new Compiler();
  return compiler;
}

async function openEditor(name, opener) {
  if (!editors.has(name)) {
    const [{ Editor }, shared] = await Promise.all([import('../student/editor.js'), sharedCompiler()]);
    const editor = new Editor(name, opener, shared, dress);
    editor.frame.addEventListener('close', () => editors.delete(name));
    editors.set(name, editor);
    windows.prepend(editor.frame);
    document.body.classList.remove('menu-shown');
  }
  const editor = editors.get(name);
  editor.frame.scrollIntoView({ block: 'nearest' });
  editor.focus();
}

for (const button of document.querySelectorAll('button[data-program]')) {
  const name = button.dataset.program;
  button.addEventListener('click', () => openWindow(name, button));
  const write = document.createElement('button');
  write.type = 'button';
  write.className = 'write';
  write.textContent = 'Scrivi in C';
  write.setAttribute('aria-label', `Scrivi in C la tua versione di ${name}`);
  write.addEventListener('click', () => openEditor(name, write));
  button.after(write);
}

// On a phone, from the menu back to the windows and editors, the last in
// view, with the keyboard on its line or its code.
document.getElementById('back-to-windows').addEventListener('click', () => {
  document.body.classList.remove('menu-shown');
  const newest = windows.lastElementChild;
  (newest.querySelector('.line:not([hidden]), .cm-content') ?? newest).focus();
  newest.scrollIntoView({ block: 'nearest' });
});

// #classe shows the teacher's part, where a class is checked at once
// (class-view.js, fetched then); any other address the exercises.
let classView = null;

async function showClass(shown) {
  if (!shown && !classView) return;
  if (!classView) {
    const { ClassView } = await import('../class/class-view.js');
    classView ??= new ClassView(document.getElementById('classe'), document.getElementById('esercizi'), sharedCompiler);
  }
  classView.show(location.hash === '#classe');
}

// index.html#boxkind opens boxkind at once: one link per exercise.
function openFromLink() {
  const name = decodeURIComponent(location.hash.slice(1));
  showClass(name === 'classe');
  if (name) document.querySelector(`button[data-program="${CSS.escape(name)}"]`)?.click();
}
openFromLink();
window.addEventListener('hashchange', openFromLink);

// Leaving or reloading the page ends every dialogue under way: ask first.
window.addEventListener('beforeunload', (event) => {
  if (windows.querySelector(':scope > .window:not(.finished)')) event.preventDefault();
});

// Once loaded, the page and the programs work without network
// (service-worker.js). The worker is registered once the page has loaded, so
// that its downloads do not hold up the page's own. When a new build's worker
// takes over from the one that served this page, the page reloads to match
// the programs it now gets, unless a window is open. A page opened from a
// file, or over plain HTTP from another machine, has no service worker and
// loads from the network.
function keepOffline() {
  const workers = navigator.serviceWorker;
  if (!workers) return;
  const servedBy = workers.controller;
  workers.addEventListener('controllerchange', () => {
    if (servedBy && !windows.querySelector(':scope > .window')) window.location.reload();
  });
  workers.register('service-worker.js').catch((error) => {
    console.warn(`The page will not work offline: ${error.message}`);
  });
}
window.addEventListener('load', keepOffline);
