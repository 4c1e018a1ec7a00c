// The editor of a student's own version of an exercise, beside the
// exercise, in C or C++: CodeMirror (the site's codemirror.js, fetched with
// this module on the first editor opened), the source and its language kept
// in the browser per exercise, a .c or .cpp file opened or saved, the
// compiler's diagnostics under the code, and "Compila ed esegui", which runs
// the program in a window like the exercise's (student-program.js).
import {
  Compartment, EditorSelection, EditorState, EditorView, HighlightStyle, basicSetup, cpp, indentWithTab, keymap, syntaxHighlighting,
  tags,
} from './codemirror.js';
import { CompilerError } from './compiler.js';
import { diagnostics } from './diagnostics.js';
import { promiseIntegration } from './wasi-host.js';
import { runInWindow, studentPath } from './student-program.js';
import { readSource, sourceBytes } from './text-file.js';
import { showReport } from '../checker/report-view.js';
import { TextWindow, button, element } from '../page/window.js';

// What a new source starts from, in each language.
export const skeletons = {
  c: '#include <stdio.h>\n\nint main(void)\n{\n    \n}\n',
  'c++': '#include <iostream>\nusing namespace std;\n\nint main()\n{\n    \n}\n',
};
const storageKey = (name) => `quaderno.source.${name}`;
const languageKey = (name) => `quaderno.language.${name}`;
const encodingKey = (name) => `quaderno.encoding.${name}`;
const extensions = { c: 'c', 'c++': 'cpp' };

// The language of a file by its name's extension, or null: .c (.C too) is C,
// .cpp, .cc and .cxx in any case C++.
export function languageOf(fileName) {
  if (/\.c$/i.test(fileName)) return 'c';
  if (/\.(cpp|cc|cxx)$/i.test(fileName)) return 'c++';
  return null;
}

// CodeMirror's own words, in Italian.
const phrases = {
  Find: 'Cerca', Replace: 'Sostituisci', next: 'successivo', previous: 'precedente', all: 'tutti',
  'match case': 'maiuscole e minuscole', regexp: 'espressione regolare', 'by word': 'parola intera',
  replace: 'sostituisci', 'replace all': 'sostituisci tutti', close: 'chiudi', 'Go to line': 'Vai alla riga',
  go: 'vai', 'Folded lines': 'Righe ripiegate', 'Unfolded lines': 'Righe aperte', 'Fold line': 'Ripiega la riga',
  'Unfold line': 'Apri la riga', 'Control character': 'Carattere di controllo', 'Selection deleted': 'Selezione cancellata',
};

// The code's colours, dark enough to read on the white of the editor and on
// the tint of the line with the cursor.
const colours = syntaxHighlighting(HighlightStyle.define([
  { tag: [tags.keyword, tags.controlKeyword, tags.modifier], color: '#00007f', fontWeight: 'bold' },
  { tag: [tags.typeName, tags.standard(tags.typeName)], color: '#004f4f' },
  { tag: [tags.string, tags.character], color: '#8b0000' },
  { tag: [tags.number, tags.bool, tags.null], color: '#5a1f7a' },
  { tag: [tags.comment, tags.lineComment, tags.blockComment], color: '#3d5a3d', fontStyle: 'italic' },
  { tag: [tags.processingInstruction, tags.meta, tags.macroName], color: '#5c3c00' },
  { tag: tags.escape, color: '#7a3b00' },
]));

const megabytes = (bytes) => `${(bytes / 1e6).toLocaleString('it-IT', { maximumFractionDigits: 1, minimumFractionDigits: 1 })} MB`;

// Where clang's line and column (a column counts bytes of UTF-8) fall in
// the document.
function position(doc, line, column) {
  const { from, text } = doc.line(Math.min(Math.max(line, 1), doc.lines));
  const bytes = new TextEncoder().encode(text).subarray(0, column - 1);
  return from + Math.min(new TextDecoder().decode(bytes).length, text.length);
}

// What the page says when the compiler gave no answer (compiler.js).
function compilerFailure(error) {
  if (!(error instanceof CompilerError) || error.kind === 'start') {
    return 'Il compilatore non si è potuto scaricare o avviare: controlla la connessione e riprova.';
  }
  if (error.kind === 'silent') {
    return 'Il compilatore non ha risposto entro un minuto ed è stato fermato: riprova; la prossima volta riparte da capo.';
  }
  return `Il compilatore si è fermato per un errore suo, non del programma (${error.message}): riprova; se succede ancora, ricarica la pagina.`;
}

