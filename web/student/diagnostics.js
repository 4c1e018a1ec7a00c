// Clang's diagnostics, read from its output for the page: each with its
// file, line, column, severity and clang's words, and for the commonest
// mistakes a line in Italian that says what to do. Pure: tested under
// Node.js (web/tests/unit).

// A diagnostic's first line: "file.c:12:5: error: text".
const diagnosticLine = /^([^:\n]+):(\d+):(\d+): (error|warning|fatal error): (.*)$/;

// Where the standard functions an exercise may use are declared.
const headerOf = {
  'stdio.h': ['printf', 'scanf', 'puts', 'putchar', 'getchar', 'fgets', 'fprintf', 'sprintf', 'snprintf', 'fflush',
    'sscanf', 'fputs', 'gets'],
  'stdlib.h': ['rand', 'srand', 'abs', 'exit', 'malloc', 'free', 'atoi', 'atof', 'system', 'qsort', 'labs'],
  'math.h': ['sqrt', 'pow', 'fabs', 'floor', 'ceil', 'round', 'sin', 'cos', 'tan', 'hypot', 'log', 'exp', 'fmod'],
  'time.h': ['time', 'clock'],
  'string.h': ['strlen', 'strcmp', 'strcpy', 'strcat', 'strncpy', 'memset', 'memcpy', 'strchr'],
  'ctype.h': ['isdigit', 'isalpha', 'isspace', 'toupper', 'tolower', 'isupper', 'islower'],
};
const headers = new Map(Object.entries(headerOf).flatMap(([header, names]) => names.map((name) => [name, header])));

// The Italian line for clang's words, or ''.
const explanations = [
  [/^expected ';'/, () => 'Manca il punto e virgola: ogni istruzione finisce con «;» (di solito manca alla fine della riga prima).'],
  [/^use of undeclared identifier '(\w+)'/, (name) => `«${name}» non è dichiarato: controlla di averlo dichiarato prima di usarlo e di averlo scritto allo stesso modo (maiuscole comprese).`],
  [/^call to undeclared (?:library )?function '(\w+)'/, (name) => (headers.has(name)
    ? `Per usare «${name}» scrivi #include <${headers.get(name)}> in cima al file.`
    : `La funzione «${name}» non è dichiarata: scrivila, o scrivi il suo prototipo, prima del punto in cui la usi, e controlla come l'hai scritta.`)],
  [/^format specifies type '([^']+) \*' but the argument has type '\1'/, () => 'A scanf va dato l\'indirizzo della variabile: scrivi & davanti al suo nome (per esempio &numero).'],
  [/^format specifies type '([^']+)' but the argument has type/, (type) => `Il formato non corrisponde all'argomento (qui si aspetta ${type}): per un int usa %d; per un double %lf in scanf e %f in printf.`],
  [/^expected '\}'/, () => 'Manca una graffa chiusa «}»: ogni «{» ne vuole una.'],
  [/^more '%' conversions than data arguments/, () => 'Nel formato ci sono più segnaposto con % che argomenti dopo di esso.'],
  [/^data argument not used by format string/, () => 'Dopo il formato ci sono più argomenti che segnaposto con %.'],
];

export function explain(message) {
  for (const [words, say] of explanations) {
    const found = words.exec(message);
    if (found) return say(...found.slice(1));
  }
  return '';
}

// The diagnostics in clang's output, in order: { line, column, severity
// ('error' or 'warning'), message, italian, text } where text is clang's
// whole diagnostic, its source line and caret included.
export function diagnostics(output) {
  const found = [];
  for (const line of output.split('\n')) {
    const parts = diagnosticLine.exec(line);
    if (parts) {
      const [, , row, column, severity, message] = parts;
      found.push({
        line: Number(row), column: Number(column), severity: severity === 'warning' ? 'warning' : 'error',
        message, italian: explain(message), text: line,
      });
    } else if (found.length > 0 && line !== '' && !/^\d+ \w+( and \d+ \w+)? generated\.$/.test(line)) {
      found.at(-1).text += `\n${line}`;
    }
  }
  return found;
}
