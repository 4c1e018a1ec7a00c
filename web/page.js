// The page: the menu of the exercises, each of which opens in a text window
// of its own where its WebAssembly program runs (host.js). The window does
// what a terminal does in line mode: typed characters echo, Backspace edits,
// Enter hands the line on; a pasted block goes a line at a time, as if typed
// ahead. Ctrl+D, or Ctrl+Z then Enter, ends the input, handing on what is
// typed before it. Once the program is done, any key or the close button
// closes the window.
import { runProgram } from './host.js';

const encoder = new TextEncoder();

const programUrl = (name) => new URL(`bin/${name}.wasm`, document.baseURI);

// Each program is fetched and compiled once, however many windows run it.
const modules = new Map();
function compiled(name) {
  if (!modules.has(name)) {
    const module = fetch(programUrl(name))
      .then((response) => {
        if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
        return response.arrayBuffer();
      })
      .then((bytes) => WebAssembly.compile(bytes));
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

// Keys that only change another key, or move the focus, and so close nothing.
const passiveKeys = new Set(['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'Tab']);

// The line typed on: no corrections, and Enter labelled as sending on a phone.
const lineAttributes = {
  autocomplete: 'off', autocapitalize: 'off', autocorrect: 'off', spellcheck: 'false', enterkeyhint: 'send',
};

// One window and the console of the program in it, as host.js asks.
class TextWindow {
  terminal = true;
  #lines = [];           // lines handed on and not yet read, in UTF-8
  #inputEnded = false;
  #wake = null;          // settles the read that waits for a line
  #closed = false;
  #onClose = null;       // settles the program's wait to be closed
  #finished = false;
  #decoder = new TextDecoder();

  constructor(name, opener) {
    this.name = name;
    this.path = programUrl(name).pathname;
    this.opener = opener;

    this.frame = element('section', 'window');
    this.frame.setAttribute('aria-label', name);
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
    this.screen.addEventListener('click', () => { if (!this.#finished) this.line.focus(); });
    this.line.addEventListener('keydown', (event) => this.#key(event));
    this.line.addEventListener('input', () => this.#typed());
    this.line.addEventListener('paste', (event) => this.#paste(event));
    this.frame.addEventListener('keydown', (event) => {
      if (this.#finished && !passiveKeys.has(event.key) && event.target !== close) {
        event.preventDefault();
        this.close();
      }
    });
  }

  // What host.js calls.

  read(size) {
    if (this.#lines.length > 0) {
      const line = this.#lines[0];
      if (line.length <= size) return this.#lines.shift();
      this.#lines[0] = line.subarray(size);
      return line.subarray(0, size);
    }
    if (this.#inputEnded) return new Uint8Array(0);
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
    this.show(text);
    announce(text);
    return true;
  }

  setTitle(text) {
    this.title.textContent = text;
    this.title.hidden = false;
    this.frame.classList.add('titled');
  }

  waitForClose(text) {
    this.setTitle(text);
    this.finish();
    if (this.#closed) return undefined;
    return new Promise((settle) => { this.#onClose = settle; });
  }

  // The rest of the page's side.

  // Ends the input as Ctrl+D does, handing on what is typed.
  endTyping() {
    this.#finishInput(this.#takeLine(), '');
  }

  show(text) {
    this.text.append(text);
    this.screen.scrollTop = this.screen.scrollHeight;
  }

  // The program is done: nothing more is typed, and a key closes the window.
  finish(message = 'Esercizio finito: premi un tasto per chiudere la finestra.') {
    if (this.#finished) return;
    this.#finished = true;
    const typing = document.activeElement === this.line;
    this.line.hidden = true;
    this.endMark.hidden = true;
    this.hint.textContent = message;
    this.hint.hidden = false;
    this.frame.classList.add('finished');
    this.frame.tabIndex = -1;
    if (typing) this.frame.focus();
  }

  // Closes the window at any time; a program still running meets the end of
  // its input and writes to nowhere.
  close() {
    if (this.#closed) return;
    this.#closed = true;
    const focused = this.frame.contains(document.activeElement);
    this.frame.remove();
    this.#endInput();
    this.#onClose?.();
    if (focused) this.opener.focus();
  }

  #handOn(text, echo = text) {
    this.show(echo);
    this.#lines.push(encoder.encode(text));
    this.#wake?.();
  }

  #endInput() {
    this.#inputEnded = true;
    this.#wake?.();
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
      this.#finishInput(this.#takeLine(), '');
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
    if (typed !== '') this.#handOn(typed, typed + echo);
    else this.show(echo);
    this.#endInput();
    this.line.hidden = true;
  }

  // Keeps the line as wide as what is typed in it; an edit after Ctrl+Z
  // takes the Ctrl+Z back.
  #typed() {
    this.endMark.hidden = true;
    this.line.style.width = `${this.line.value.length + 1}ch`;
  }

  // Every whole line pasted is handed on as if typed; the rest stays on the line.
  #paste(event) {
    const pasted = event.clipboardData?.getData('text/plain') ?? '';
    if (!/[\r\n]/.test(pasted)) return;
    event.preventDefault();
    const { value, selectionStart, selectionEnd } = this.line;
    const lines = (value.slice(0, selectionStart) + pasted).split(/\r\n|\r|\n/);
    const rest = lines.pop();
    for (const line of lines) this.#handOn(`${line}\n`);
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
    pane.finish(`Non è stato possibile eseguire ${name}: ${error.message}`);
    throw error;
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

// Dresses a new window for every way of using it: named by its title, whose
// changes a screen reader hears, as it hears what the program writes and the
// closing hint; buttons for what a touch screen has no keys for; on a phone,
// where the window takes the screen, a button back to the menu.
let windowCount = 0;
function dressWindow(pane) {
  const { frame, title, screen, hint } = pane;
  frame.setAttribute('role', 'group');
  frame.tabIndex = -1;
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
// (service-worker.js). A page opened from a file, or over plain HTTP from
// another machine, has no service worker and loads from the network.
navigator.serviceWorker?.register('service-worker.js').catch((error) => {
  console.warn(`The page will not work offline: ${error.message}`);
});
