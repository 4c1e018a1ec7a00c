// A window's screen, the text a program writes: shown a frame at a time and
// kept to its last few thousand lines.
import { lastLinesStart } from './line-discipline.js';

// The lines a screen keeps; the program reads every line handed on, however
// many scroll away.
const historyLines = 5000;

// A window's screen: what is written shows at the next frame, all of it at
// once, so that a program writing fast costs one layout a frame. Whole lines
// go in blocks of a few hundred, which the browser lays out again only when
// they change, and the oldest blocks go once historyLines lines are on
// screen; the line not yet ended follows them.
export class ScreenText {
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

  // Empties the screen, what is not yet shown too.
  clear() {
    this.cancel();
    this.#pending = '';
    for (const block of this.#blocks) block.text.parentNode.remove();
    this.#blocks = [];
    this.#lines = 0;
    this.#tail.data = '';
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
