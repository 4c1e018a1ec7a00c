// What the browser tests of a student's own program share: the editor of an
// exercise found, opened, written in, and an action in it awaited, as a
// student does it.

export const editorOf = (page, name, extension = 'c') => page.locator('section.editor',
  { has: page.locator('h3', { hasText: `${name}.${extension},` }) });
export const windowOf = (page, name) => page.locator(`section.window[aria-label="la tua versione di ${name}"]`);

export async function openEditor(page, name) {
  await page.getByRole('button', { name: `Scrivi in C la tua versione di ${name}` }).click();
  const editor = page.locator('section.editor', { has: page.locator('h3', { hasText: `${name}.` }) });
  await editor.locator('.cm-content').waitFor();
  return editor;
}

// Puts `source` in the editor in place of what it holds, as typed.
export async function write(editor, source) {
  const page = editor.page();
  await editor.locator('.cm-content').click();
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Delete');
  await page.keyboard.insertText(source);
}

// Clicks `action` in the editor and waits for its last word, `done` (a
// pattern of the status's start), agreeing to the compiler's download if
// asked; returns the milliseconds from the click.
export async function act(editor, action, done) {
  const page = editor.page();
  const started = Date.now();
  await editor.getByRole('button', { name: action }).click();
  const status = editor.locator('.status');
  const handle = await status.elementHandle();
  const said = (pattern) => page.waitForFunction(([element, words]) => new RegExp(words).test(element.textContent),
    [handle, pattern.source], { timeout: 120000 });
  await said(new RegExp(`^(${done.source}|Per compilare)`));
  if ((await status.textContent()).startsWith('Per compilare')) {
    await editor.getByRole('button', { name: 'Scarica il compilatore' }).click();
    await said(new RegExp(`^(${done.source})`));
  }
  return Date.now() - started;
}

export const compile = (editor) => act(editor, 'Compila ed esegui', /Compilato|Non compila/);
export const check = (editor) => act(editor, 'Prova con i dialoghi', /Prova finita|Non compila/);
