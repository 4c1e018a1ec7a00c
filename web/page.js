// The page: the menu of the exercises, each of which opens in a text window
// of its own where its WebAssembly program runs (host.js). The window does
// what a terminal does in line mode: typed characters echo, Backspace edits,
// Enter hands the line on; a pasted block goes a line at a time, as if typed
// ahead. Ctrl+D, or Ctrl+Z then Enter, ends the input, handing on what is
// typed before it. Once the program is done, a key pressed after its last
// text (Escape, Enter, the space bar or a character) or the close button
// closes the window.
import { runProgram } from './host.js';

const encoder = new TextEncoder();

// The lines a window keeps on screen; the program reads every line handed
// on, however many scroll away.
const historyLines = 5000;

const programUrl = (name) => new URL(`bin/${name}.wasm`, document.baseURI);

// Why a program cannot run, in the words its window shows.
class ProgramError extends Error {}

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

// Each program is fetched and compiled once, however many windows run it; a
// failure is forgotten, so the next window tries again.
const modules = new Map();
function compiled(name) {
  if (!modules.has(name)) {
    const module = load(programUrl(name));
    module.catch(() => modules.delete(name));
    modules.set(name, module);
  }
  return modules.get(name);
}

function element(tag, className, text = '') {
  const made = document.createElement(tag);
  made.className = className;
  made.textContent = text;
  return made;
}

// Where the text after the last `count` line breaks of `text` starts.
function lastLinesStart(text, count) {
  let start = text.length;
  for (let found = 0; found <= count; ++found) {
    if (start === 0) return 0;
    start = text.lastIndexOf('\n', start - 1);
    if (start < 0) return 0;
  }
  return start + 1;
}

// A window's screen: what is written shows at the next frame, all of it at
// once, so that a program writing fast costs one layout a frame. Whole lines
// go in blocks of a few hundred, which the browser lays out again only when
// they change, and the oldest blocks go once historyLines lines are on
// screen; the line not yet ended follows them.
class ScreenText {
  static #blockLines = 256;  // page.css sizes a block not yet drawn by it
  #scroller;
  #pending = '';  // written and not yet shown
  #frame = 0;     // the frame requested to show it, or 0
  #blocks = [];   // the blocks shown, oldest first: their text and line count
  #lines = 0;     // whole lines on screen
  #tail = document.createTextNode('');

