// A student's program, compiled in the page, run in a window like an
// exercise's: in a worker of its own (program-worker.js), ended with
// terminate() when the window closes or "Ferma" is pressed, so that a
// program that never ends freezes nothing.
import { trapInItalian } from './traps.js';
import { button } from '../page/window.js';

export const studentPath = (name) => `/tua-versione/${name}.wasm`;

// Runs the program `wasm` (its bytes), whose name is `program`, in the window
// `pane`; resolves once it has ended, been stopped, or the window has closed.
export function runInWindow(wasm, program, pane) {
  const worker = new Worker(new URL('program-worker.js', import.meta.url), { type: 'module' });
  const stop = button('Ferma', 'stop', () => end('Programma fermato. Premi un tasto per chiudere la finestra.'));
  stop.setAttribute('aria-label', `Ferma ${pane.name}`);
  pane.title.after(stop);
  pane.setTitle(pane.path);
  pane.sink = {
    input: (text) => worker.postMessage({ input: text }),
    key: (text) => worker.postMessage({ key: text }),
    endInput: () => worker.postMessage({ endInput: true }),
  };
  let ended;
  const done = new Promise((settle) => { ended = settle; });
  function end(message) {
    worker.terminate();
    stop.remove();
    if (message !== undefined) {
      pane.setTitle(`(Inactive ${pane.path})`);
      pane.finish(message);
    }
    ended();
  }
  pane.use(() => () => end());
  worker.onmessage = ({ data }) => {
    if (data.output) pane.write(data.output);
    if (data.keys !== undefined) pane.takeKeys(data.keys);
    if (data.exit !== undefined) {
      const status = data.exit === 0 ? '' : ` Il programma è finito con il codice ${data.exit}.`;
      end(`Esercizio finito.${status} Premi un tasto per chiudere la finestra.`);
    }
    if (data.trap !== undefined) end(`${trapInItalian(data.trap)} Premi un tasto per chiudere la finestra.`);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    end(`${trapInItalian(event.message ?? '')} Premi un tasto per chiudere la finestra.`);
  };
  worker.postMessage({ start: { wasm, name: program } }, [wasm]);
  return done;
}
