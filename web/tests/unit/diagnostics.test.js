// Clang's output read for the page, on what clang writes for the commonest
// mistakes: node --test web/tests/unit
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { diagnostics, explain } from '../../student/diagnostics.js';

const missingAmpersand = `prova.c:4:15: error: format specifies type 'int *' but the argument has type 'int' [-Werror,-Wformat]
    4 |   scanf("%d", x);
      |          ~~   ^
prova.c:4:15: warning: variable 'x' is uninitialized when used here [-Wuninitialized]
    4 |   scanf("%d", x);
      |               ^
prova.c:3:8: note: initialize the variable 'x' to silence this warning
    3 |   int x;
      |        ^
      |         = 0
1 warning and 1 error generated.
`;

test('each diagnostic has its place, severity and whole text, notes included, and no summary', () => {
  const found = diagnostics(missingAmpersand);
  assert.deepEqual(found.map(({ line, column, severity }) => [line, column, severity]), [[4, 15, 'error'], [4, 15, 'warning']]);
  assert.match(found[0].italian, /&/);
  assert.equal(found[0].text.split('\n').length, 3);
  assert.match(found[1].text, /note: initialize the variable 'x'.*\n.*\n.*\n.*= 0$/s);
  assert.deepEqual(diagnostics('1 error generated.\n'), []);
});

test('the commonest mistakes get a line in Italian', () => {
  for (const [message, italian] of [
    ["expected ';' at end of declaration", /punto e virgola/],
    ["use of undeclared identifier 'y'", /«y» non è dichiarato/],
    ["call to undeclared library function 'printf' with type 'int (const char *, ...)'; ISO C99 and later do not support implicit function declarations [-Wimplicit-function-declaration]", /#include <stdio\.h>/],
    ["call to undeclared library function 'sqrt' with type 'double (double)'; ISO C99", /#include <math\.h>/],
    ["call to undeclared function 'pippo'; ISO C99 and later do not support implicit function declarations", /«pippo» non è dichiarata/],
    ["format specifies type 'double *' but the argument has type 'double' [-Werror,-Wformat]", /scanf.*&/],
    ["format specifies type 'int' but the argument has type 'double' [-Werror,-Wformat]", /%d.*%lf/],
    ['unknown type name \'strin\'', /^$/],
  ]) {
    assert.match(explain(message), italian, message);
  }
});

test('what stops a program is said in Italian', async () => {
  const { trapInItalian } = await import('../../student/traps.js');
  for (const [message, italian] of [
    ['memory access out of bounds', /accesso fuori dalla memoria\.$/],
    ['divide by zero', /divisione intera per zero/],
    ['Maximum call stack size exceeded', /ricorsione/],
    ['unreachable', /abort/],
    ['something new', /\(something new\)\.$/],
  ]) {
    assert.match(trapInItalian(message), italian, message);
    assert.match(trapInItalian(message), /^Il programma si è fermato per un errore: /);
  }
});

const linkErrors = `wasm-ld: error: /tmp/stockorder-5178a4.o: undefined symbol: somma
wasm-ld: error: /tmp/stockorder-5178a4.o: undefined symbol: media(int, int)
wasm-ld: error: duplicate symbol: conta
>>> defined in /tmp/stockorder-5178a4.o
>>> defined in /tmp/altro-4a9b53.o
`;
const caller = 'int somma(int a, int b);\nint *media(int, int);\n\nint main(void)\n{\n    int s = somma(1, 2);\n    return *media (s, 2) + somma(3, 4);\n}\n';

test('a link error is a diagnostic at the first call of the function it names, its object file named after its source', () => {
  const found = diagnostics(linkErrors, caller);
  assert.deepEqual(found.map(({ line, column, severity }) => [line, column, severity]), [[6, 13, 'error'], [7, 13, 'error'], [null, null, 'error']]);
  assert.equal(found[0].italian, 'la funzione «somma» è usata ma non esiste: controlla come l\'hai scritta, o se manca la sua definizione');
  assert.match(found[1].italian, /^la funzione «media» è usata ma non esiste/);
  assert.equal(found[0].text, 'wasm-ld: error: stockorder.o: undefined symbol: somma');
  assert.equal(found[2].text, 'wasm-ld: error: duplicate symbol: conta\n>>> defined in stockorder.o\n>>> defined in altro.o');
  assert.match(found[2].italian, /«conta» è definita più di una volta/);
  assert.deepEqual(diagnostics(linkErrors).map(({ line }) => line), [null, null, null]);
});

test('a function that the page cannot offer, a missing main and a throw are said as such', () => {
  for (const [message, italian] of [
    ['undefined symbol: fork', /^la funzione «fork» è di Windows o di un sistema POSIX e la pagina non ce l'ha/],
    ["call to undeclared function 'MessageBox'; ISO C99 and later do not support implicit function declarations", /«MessageBox» è di Windows/],
    ["use of undeclared identifier 'fork'", /«fork» è di Windows o di un sistema POSIX/],
    ['undefined symbol: main', /^manca la funzione «main»/],
    ["call to undeclared function 'getch'; ISO C99", /#include <conio\.h>/],
    ["call to undeclared function 'Sleep'; ISO C99", /#include <windows\.h>/],
    ["cannot use 'throw' with exceptions disabled", /eccezioni/],
  ]) {
    assert.match(explain(message), italian, message);
  }
});
