// The line discipline of a window, as a terminal in line mode has it, apart
// from any page: what is handed on to a program and not yet read, which keys
// close a finished window, what a paste hands on, and which lines a screen
// keeps. Pure: tested under Node.js (web/tests/unit).

const encoder = new TextEncoder();

// What is handed on to a program and not yet read, taken a line at a time as
// a terminal gives it: blocks of whole lines in UTF-8 (a line typed, a pasted
// block) and what Ctrl+D hands on without a line break.
export class TypedAhead {
  #blocks = [];  // oldest first
  #start = 0;    // where the unread part of the first block starts

  get empty() {
    return this.#blocks.length === 0;
  }

  // Adds text, or bytes as they are.
  push(text) {
    if (text.length > 0) this.#blocks.push(typeof text === 'string' ? encoder.encode(text) : text);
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

  // The next byte that is not a line end, for a key read from what was
  // typed as lines (the line ends before it are dropped, as quaderno-check's
  // getch drops them); -1 when there is none.
  takeKey() {
    while (!this.empty) {
      const [byte] = this.take(1);
      if (byte !== 10 && byte !== 13) return byte;
    }
    return -1;
  }
}

// Where the last `count` line breaks of `text`, and what follows them, start:
// the text from there is its last `count` lines and the line not yet ended.
export function lastLinesStart(text, count) {
  let start = text.length;
  for (let found = 0; found <= count; ++found) {
    if (start === 0) return 0;
    start = text.lastIndexOf('\n', start - 1);
    if (start < 0) return 0;
  }
  return start + 1;
}

// Whether a key pressed on a finished window closes it: Escape, Enter, the
// space bar and characters do. Keys with Ctrl, Alt or Meta (copy, reload,
// find), function keys and the keys that scroll are the browser's, and a key
// held down repeats no close. `key` is a KeyboardEvent or its like.
export function closesWindow(key) {
  if (key.repeat || key.isComposing) return false;
  const modified = (key.ctrlKey || key.altKey || key.metaKey) && !key.getModifierState('AltGraph');
  return !modified && (key.key === 'Escape' || key.key === 'Enter' || [...key.key].length === 1);
}

// The bytes a key pressed gives a program that takes keys (getch), as a
// Windows console gives them: a character as it is, Enter as a carriage
// return, Escape and Backspace as their control characters; '' for a key
// that is the browser's (Tab, with Ctrl, Alt or Meta, function keys).
export function keyTyped(key) {
  const modified = (key.ctrlKey || key.altKey || key.metaKey) && !key.getModifierState('AltGraph');
  if (modified) return '';
  return { Enter: '\r', Escape: '\x1b', Backspace: '\b' }[key.key] ?? ([...key.key].length === 1 ? key.key : '');
}

// What a paste onto the line does: the whole lines pasted, after what is on
// the line before the selection, are handed on as typed; the rest stays on
// the line, before what followed the selection, with the caret after it.
// Null when the paste holds no line break, and the line takes it as it is.
export function pasteOnLine(line, selectionStart, selectionEnd, pasted) {
  const text = pasted.replace(/\r\n?/g, '\n');
  const end = text.lastIndexOf('\n') + 1;
  if (end === 0) return null;
  const rest = text.slice(end);
  return {
    handOn: line.slice(0, selectionStart) + text.slice(0, end),
    line: rest + line.slice(selectionEnd),
    caret: rest.length,
  };
}
