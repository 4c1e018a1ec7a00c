// What stopped a student's program, in the words its window shows: the
// WebAssembly engine's error, said in Italian. Pure: tested under Node.js.
const causes = [
  [/out of bounds|memory access/i, 'accesso fuori dalla memoria'],
  [/divide by zero|division by zero|remainder by zero/i, 'divisione intera per zero'],
  [/integer overflow|unrepresentable/i, 'risultato di una divisione intera fuori dai limiti di un int'],
  [/call stack|stack overflow/i, 'troppe chiamate annidate, forse una ricorsione che non finisce'],
  [/out of memory|allocat/i, 'memoria esaurita'],
  [/unreachable/i, 'il programma si è interrotto da solo (per esempio con abort)'],
  [/indirect call|signature mismatch|null function/i, 'chiamata a una funzione non valida'],
];

export function trapInItalian(message) {
  const [, cause] = causes.find(([words]) => words.test(message)) ?? [null, `errore della macchina WebAssembly (${message})`];
  return `Il programma si è fermato per un errore: ${cause}.`;
}
