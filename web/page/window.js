// A text window and the console of the program in it. The window does what
// a terminal does in line mode: typed characters echo, Backspace edits,
// Enter hands the line on; a pasted block goes a line at a time, as if typed
// ahead. Ctrl+D, or Ctrl+Z then Enter, ends the input, handing on what is
// typed before it. Once the program is done, a key pressed after its last
// text (Escape, Enter, the space bar or a character) or the close button
// closes the window. A program that takes keys (conio.h's getch) gets each
// key as it is pressed, without echo and without Enter, and a clear sequence
// that it writes (a form feed, as cmd's cls writes, or the terminal's)
// clears the screen.
import { TypedAhead, closesWindow, keyTyped, pasteOnLine } from './line-discipline.js';
import { ScreenText } from './screen.js';

export function element(tag, className, text = '') {
  const made = document.createElement(tag);
  made.className = className;
  made.textContent = text;
  return made;
}

export function button(text, className, action) {
  const made = element('button', className, text);
  made.type = 'button';
  made.addEventListener('click', action);
  return made;
}

// The line typed on: no corrections, and Enter labelled as sending on a phone.
const lineAttributes = {
  autocomplete: 'off', autocapitalize: 'off', autocorrect: 'off', spellcheck: 'false', enterkeyhint: 'send',
};

// What clears a window's screen when a program writes it: a form feed, or
// the terminal's sequence (cursor home, then clear the screen, and the
// scrolled lines too).
const clearScreen = /\f|\x1b\[H\x1b\[2J(?:\x1b\[3J)?/;

// One window and the console of the program in it, as host.js asks, or for
// a program that runs elsewhere (a worker), whose `sink` takes what is
// handed on: input(text), key(text) and endInput(). Add-ons
// (the announcer, the touch controls) are activated on it by use() and
// disposed of when it closes; it tells them what the program writes by an
// `output` event.
export class TextWindow extends EventTarget {
  terminal = true;
  #input = new TypedAhead();
  #inputEnded = false;
  #wake = null;          // settles the read that waits for a line
  #closed = false;
  #onClose = null;       // settles the program's wait to be closed
  #finishedAt = null;    // when the window was finished, on the events' clock
  #takingKeys = false;   // the program takes each key as it is pressed
  #decoder = new TextDecoder();
  #screen;

  static #count = 0;
  #disposers = [];

  // A window named `name` running the program at `path`; `opener`, the
  // button that opened it, gets the keyboard back when it closes.
  constructor(name, path, opener) {
    super();
    this.name = name;
    this.path = path;
    this.opener = opener;
    this.id = `window-${++TextWindow.#count}`;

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

  // Activates an add-on: a function of the window that returns what disposes
  // of it.
  use(addOn) {
    this.#disposers.push(addOn(this));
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
    let text = this.#decoder.decode(bytes, { stream: true });
    const cleared = text.split(clearScreen);
    if (cleared.length > 1) {
      this.#screen.clear();
      text = cleared.at(-1);
    }
    this.#screen.append(text);
    this.dispatchEvent(new CustomEvent('output', { detail: text }));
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

  // The program takes keys, each as it is pressed, or lines again.
  takeKeys(keys) {
    this.#takingKeys = keys;
    this.frame.classList.toggle('taking-keys', keys);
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
    for (const dispose of this.#disposers) dispose();
    if (focused) this.opener.focus();
  }

  // Whether a key closes the window: one that closes a finished window,
  // pressed after its last text.
  #closedBy(event) {
    return this.finished && event.timeStamp >= this.#finishedAt && closesWindow(event);
  }

  #handOn(text, echo = text) {
    this.#screen.append(echo);
    if (this.sink) this.sink.input(text);
    else this.#input.push(text);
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
    const key = this.#takingKeys && keyTyped(event);
    if (key) {
      event.preventDefault();
      this.sink.key(key);
    } else if (event.key === 'Enter') {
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
    this.sink?.endInput();
    this.#inputEnded = true;
    this.#wake?.();
    this.#hideLine();
  }

  // Keeps the line as wide as what is typed in it; an edit after Ctrl+Z
  // takes the Ctrl+Z back. A program that takes keys gets what a phone's
  // keyboard typed without saying which key.
  #typed() {
    if (this.#takingKeys && this.line.value !== '') {
      this.sink.key(this.line.value);
      this.line.value = '';
    }
    this.endMark.hidden = true;
    this.line.style.width = `${this.line.value.length + 1}ch`;
  }

  // The whole lines pasted are handed on as if typed, in one block; the rest
  // stays on the line.
  #paste(event) {
    const { value, selectionStart, selectionEnd } = this.line;
    const pasted = pasteOnLine(value, selectionStart, selectionEnd, event.clipboardData?.getData('text/plain') ?? '');
    if (!pasted) return;
    event.preventDefault();
    this.#handOn(pasted.handOn);
    this.line.value = pasted.line;
    this.line.setSelectionRange(pasted.caret, pasted.caret);
    this.#typed();
  }
}
