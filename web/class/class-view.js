// The teacher's part of the page (index.html's <main id="classe">, shown by
// #classe): a class picked or dropped (class-picking.js), checked in a
// worker of its own (class-worker.js) with the page's compiler, a progress
// bar that tells how far it has gone and a button that stops it, then the
// class's page as quaderno-check --html writes it, shown in the site's
// style, and its CSV and page to download, the same bytes as the command
// line's --csv and --html.
import { droppedClass, pickFolder, pickZip } from './class-picking.js';
import { promiseIntegration } from '../student/wasi-host.js';

// Programs checked at once: one a core, up to four. Each runs a case at a
// time in a small worker of its own, beside the one compiler (some 400 MB),
// so a school PC's browser holds the compiler and four small programs.
const jobs = Math.min(4, Math.max(1, navigator.hardwareConcurrency || 1));
// The time of each case, as "Prova con i dialoghi" and quaderno-check give.
const timeout = 2000;

const megabytes = (bytes) => `${(bytes / 1e6).toLocaleString('it-IT', { maximumFractionDigits: 1, minimumFractionDigits: 1 })} MB`;

export class ClassView {
  #root;
  #exercises;     // the exercises' part of the page, hidden meanwhile
  #sharedCompiler;  // resolves to the compiler the editors share
  #chosen = null;   // the class picked: { name, archive } or { name, files }
  #worker = null;   // the worker checking a class, while it does
  #compiler = null;
  #links = [];      // the downloads' object URLs
  #parts;