  // Shows text in `element`, scrolling `scroller` to the end.
  constructor(element, scroller) {
    this.#scroller = scroller;
    element.append(this.#tail);
  }

  append(text) {
    this.#pending += text;
    // Unshown text beyond what the screen keeps (while the page is hidden,
    // frames stop) is dropped here, so that it never grows without bound.
    if (this.#pending.length > 1 << 20) this.#pending = this.#pending.slice(lastLinesStart(this.#pending, historyLines));
    this.#frame ||= requestAnimationFrame(() => this.show());
  }

  // Puts what is written on screen now.
  show() {
    this.cancel();
    if (this.#pending === '') return;
    const text = this.#tail.data + this.#pending;
    this.#pending = '';
    const end = text.lastIndexOf('\n') + 1;
    this.#tail.data = text.slice(end);
    const start = Math.min(lastLinesStart(text, historyLines), end);
    if (start < end) this.#addLines(text.slice(start, end));
    this.#forget();
    this.#scroller.scrollTop = this.#scroller.scrollHeight;
  }

  // Gives up the frame requested, if any.
  cancel() {
    cancelAnimationFrame(this.#frame);
    this.#frame = 0;
  }

  // Adds whole lines, each ended by a line break.
  #addLines(text) {
    for (let from = 0; from < text.length;) {
      const block = this.#openBlock();
      let to = from;
      while (to < text.length && block.lines < ScreenText.#blockLines) {
        to = text.indexOf('\n', to) + 1;
        ++block.lines;
        ++this.#lines;
      }
      block.text.appendData(text.slice(from, to));
      from = to;
    }
  }

  // The last block if it has room, or a new one.
  #openBlock() {
    const last = this.#blocks.at(-1);
    if (last && last.lines < ScreenText.#blockLines) return last;
    const block = { text: document.createTextNode(''), lines: 0 };
    const lines = document.createElement('div');
    lines.append(block.text);
    this.#tail.before(lines);
    this.#blocks.push(block);
    return block;
  }

  // Takes off the oldest blocks that are not needed for the last
  // historyLines lines.
  #forget() {
    while (this.#blocks.length > 1 && this.#lines - this.#blocks[0].lines >= historyLines) {
      const [oldest] = this.#blocks;
      oldest.text.parentNode.remove();
      this.#blocks.shift();
      this.#lines -= oldest.lines;
    }
  }
}

// What is handed on to a program and not yet read, taken a line at a time as
// a terminal gives it: blocks of whole lines in UTF-8 (a line typed, a pasted
// block) and what Ctrl+D hands on without a line break.
class TypedAhead {
  #blocks = [];  // oldest first
  #start = 0;    // where the unread part of the first block starts

  get empty() {
    return this.#blocks.length === 0;
  }

  push(text) {
    if (text !== '') this.#blocks.push(encoder.encode(text));
  }

  clear() {
    this.#blocks = [];
    this.#start = 0;
  }

  // The next line, or its next `size` bytes.
  take(size) {
    const [block] = this.#blocks;
    const lineEnd = block.indexOf(10, this.#start) + 1 || block.length;
    const end = Math.min(lineEnd, this.#start + size);
    const taken = block.subarray(this.#start, end);
    this.#start = end;
    if (end === block.length) {
      this.#blocks.shift();
      this.#start = 0;
    }
    return taken;
  }
}

// Whether a key pressed on a finished window closes it: Escape, Enter, the
// space bar and characters do. Keys with Ctrl, Alt or Meta (copy, reload,
// find), function keys and the keys that scroll are the browser's, and a key
// held down repeats no close.
function closesWindow(event) {
  if (event.repeat || event.isComposing) return false;
  const modified = (event.ctrlKey || event.altKey || event.metaKey) && !event.getModifierState('AltGraph');
  return !modified && (event.key === 'Escape' || event.key === 'Enter' || [...event.key].length === 1);
}

// The line typed on: no corrections, and Enter labelled as sending on a phone.
const lineAttributes = {
  autocomplete: 'off', autocapitalize: 'off', autocorrect: 'off', spellcheck: 'false', enterkeyhint: 'send',
};

// One window and the console of the program in it, as host.js asks.
class TextWindow {
  terminal = true;
  #input = new TypedAhead();
  #inputEnded = false;
  #wake = null;          // settles the read that waits for a line
  #closed = false;
  #onClose = null;       // settles the program's wait to be closed
  #finishedAt = null;    // when the window was finished, on the events' clock
  #decoder = new TextDecoder();
  #screen;

  constructor(name, opener) {
    this.name = name;
    this.path = programUrl(name).pathname;
    this.opener = opener;

    this.frame = element('section', 'window');
    this.frame.setAttribute('aria-label', name);
    this.frame.tabIndex = -1;
    const bar = element('div', 'bar');
    this.title = element('h3', 'title');
    this.title.hidden = true;  // a DOS program's pane has no title
    const close = element('button', 'close', '×');
    close.type = 'button';
    close.setAttribute('aria-label', `Chiudi ${name}`);
    bar.append(this.title, close);
    this.screen = element('div', 'screen');
    this.screen.setAttribute('role', 'log');
    this.text = element('span', 'text');
    this.#screen = new ScreenText(this.text, this.screen);
    this.line = element('input', 'line');
    this.line.setAttribute('aria-label', `Riga da mandare a ${name}`);
    for (const [attribute, value] of Object.entries(lineAttributes)) this.line.setAttribute(attribute, value);
    this.endMark = element('span', 'end-mark', '^Z');
    this.endMark.hidden = true;
    this.screen.append(this.text, this.line, this.endMark);
    this.hint = element('p', 'hint');
    this.hint.hidden = true;
    this.frame.append(bar, this.screen, this.hint);

    close.addEventListener('click', () => this.close());
    this.screen.addEventListener('click', () => { if (!this.line.hidden) this.line.focus(); });
    this.line.addEventListener('keydown', (event) => this.#key(event));
    this.line.addEventListener('input', () => this.#typed());
    this.line.addEventListener('paste', (event) => this.#paste(event));
    this.frame.addEventListener('keydown', (event) => {
      if (event.target !== close && this.#closedBy(event)) {
        event.preventDefault();
        this.close();
      }
    });
  }

  get finished() {
    return this.#finishedAt !== null;
  }

  // What host.js calls.

  read(size) {
    if (!this.#input.empty) return this.#input.take(size);
    if (this.#inputEnded) return new Uint8Array(0);
    // The program waits for the user: what it wrote shows now.
    this.#screen.show();
    return new Promise((settle) => {
      this.#wake = () => {
        this.#wake = null;
        settle(this.read(size));
      };
    });
  }

  write(bytes) {
    if (this.#closed) return false;
    const text = this.#decoder.decode(bytes, { stream: true });
    this.#screen.append(text);
    announce(text);
    return true;
  }

  setTitle(text) {
    this.title.textContent = text;
    this.title.hidden = false;
    this.frame.classList.add('titled');
  }

  // The wait is for a key pressed from now on: what was typed ahead of it
  // and not read is dropped, as the native window drops it.
  waitForClose(text) {
    this.setTitle(text);
    this.#input.clear();
    this.finish();
    if (this.#closed) return undefined;
    return new Promise((settle) => { this.#onClose = settle; });
  }

  // The rest of the page's side.

  // The program is done: nothing more is typed, and a key closes the window.
  finish(message = 'Esercizio finito: premi un tasto per chiudere la finestra.') {
    if (this.finished) return;
    this.#screen.show();
    this.#hideLine();
    this.line.value = '';
    this.hint.textContent = message;
    this.hint.hidden = false;
    this.frame.classList.add('finished');
    this.#finishedAt = performance.now();
  }

  // The program could not be loaded or stopped on an error: the window says
  // so under the program's path.
  fail(message) {
    this.setTitle(this.path);
    this.finish(`${message} Premi un tasto per chiudere la finestra.`);
  }

  // Ends the input as Ctrl+D does, handing on what is typed.
  endTyping() {
    if (this.#inputEnded || this.finished) return;
    this.#finishInput(this.#takeLine(), '');
  }

  // Closes the window at any time; a program still running meets the end of
  // its input and writes to nowhere.
  close() {
    if (this.#closed) return;
    this.#closed = true;
    const focused = this.frame.contains(document.activeElement);
    this.#screen.cancel();
    this.frame.remove();
    this.#inputEnded = true;
    this.#wake?.();
    this.#onClose?.();
    if (focused) this.opener.focus();
  }

  // Whether a key closes the window: one that closes a finished window,
  // pressed after its last text.
  #closedBy(event) {
    return this.finished && event.timeStamp >= this.#finishedAt && closesWindow(event);
  }

  #handOn(text, echo = text) {
    this.#screen.append(echo);
    this.#input.push(text);
    this.#wake?.();
  }

  // Hides the line typed on, leaving the keyboard with the window.
  #hideLine() {
    if (document.activeElement === this.line) this.frame.focus();
    this.line.hidden = true;
    this.endMark.hidden = true;
  }

  #key(event) {
    // A key typed on the line is the line's, even if the program ends on it
    // (the line is handed on before the key reaches the window): it closes
    // nothing.
    event.stopPropagation();
    if (event.isComposing) return;
    const ctrlOnly = event.ctrlKey && !event.altKey && !event.metaKey;
    if (event.key === 'Enter') {
      event.preventDefault();
      const afterCtrlZ = !this.endMark.hidden;
      const typed = this.#takeLine();
      if (afterCtrlZ) this.#finishInput(typed, '^Z\n');
      else this.#handOn(`${typed}\n`);
    } else if (ctrlOnly && event.key.toLowerCase() === 'd') {
      event.preventDefault();
      this.endTyping();
    } else if (ctrlOnly && event.key.toLowerCase() === 'z') {
      event.preventDefault();
      this.endMark.hidden = false;
    } else if (event.key === 'Backspace' && !this.endMark.hidden) {
      event.preventDefault();
      this.endMark.hidden = true;
    }
  }

  // Returns what is typed and empties the line.
  #takeLine() {
    const typed = this.line.value;
    this.line.value = '';
    this.#typed();
    return typed;
  }

  // Hands on what is typed, without a line break, and ends the input.
  #finishInput(typed, echo) {
    this.#handOn(typed, typed + echo);
    this.#inputEnded = true;
    this.#wake?.();
    this.#hideLine();
  }

  // Keeps the line as wide as what is typed in it; an edit after Ctrl+Z
  // takes the Ctrl+Z back.
  #typed() {
    this.endMark.hidden = true;
    this.line.style.width = `${this.line.value.length + 1}ch`;
  }

  // The whole lines pasted are handed on as if typed, in one block; the rest
  // stays on the line.
  #paste(event) {
    const pasted = (event.clipboardData?.getData('text/plain') ?? '').replace(/\r\n?/g, '\n');
    const end = pasted.lastIndexOf('\n') + 1;
    if (end === 0) return;
    event.preventDefault();
    const { value, selectionStart, selectionEnd } = this.line;
    this.#handOn(value.slice(0, selectionStart) + pasted.slice(0, end));
    const rest = pasted.slice(end);
    this.line.value = rest + value.slice(selectionEnd);
    this.line.setSelectionRange(rest.length, rest.length);
    this.#typed();
  }
}

async function openWindow(name, opener) {
  const pane = new TextWindow(name, opener);
  dressWindow(pane);
  document.getElementById('windows').append(pane.frame);
  // Focused at once, inside the click, so that a phone shows its keyboard.
  pane.line.focus();
  pane.frame.scrollIntoView({ block: 'nearest' });
  try {
    await runProgram(await compiled(name), pane);
    pane.finish();
  } catch (error) {
    pane.fail(error instanceof ProgramError ? error.message : 'Il programma si è fermato per un errore.');
  }
}

for (const button of document.querySelectorAll('button[data-program]')) {
  button.addEventListener('click', () => openWindow(button.dataset.program, button));
}

// What a screen reader says: texts gathered for a moment and spoken together,
// no more than the last few hundred characters, so that a long burst of
// output (the answers to a pasted block) does not keep it talking.
const announcer = document.getElementById('announcer');
let toAnnounce = '';
let announcing = 0;
function announce(text) {
  toAnnounce = (toAnnounce + text).slice(-400);
  announcing ||= setTimeout(() => {
    announcer.textContent = toAnnounce;
    toAnnounce = '';
    announcing = 0;
  }, 150);
}

function button(text, className, action) {
  const made = element('button', className, text);
  made.type = 'button';
  made.addEventListener('click', action);
  return made;
}

// Dresses a new window for every way of using it: named by its title bar (a
// DOS pane, which has none, keeps its program's name), whose changes a screen
// reader hears, as it hears what the program writes and the closing hint;
// buttons for what a touch screen has no keys for; on a phone, where the
// window takes the screen, a button back to the menu.
let windowCount = 0;
function dressWindow(pane) {
  const { frame, title, screen, hint } = pane;
  frame.setAttribute('role', 'group');
  title.id = `window-${++windowCount}-title`;
  frame.setAttribute('aria-labelledby', title.id);
  screen.setAttribute('aria-live', 'off');  // spoken through the announcer
  for (const shown of [title, hint]) {
    new MutationObserver(() => announce(`\n${shown.textContent}\n`))
      .observe(shown, { childList: true, characterData: true, subtree: true });
  }

  const endInput = button('Fine input', 'end-input', () => {
    pane.endTyping();
    frame.focus();
  });
  const close = button('Chiudi', 'close-finished', () => pane.close());
  const controls = element('div', 'controls');
  controls.append(endInput, close);
  screen.after(controls);
  const toMenu = button('Esercizi', 'to-menu', () => {
    document.body.classList.add('menu-shown');
    pane.opener.focus();
  });
  toMenu.setAttribute('aria-label', 'Torna agli esercizi');
  title.after(toMenu);
  document.body.classList.remove('menu-shown');
}

// On a phone, from the menu back to the windows, the newest in view.
document.getElementById('back-to-windows').addEventListener('click', () => {
  document.body.classList.remove('menu-shown');
  const newest = document.querySelector('#windows > .window:last-child');
  const line = newest.querySelector('.line');
  (line.hidden ? newest : line).focus();
  newest.scrollIntoView({ block: 'nearest' });
});

// index.html#boxkind opens boxkind at once: one link per exercise.
function openFromLink() {
  const name = decodeURIComponent(location.hash.slice(1));
  if (name) document.querySelector(`button[data-program="${CSS.escape(name)}"]`)?.click();
}
openFromLink();
window.addEventListener('hashchange', openFromLink);

// Leaving or reloading the page ends every dialogue under way: ask first.
window.addEventListener('beforeunload', (event) => {
  if (document.querySelector('#windows > .window:not(.finished)')) event.preventDefault();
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
    if (servedBy && !document.querySelector('#windows > .window')) window.location.reload();
  });
  workers.register('service-worker.js').catch((error) => {
    console.warn(`The page will not work offline: ${error.message}`);
  });
}
window.addEventListener('load', keepOffline);
