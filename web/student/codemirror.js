// The parts of CodeMirror that the editor (editor.js) uses, bundled at build
// time with their dependencies into the site's codemirror.js, which the page
// fetches only when a student first opens an editor.
export { EditorView, basicSetup } from 'codemirror';
export { keymap } from '@codemirror/view';
export { Compartment, EditorSelection, EditorState } from '@codemirror/state';
export { indentWithTab } from '@codemirror/commands';
export { cpp } from '@codemirror/lang-cpp';
export { HighlightStyle, syntaxHighlighting } from '@codemirror/language';
export { tags } from '@lezer/highlight';