let count = 0;

// The editor of the exercise `name`, opened by the button `opener`, using
// the shared `compiler` (compiler.js) and `dress` to dress a program's
// window as an exercise's (the announcer, the touch controls).
export class Editor {
  #compiler;
  #dress;
  #view;
  #status;
  #progress;
  #list;
  #compileButton;
  #checkButton;
  #report;
  #title;
  #saveButton;
  #languageSwitch;
  #language;
  #named = new Compartment();  // what the code is called, by its language
  #running = null;  // the window of the program running, if any
  #confirmed = false;  // whether the student has agreed to the download
  #confirmedAction = () => this.compileAndRun();  // what the agreement goes on with

  constructor(name, opener, compiler, dress) {
    this.name = name;
    this.opener = opener;
    this.#compiler = compiler;
    this.#dress = dress;
    const id = `editor-${++count}`;

    this.frame = element('section', 'editor');
    this.frame.setAttribute('aria-labelledby', `${id}-title`);
    const bar = element('div', 'bar');
    this.#language = localStorage.getItem(languageKey(name)) === 'c++' ? 'c++' : 'c';
    const title = element('h3', 'title');
    title.id = `${id}-title`;
    this.#title = title;
    const close = button('×', 'close', () => this.close());
    close.setAttribute('aria-label', `Chiudi l'editor di ${name}`);
    // On a phone, where the editor takes the screen, the way back to the menu.
    const toMenu = button('Esercizi', 'to-menu', () => {
      document.body.classList.add('menu-shown');
      opener.focus();
    });
    toMenu.setAttribute('aria-label', 'Torna agli esercizi');
    bar.append(title, toMenu, close);

    const file = element('input', 'file');
    file.type = 'file';
    file.accept = '.c,.cpp,.cc,.cxx,text/x-c,text/x-csrc,text/x-c++src,text/plain';
    file.hidden = true;
    file.addEventListener('change', () => this.#openFile(file));
    this.#compileButton = button('Compila ed esegui', 'compile', () => this.compileAndRun());
    this.#checkButton = button('Prova con i dialoghi', 'check', () => this.compileAndCheck());
    const tools = element('div', 'tools');
    this.#saveButton = button('', 'save-file', () => this.#saveFile());
    this.#languageSwitch = this.#switch(`${id}-language`);
    tools.append(this.#compileButton, this.#checkButton, button('Apri file .c o .cpp', 'open-file', () => file.click()),
      this.#saveButton, this.#languageSwitch.label, file);
    const help = element('p', 'editor-help', 'Tab rientra la riga; Esc e poi Tab esce dall\'editor.');

    const code = element('div', 'code');
    this.#view = new EditorView({
      parent: code,
      state: EditorState.create({
        doc: localStorage.getItem(storageKey(name)) ?? skeletons[this.#language],
        extensions: [
          basicSetup, cpp(), colours, keymap.of([indentWithTab]), EditorState.phrases.of(phrases),
          // The code can be reached with Tab, and so can its scrolled parts.
          EditorView.contentAttributes.of({ tabindex: '0' }), this.#named.of([]),
          EditorView.updateListener.of((update) => {
            if (update.docChanged) localStorage.setItem(storageKey(name), update.state.doc.toString());
          }),
        ],
      }),
    });

    this.#status = element('p', 'status');
    this.#status.setAttribute('role', 'status');
    this.#progress = element('progress', 'download');
    this.#progress.hidden = true;
    this.#progress.setAttribute('aria-label', 'Compilatore scaricato');
    this.#list = element('ul', 'diagnostics');
    this.#list.setAttribute('aria-label', 'Errori e avvisi del compilatore');
    this.#report = element('section', 'report');
    this.#report.setAttribute('aria-label', `Prova di ${name} con i dialoghi`);
    this.#report.hidden = true;
    this.frame.append(bar, tools, help, code, this.#status, this.#progress, this.#list, this.#report);
    this.#setLanguage(this.#language);
    compiler.opened();
  }

  get language() {
    return this.#language;
  }

  // The switch between C and C++: a labelled list of the two.
  #switch(id) {
    const label = element('label', 'language', 'Linguaggio ');
    const select = element('select', 'language');
    select.id = id;
    for (const [value, text] of [['c', 'C'], ['c++', 'C++']]) {
      const option = element('option', '', text);
      option.value = value;
      select.append(option);
    }
    select.addEventListener('change', () => this.#setLanguage(select.value));
    label.append(select);
    return { label, select };
  }

  // Writes in `language` from now on: the title, the file saved, what the
  // code is called, and the source if it is still the other's skeleton.
  #setLanguage(language) {
    this.#language = language;
    localStorage.setItem(languageKey(this.name), language);
    const file = `${this.name}.${extensions[language]}`;
    this.#title.textContent = `${file}, la tua versione`;
    this.#saveButton.textContent = `Salva file .${extensions[language]}`;
    this.#languageSwitch.select.value = language;
    const named = EditorView.contentAttributes.of({ 'aria-label': `Codice ${language === 'c' ? 'C' : 'C++'} di ${this.name}` });
    const other = skeletons[language === 'c' ? 'c++' : 'c'];
    this.#view.dispatch({
      effects: this.#named.reconfigure(named),
      ...(this.source === other ? { changes: { from: 0, to: this.#view.state.doc.length, insert: skeletons[language] } } : {}),
    });
  }

  get source() {
    return this.#view.state.doc.toString();
  }

  // Puts the cursor in the code, at the end of the skeleton's empty line or
  // where it was.
  focus() {
    const { doc } = this.#view.state;
    const started = skeletons[this.#language];
    if (doc.toString() === started) this.#view.dispatch({ selection: { anchor: started.indexOf('\n}') } });
    this.#view.focus();
  }

  // Closes the editor, and the window of its program.
  close() {
    this.#running?.close();
    this.frame.remove();
    this.frame.dispatchEvent(new Event('close'));
    this.#view.destroy();
    this.#compiler.closed();
    this.opener.focus();
  }

  #say(text) {
    this.#status.textContent = text;
  }

  // Fetches the compiler, after saying how much it downloads, unless this
  // browser keeps it.
  async #compilerReady() {
    const size = await this.#compiler.size();
    if (!size.kept && !this.#confirmed) {
      const sizes = `circa ${megabytes(size.br)} (fino a ${megabytes(size.plain)} se il sito non li manda compressi)`;
      this.#say(`Per compilare, la pagina scarica una volta sola il compilatore C: ${sizes}. Poi funziona anche senza rete.`);
      let confirm = this.frame.querySelector('.confirm');
      if (!confirm) {
        confirm = button('Scarica il compilatore', 'confirm', () => {
          this.#confirmed = true;
          confirm.remove();
          this.#confirmedAction();
        });
        this.#status.after(confirm);
      }
      confirm.focus();
      return false;
    }
    this.#progress.hidden = false;
    this.#progress.removeAttribute('value');
    this.#say(size.kept ? 'Preparo il compilatore…' : 'Scarico il compilatore…');
    const progress = (done, total) => {
      this.#progress.max = total;
      this.#progress.value = done;
      this.#progress.setAttribute('aria-valuetext', `${megabytes(done)} di ${megabytes(total)}`);
      // Said a megabyte at a time, so that a screen reader keeps up.
      const said = `Scaricati ${megabytes(Math.floor(done / 1e6) * 1e6)} di ${megabytes(total)}.`;
      if (this.#status.textContent !== said) this.#say(said);
    };
    await this.#compiler.load(progress);
    if (this.#language === 'c++') {
      this.#progress.removeAttribute('value');
      this.#say(`Preparo il compilatore C++ (la prima volta scarica circa ${megabytes(size.cxx.br)} in più)…`);
      await this.#compiler.loadCxx(progress);
    }
    this.#progress.hidden = true;
    return true;
  }

  // Compiles the source, shows the diagnostics, and gives the program to
  // `then` when it compiles.
  async #compileThen(then) {
    this.#compileButton.disabled = true;
    this.#checkButton.disabled = true;
    this.#say('Compilo…');
    try {
      if (!await this.#compilerReady()) return;
      this.#say('Compilo…');
      const { source } = this;
      const { wasm, output } = await this.#compiler.compile(this.name, source, this.#language, !promiseIntegration());
      const found = this.#show(diagnostics(output, source), output, wasm !== null);
      if (wasm) await then(wasm, found.length);
    } catch (error) {
      this.#progress.hidden = true;
      this.#say(compilerFailure(error));
    } finally {
      this.#compileButton.disabled = false;
      this.#checkButton.disabled = false;
    }
  }

  // Compiles the source and, when it compiles, runs the program in its
  // window.
  compileAndRun() {
    this.#confirmedAction = () => this.compileAndRun();
    return this.#compileThen((wasm, warnings) => {
      this.#say(warnings === 0 ? 'Compilato: il programma parte nella sua finestra.'
        : `Compilato con ${warnings === 1 ? 'un avviso' : `${warnings} avvisi`}: il programma parte nella sua finestra.`);
      this.run(wasm);
    });
  }

  // Compiles the source and, when it compiles, checks the program with the
  // exercise's dialogues, as quaderno-check does, and shows the report.
  compileAndCheck() {
    this.#confirmedAction = () => this.compileAndCheck();
    return this.#compileThen(async (wasm) => {
      this.#say('Compilato: provo il programma con i dialoghi dell\'esercizio…');
      const { checkProgram } = await import('../checker/checker.js');
      const { report } = await checkProgram(wasm, this.name);
      const tally = showReport(this.#report, report);
      this.#say(`Prova finita: ${tally}`);
    });
  }

  // Runs the compiled program in a window of its own, in place of the one
  // it had.
  run(wasm) {
    this.#running?.close();
    const pane = new TextWindow(`la tua versione di ${this.name}`, studentPath(this.name), this.#compileButton);
    this.#running = pane;
    this.#dress(pane);
    this.frame.after(pane.frame);
    pane.line.focus();
    pane.frame.scrollIntoView({ block: 'nearest' });
    return runInWindow(wasm, this.name, pane);
  }

  // Lists the diagnostics, each with a button that moves the cursor to its
  // place when it has one, and says how many there are; returns them. A
  // compile that failed without a diagnostic shows the compiler's `output`
  // as it is.
  #show(found, output, compiled) {
    if (!compiled && !found.some(({ severity }) => severity === 'error')) {
      found.push({ line: null, column: null, severity: 'error', text: output.trim() || '(nessun messaggio)', italian: '' });
    }
    this.#list.replaceChildren(...found.map((diagnostic) => this.#item(diagnostic)));
    const errors = found.filter(({ severity }) => severity === 'error');
    if (errors.length > 0) {
      const [first] = errors;
      const count = errors.length === 1 ? 'un errore' : `${errors.length} errori`;
      if (first.line === null && !first.italian) {
        this.#say('Non compila: il compilatore si è fermato senza dire dove; sotto c\'è quello che ha scritto.');
      } else if (first.line === null || /^[a-zà-ù]/.test(first.italian)) {
        this.#say(`Non compila: ${first.italian}${first.line === null ? '' : ` (riga ${first.line})`}.`);
      } else {
        this.#say(`Non compila: ${count}, il primo alla riga ${first.line}. ${first.italian}`.trim());
      }
    }
    return found;
  }

  // One diagnostic in the list.
  #item(diagnostic) {
    const kind = diagnostic.severity === 'error' ? 'errore' : 'avviso';
    const item = element('li', diagnostic.severity);
    if (diagnostic.line === null) {
      item.append(element('p', 'place', `Collegamento del programma: ${kind}`));
    } else {
      item.append(button(`Riga ${diagnostic.line}, colonna ${diagnostic.column}: ${kind}`, 'place', () => {
        const at = position(this.#view.state.doc, diagnostic.line, diagnostic.column);
        this.#view.dispatch({ selection: EditorSelection.cursor(at), scrollIntoView: true });
        this.#view.focus();
      }));
    }
    item.append(element('pre', 'clang', diagnostic.text));
    if (diagnostic.italian) item.append(element('p', 'italian', diagnostic.italian));
    return item;
  }

  #openFile(input) {
    const [file] = input.files;
    input.value = '';
    if (!file) return;
    file.arrayBuffer().then((contents) => {
      const { text, encoding } = readSource(new Uint8Array(contents));
      localStorage.setItem(encodingKey(this.name), encoding);
      this.#view.dispatch({ changes: { from: 0, to: this.#view.state.doc.length, insert: text.replace(/\r\n?/g, '\n') } });
      this.#setLanguage(languageOf(file.name) ?? this.#language);
      const as = encoding === 'utf-8' ? '' : ' Le lettere accentate sono nella codifica di Windows (Windows-1252), e il file si salva nella stessa.';
      this.#say(`Aperto ${file.name}, in ${this.#language === 'c' ? 'C' : 'C++'}.${as}`);
      this.#view.focus();
    });
  }

  // Saves the source in the encoding of the file it was opened from.
  #saveFile() {
    const { bytes, encoding } = sourceBytes(this.source, localStorage.getItem(encodingKey(this.name)) ?? 'utf-8');
    const type = `${this.#language === 'c' ? 'text/x-c' : 'text/x-c++src'};charset=${encoding}`;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = `${this.name}.${extensions[this.#language]}`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href));
  }
}
