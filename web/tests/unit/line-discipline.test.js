// The line discipline on its own, under Node.js's test runner:
// node --test web/tests/unit
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TypedAhead, closesWindow, keyTyped, lastLinesStart, pasteOnLine } from '../../page/line-discipline.js';

const decoder = new TextDecoder();

// Takes everything typed ahead, `size` bytes at most a read.
function readAll(typed, size) {
  const reads = [];
  while (!typed.empty) reads.push(decoder.decode(typed.take(size)));
  return reads;
}

test('typed-ahead text is read a line at a time, across blocks, in reads of any size', () => {
  const typed = new TypedAhead();
  typed.push('3 4\n5\n');
  typed.push('');
  typed.push('fine');
  assert.deepEqual(readAll(typed, 100), ['3 4\n', '5\n', 'fine']);
  typed.push('abcdef\n');
  assert.deepEqual(readAll(typed, 4), ['abcd', 'ef\n']);
});

test('typed-ahead text is UTF-8, and clearing it drops what is unread', () => {
  const typed = new TypedAhead();
  typed.push('è€\nx\n');
  assert.deepEqual([...typed.take(100)], [0xc3, 0xa8, 0xe2, 0x82, 0xac, 10]);
  typed.clear();
  assert.equal(typed.empty, true);
});

test('a key taken from lines typed ahead skips their line ends, as getch does under quaderno-check', () => {
  const typed = new TypedAhead();
  typed.push('\n\r\nsn\n');
  typed.push('x');
  assert.deepEqual([typed.takeKey(), typed.takeKey(), typed.takeKey(), typed.takeKey()], [0x73, 0x6e, 0x78, -1]);
  typed.push('\n');
  assert.equal(typed.takeKey(), -1);
  assert.equal(typed.empty, true);
});

test('a screen keeps the text after its last lines', () => {
  for (const [text, count, start] of [
    ['a\nb\nc\n', 2, 2], ['a\nb\nc', 1, 2], ['a\nb\n', 5, 0], ['', 3, 0], ['abc', 0, 0], ['a\nb\n', 0, 4],
  ]) {
    assert.equal(lastLinesStart(text, count), start, JSON.stringify([text, count]));
  }
});

const key = (name, held = {}) => ({
  key: name, repeat: false, isComposing: false, ctrlKey: false, altKey: false, metaKey: false,
  getModifierState: (state) => state === 'AltGraph' && Boolean(held.altGraph), ...held,
});

test('Escape, Enter, the space bar and characters close a finished window; the browser keeps the rest', () => {
  for (const name of ['Escape', 'Enter', ' ', 'x', 'è', '😀']) assert.equal(closesWindow(key(name)), true, name);
  for (const [name, held] of [
    ['c', { ctrlKey: true }], ['F5', {}], ['PageDown', {}], ['Tab', {}], ['x', { metaKey: true }],
    ['x', { repeat: true }], ['x', { isComposing: true }], ['Shift', {}],
  ]) {
    assert.equal(closesWindow(key(name, held)), false, `${name} ${JSON.stringify(held)}`);
  }
  // AltGr, which Windows reports as Ctrl+Alt, types a character.
  assert.equal(closesWindow(key('€', { ctrlKey: true, altKey: true, altGraph: true })), true);
});

test('a program that takes keys gets characters and Enter, Escape, Backspace as a console gives them', () => {
  for (const [name, held, bytes] of [
    ['s', {}, 's'], ['è', {}, 'è'], ['Enter', {}, '\r'], ['Escape', {}, '\x1b'], ['Backspace', {}, '\b'],
    ['€', { ctrlKey: true, altKey: true, altGraph: true }, '€'], ['x', { repeat: true }, 'x'],
    ['Tab', {}, ''], ['ArrowUp', {}, ''], ['d', { ctrlKey: true }, ''], ['Shift', {}, ''],
  ]) {
    assert.equal(keyTyped(key(name, held)), bytes, `${name} ${JSON.stringify(held)}`);
  }
});

test('a paste hands on its whole lines and leaves the rest on the line', () => {
  assert.equal(pasteOnLine('ab', 2, 2, 'no break'), null);
  assert.deepEqual(pasteOnLine('', 0, 0, '1\r\n2\r3\n'), { handOn: '1\n2\n3\n', line: '', caret: 0 });
  // Typed "12|34" with "23" selected: "1" and the pasted lines go, "x" stays before "4".
  assert.deepEqual(pasteOnLine('1234', 1, 3, 'a\nb\nx'), { handOn: '1a\nb\n', line: 'x4', caret: 1 });
});
