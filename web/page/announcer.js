// What a screen reader hears of a window, as an add-on the window activates
// (TextWindow.use): what the program writes, a title that changes and the
// closing hint, spoken through the page's live region. Texts are gathered
// for a moment and spoken together, no more than the last few hundred
// characters, so that a long burst of output (the answers to a pasted block)
// does not keep it talking.

const spokenLength = 400;
const gathering = 150;  // milliseconds

// The announcer speaking through `region`, an aria-live element that is on
// the page from the start, so that even the first prompt is heard.
export class Announcer {
  #region;
  #pending = '';
  #timer = 0;

  constructor(region) {
    this.#region = region;
  }

  announce(text) {
    this.#pending = (this.#pending + text).slice(-spokenLength);
    this.#timer ||= setTimeout(() => {
      this.#region.textContent = this.#pending;
      this.#pending = '';
      this.#timer = 0;
    }, gathering);
  }

  // The add-on: a window named by its title bar (a DOS pane, which has none,
  // keeps its program's name), whose screen is spoken through the region
  // rather than as a live region of its own.
  spoken = (pane) => {
    const { frame, title, screen, hint } = pane;
    frame.setAttribute('role', 'group');
    title.id = `${pane.id}-title`;
    frame.setAttribute('aria-labelledby', title.id);
    screen.setAttribute('aria-live', 'off');
    const written = (event) => this.announce(event.detail);
    pane.addEventListener('output', written);
    const watches = [title, hint].map((shown) => {
      const watch = new MutationObserver(() => this.announce(`\n${shown.textContent}\n`));
      watch.observe(shown, { childList: true, characterData: true, subtree: true });
      return watch;
    });
    return () => {
      pane.removeEventListener('output', written);
      for (const watch of watches) watch.disconnect();
    };
  };
}
