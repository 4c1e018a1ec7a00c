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