  // `sharedCompiler()` resolves to the page's compiler (student/compiler.js).
  constructor(root, exercises, sharedCompiler) {
    this.#root = root;
    this.#exercises = exercises;
    this.#sharedCompiler = sharedCompiler;
    const part = (selector) => root.querySelector(selector);
    this.#parts = {
      form: part('.class-form'), drop: part('.class-drop'), chosen: part('.chosen'), exercise: part('select'),
      start: part('.start'), progress: part('.class-progress'), bar: part('progress'), text: part('.progress-text'),
      status: part('.class-status'), result: part('.class-result'), report: part('.class-report'),
      csv: part('a.csv'), page: part('a.page'),
    };
    for (const button of document.querySelectorAll('button[data-program]')) this.#parts.exercise.add(new Option(button.dataset.program));
    part('.pick-folder').addEventListener('click', () => this.#choose(pickFolder(part('.folder-input'))));
    part('.pick-zip').addEventListener('click', () => this.#choose(pickZip(part('.zip-input'))));
    this.#parts.drop.addEventListener('dragover', (event) => {
      event.preventDefault();
      this.#parts.drop.classList.add('over');
    });
    this.#parts.drop.addEventListener('dragleave', () => this.#parts.drop.classList.remove('over'));
    this.#parts.drop.addEventListener('drop', (event) => {
      event.preventDefault();
      this.#parts.drop.classList.remove('over');
      this.#choose(droppedClass(event.dataTransfer));
    });
    this.#parts.form.addEventListener('submit', (event) => {
      event.preventDefault();
      this.#check();
    });
    part('.stop').addEventListener('click', () => this.#stop('Correzione fermata: nessun risultato.'));
    this.#parts.report.addEventListener('click', (event) => this.#follow(event));
    window.addEventListener('beforeunload', (event) => { if (this.#worker) event.preventDefault(); });
  }

  // Shows the class's part in place of the exercises, or hides it.
  show(shown) {
    this.#root.hidden = !shown;
    this.#exercises.hidden = shown;
    if (shown) this.#root.querySelector('h2').focus({ preventScroll: true });
  }

  async #choose(picking) {
    let chosen;
    try {
      chosen = await picking;
    } catch {
      chosen = null;
    }
    if (!chosen) {
      if (!this.#chosen) this.#parts.chosen.textContent = 'Trascina una cartella o un archivio zip, oppure scegline uno.';
      return;
    }
    this.#chosen = chosen;
    this.#parts.chosen.textContent = chosen.archive ? `Scelto l'archivio ${chosen.name}.`
      : `Scelta la cartella ${chosen.name} (${chosen.files.length} file).`;
    this.#parts.start.disabled = this.#worker !== null;
  }

  async #check() {
    if (!this.#chosen || this.#worker) return;
    const chosen = this.#chosen;
    this.#parts.start.disabled = true;
    this.#parts.result.hidden = true;
    this.#parts.progress.hidden = false;
    this.#say('');
    const worker = new Worker(new URL('class-worker.js', import.meta.url), { type: 'module' });
    this.#worker = worker;
    try {
      this.#compiler = await this.#sharedCompiler();
      this.#compiler.opened();
      await this.#loadCompiler();
    } catch {
      if (this.#worker === worker) this.#stop('Il compilatore non si può scaricare: controlla la connessione e riprova.');
      return;
    }
    if (this.#worker !== worker) return;
    this.#showProgress(0, 0, 'Leggo i file della classe…');
    worker.onmessage = ({ data }) => this.#heard(worker, data);
    worker.onerror = (event) => {
      event.preventDefault();
      this.#stop('La correzione si è fermata per un errore.');
    };
    worker.postMessage({ start: { archive: chosen.archive, files: chosen.files, exercise: this.#parts.exercise.value, jobs, timeout } });
  }

  // Fetches the compiler if need be, saying how much of it has come.
  #loadCompiler() {
    this.#showProgress(0, 0, 'Preparo il compilatore…');
    return this.#compiler.load((done, total) => {
      this.#showProgress(done, total, `Scarico il compilatore: ${megabytes(done)} di ${megabytes(total)}`);
    });
  }

  #heard(worker, data) {
    if (worker !== this.#worker) return;
    if (data.compile) this.#compile(worker, data.compile);
    if (data.total) this.#showProgress(0, data.total, `0 di ${data.total} programmi`);
    if (data.progress) this.#showProgress(data.progress.done, data.progress.total, data.progress.text);
    if (data.failed) this.#stop(data.failed);
    if (data.done) this.#done(data.done);
  }

  async #compile(worker, { name, source, language }) {
    let compiled;
    try {
      if (language === 'c++') await this.#compiler.loadCxx(() => {});
      compiled = await this.#compiler.compile(name, source, language, !promiseIntegration());
    } catch (error) {
      // Stopped meanwhile, which ended the compiler too if no editor holds it.
      if (worker !== this.#worker) return;
      if (error.kind === 'start') {
        this.#stop('Il compilatore non si può scaricare: controlla la connessione e riprova.');
        return;
      }
      // The compiler failed over this source: it starts again for the next.
      compiled = { wasm: null, output: 'il compilatore si è fermato su questo programma\n' };
      await this.#compiler.load(() => {}).catch(() => {});
    }
    if (worker === this.#worker) worker.postMessage({ compiled }, compiled.wasm ? [compiled.wasm] : []);
  }

  #showProgress(done, total, text) {
    const { bar } = this.#parts;
    if (total > 0) {
      bar.max = total;
      bar.value = done;
    } else {
      bar.removeAttribute('value');
    }
    this.#parts.text.textContent = text;
  }

  #say(text) {
    this.#parts.status.textContent = text;
  }

  // Ends the work under way, saying `why`.
  #stop(why) {
    this.#worker?.terminate();
    this.#worker = null;
    this.#compiler?.closed();
    this.#compiler = null;
    this.#parts.progress.hidden = true;
    this.#parts.start.disabled = this.#chosen === null;
    this.#say(why);
  }

  #done({ name, csv, html, passed }) {
    this.#stop(passed ? 'Correzione finita: tutti i programmi superano tutti i casi.' : 'Correzione finita.');
    for (const url of this.#links) URL.revokeObjectURL(url);
    this.#links = [this.#download(this.#parts.csv, csv, 'text/csv;charset=utf-8', `${name}.csv`),
      this.#download(this.#parts.page, html, 'text/html;charset=utf-8', `${name}.html`)];
    this.#showReport(new TextDecoder().decode(html));
    this.#parts.result.hidden = false;
  }

  #download(link, bytes, type, file) {
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = file;
    return link.href;
  }

  // Shows the body of the class's page: its heading one level down, under
  // this part's own.
  #showReport(html) {
    const body = new DOMParser().parseFromString(html, 'text/html').querySelector('main');
    const heading = body.querySelector('h1');
    const inPage = document.createElement('h2');
    inPage.append(...heading.childNodes);
    heading.replaceWith(inPage);
    this.#parts.report.replaceChildren(...body.childNodes);
  }

  // A link within the class's page leads to a student's or a program's
  // report, opened, without leaving the class's part.
  #follow(event) {
    const link = event.target.closest('a[href^="#"]');
    if (!link) return;
    event.preventDefault();
    const target = this.#parts.report.querySelector(`#${CSS.escape(decodeURIComponent(link.hash.slice(1)))}`);
    if (!target) return;
    const folded = target.closest('details');
    if (folded) folded.open = true;
    target.tabIndex = -1;
    target.scrollIntoView({ block: 'start' });
    target.focus({ preventScroll: true });
  }
}
