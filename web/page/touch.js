// What a touch screen has no keys for, as an add-on a window activates
// (TextWindow.use): "Fine input" under a running window (as Ctrl+D), "Chiudi"
// under a finished one, and, on a phone, where a window takes the screen,
// "Esercizi" back to the menu. page.css shows them where they are needed.
import { button, element } from './window.js';

export function touchControls(pane) {
  const { frame, title, screen } = pane;
  const endInput = button('Fine input', 'end-input', () => {
    pane.endTyping();
    frame.focus();
  });
  const close = button('Chiudi', 'close-finished', () => pane.close());
  const controls = element('div', 'controls');
  controls.append(endInput, close);
  screen.after(controls);
  const toMenu = button('Esercizi', 'to-menu', () => {
    document.body.classList.add('menu-shown');
    pane.opener.focus();
  });
  toMenu.setAttribute('aria-label', 'Torna agli esercizi');
  title.after(toMenu);
  document.body.classList.remove('menu-shown');
  return () => {
    controls.remove();
    toMenu.remove();
  };
}
