// Clang's and the linker's diagnostics, read from their output for the page:
// each with its line, column, severity and the compiler's words, and for the
// commonest mistakes a line in Italian that says what to do. Pure: tested
// under Node.js (web/tests/unit).

// A diagnostic's first line: "file.c:12:5: error: text".
const diagnosticLine = /^([^:\n]+):(\d+):(\d+): (error|warning|fatal error): (.*)$/;
// The linker's: "wasm-ld: error: /tmp/file-1a2b3c.o: undefined symbol: f",
// "wasm-ld: error: duplicate symbol: x" (the files that define it follow).
const linkerLine = /^wasm-ld: (error|warning): (?:\S+\.o: )?(.*)$/;
// The linker's name of a compiled file: a temporary one per source.
const objectFile = /\/tmp\/([\w.-]+?)-[0-9a-f]+\.o\b/g;

// Where the standard functions an exercise may use are declared.
const headerOf = {
  'stdio.h': ['printf', 'scanf', 'puts', 'putchar', 'getchar', 'fgets', 'fprintf', 'sprintf', 'snprintf', 'fflush',
    'sscanf', 'fputs', 'gets'],
  'stdlib.h': ['rand', 'srand', 'abs', 'exit', 'malloc', 'free', 'atoi', 'atof', 'system', 'qsort', 'labs'],
  'math.h': ['sqrt', 'pow', 'fabs', 'floor', 'ceil', 'round', 'sin', 'cos', 'tan', 'hypot', 'log', 'exp', 'fmod'],
  'time.h': ['time', 'clock'],
  'string.h': ['strlen', 'strcmp', 'strcpy', 'strcat', 'strncpy', 'memset', 'memcpy', 'strchr'],
  'ctype.h': ['isdigit', 'isalpha', 'isspace', 'toupper', 'tolower', 'isupper', 'islower'],
  'conio.h': ['getch', 'getche', '_getch', '_getche', 'kbhit', '_kbhit', 'clrscr', 'gotoxy', 'textcolor'],
  'windows.h': ['Sleep', 'SetConsoleOutputCP', 'SetConsoleCP', 'GetStdHandle', 'SetConsoleTextAttribute'],
};
const headers = new Map(Object.entries(headerOf).flatMap(([header, names]) => names.map((name) => [name, header])));

// Functions of Windows and of POSIX systems that a program may call and the
// page cannot offer: it runs no other program, has no windows of the system,
// no processes and no threads.
const unavailable = new Set([
  'MessageBox', 'MessageBoxA', 'MessageBoxW', 'Beep', 'GetAsyncKeyState', 'GetKeyState', 'CreateProcess',
  'CreateProcessA', 'ShellExecute', 'ShellExecuteA', 'SetConsoleCursorPosition', 'GetConsoleScreenBufferInfo',
  'SetConsoleTitle', 'SetConsoleTitleA', 'FillConsoleOutputCharacter', 'CreateThread', '_beginthread', '_popen',
  'fork', 'vfork', 'execl', 'execlp', 'execle', 'execv', 'execvp', 'execve', 'wait', 'waitpid', 'pipe', 'popen',
  'pclose', 'kill', 'alarm', 'pthread_create', 'pthread_join', 'getpid', 'getppid', 'signal', 'raise',
]);
const notInThePage = (name) => `la funzione «${name}» è di Windows o di un sistema POSIX e la pagina non ce l'ha: qui il programma non può usarla`;

// Where `name` is declared, if the program may use it.
const declared = (name) => (headers.has(name)
  ? `Per usare «${name}» scrivi #include <${headers.get(name)}> in cima al file.`
  : `La funzione «${name}» non è dichiarata: scrivila, o scrivi il suo prototipo, prima del punto in cui la usi, e controlla come l'hai scritta.`);

// The Italian line for the compiler's or the linker's words, or ''.
const explanations = [
  [/^expected ';'/, () => 'Manca il punto e virgola: ogni istruzione finisce con «;». Aggiungilo dove indica il segno ^, subito dopo l\'ultima parola scritta.'],
  [/^use of undeclared identifier '(\w+)'/, (name) => (unavailable.has(name) ? notInThePage(name)
    : `«${name}» non è dichiarato: controlla di averlo dichiarato prima di usarlo e di averlo scritto allo stesso modo (maiuscole comprese).`)],
  [/^call to undeclared (?:library )?function '(\w+)'/, (name) => (unavailable.has(name) ? notInThePage(name) : declared(name))],
  [/^undefined symbol: main$/, () => 'manca la funzione «main», da cui il programma comincia: controlla come l\'hai scritta (main, tutto minuscolo)'],
  [/^undefined symbol: ([\w:~]+)/, (name) => (unavailable.has(name) ? notInThePage(name)
    : `la funzione «${name}» è usata ma non esiste: controlla come l'hai scritta, o se manca la sua definizione`)],
  [/^duplicate symbol: ([\w:~]+)/, (name) => `«${name}» è definita più di una volta: tienine una sola definizione`],
  [/^cannot use '(throw|try)' with exceptions disabled/, () => 'Qui le eccezioni non ci sono (il compilatore della pagina è senza throw, try e catch): segnala l\'errore con un messaggio e fai finire la funzione con return.'],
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

// Where `source` first calls `name`: { line, column } as clang counts them
// (the column in bytes of UTF-8), or nulls. A name that a statement starts
// with a type (`int *media(`) declares or defines, and does not call.
function firstCall(source, name) {
  const call = new RegExp(`(?<![\\w.])${name.replace(/\W/g, '')}\\s*\\(`, 'g');
  for (const [index, text] of source.split('\n').entries()) {
    for (const found of text.matchAll(call)) {
      // The words, stars and blanks before it, if a statement starts with them.
      const before = text.slice(0, found.index);
      const [words] = /[\w\s*&]*$/.exec(before);
      const startsStatement = /(^|[;{}(,])$/.test(before.slice(0, before.length - words.length));
      if (startsStatement && /\w/.test(words.replace(/\breturn\b/, ''))) continue;
      return { line: index + 1, column: new TextEncoder().encode(text.slice(0, found.index)).length + 1 };
    }
  }
  return { line: null, column: null };
}

// The diagnostics in the output of clang and of the linker, in order: {
// line, column, severity ('error' or 'warning'), message, italian, text }
// where text is the whole diagnostic, its source line and caret included.
// A linker's diagnostic has the place where `source` first calls the
// function it names, or null.
export function diagnostics(output, source = '') {
  const found = [];
  for (const line of output.split('\n')) {
    const parts = diagnosticLine.exec(line);
    const linked = !parts && linkerLine.exec(line);
    if (parts) {
      const [, , row, column, severity, message] = parts;
      found.push({
        line: Number(row), column: Number(column), severity: severity === 'warning' ? 'warning' : 'error',
        message, italian: explain(message), text: line,
      });
    } else if (linked) {
      const [, severity, message] = linked;
      const named = /symbol: ([\w:~]+)/.exec(message);
      found.push({
        ...(named ? firstCall(source, named[1].split('::').pop()) : { line: null, column: null }),
        severity, message, italian: explain(message), text: line.replace(objectFile, '$1.o'),
      });
    } else if (found.length > 0 && line !== '' && !/^\d+ \w+( and \d+ \w+)? generated\.$/.test(line)) {
      found.at(-1).text += `\n${line.replace(objectFile, '$1.o')}`;
    }
  }
  return found;
}
