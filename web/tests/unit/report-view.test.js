// The checker's report read into its parts for the page, on a report as
// quaderno-check writes it: node --test web/tests/unit
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { reportParts } from '../../checker/report-view.js';

const report = `quaderno-check: esercizio stockorder, programma stockorder.c
✓ richiesta_minore_della_scorta
✗ richiesta_maggiore_della_scorta
    dati in ingresso:
      10↵
      11↵
    ⇒ manca uno spazio alla fine della riga 1
    stesso errore anche in: confronto_con_segno

✓ entrambe_su_una_riga

1 caso su 3 superato
accettate: lettere accentate in UTF-8
`;

test('a report is its heading, its cases with the lines under each, and what follows them', () => {
  const { heading, cases, after } = reportParts(report);
  assert.equal(heading, 'quaderno-check: esercizio stockorder, programma stockorder.c');
  assert.deepEqual(cases.map(({ passed, name, details }) => [passed, name, details.length]), [
    [true, 'richiesta_minore_della_scorta', 0],
    [false, 'richiesta_maggiore_della_scorta', 5],
    [true, 'entrambe_su_una_riga', 0],
  ]);
  assert.equal(cases[1].details.at(-1), '    stesso errore anche in: confronto_con_segno');
  assert.deepEqual(after, ['1 caso su 3 superato', 'accettate: lettere accentate in UTF-8']);
});
