// The checker's report (checker.js), the command line's text, shaped for the
// page: a list of the cases, ✓ or ✗ and the words for a screen reader, the
// first failing case open with what was expected and what was received, the
// others to open, the summary line last.
import { element } from '../page/window.js';

// The report's parts: its first line, each case's line and the lines under
// it, and the lines after the cases.
export function reportParts(text) {
  const [heading, ...lines] = text.replace(/\n$/, '').split('\n');
  const cases = [];
  const after = [];
  for (const line of lines) {
    const mark = /^([✓✗]) (.*)$/.exec(line);
    if (mark) cases.push({ passed: mark[1] === '✓', name: mark[2], details: [] });
    else if (cases.length > 0 && after.length === 0 && /^\s/.test(line)) cases.at(-1).details.push(line);
    else if (line !== '') after.push(line);
  }
  return { heading, cases, after };
}

// Shows the report in `section`; returns its summary line.
export function showReport(section, text) {
  const { heading, cases, after } = reportParts(text);
  const list = element('ul', 'cases');
  let opened = false;
  for (const { passed, name, details } of cases) {
    const item = element('li', passed ? 'passed' : 'failed');
    const line = element('span', 'case');
    line.append(element('span', 'mark', passed ? '✓' : '✗'), ` ${name}`,
      element('span', 'announcer', passed ? ' (superato)' : ' (non superato)'));
    if (details.length === 0) {
      item.append(line);
    } else {
      const open = element('details', 'details');
      const summary = element('summary', '');
      summary.append(line);
      const lines = element('pre', 'lines', details.map((detail) => detail.replace(/^ {4}/, '')).join('\n'));
      lines.tabIndex = 0;  // it may scroll sideways, by keys too
      open.append(summary, lines);
      open.open = !passed && !opened;
      opened ||= open.open;
      item.append(open);
    }
    list.append(item);
  }
  section.replaceChildren(element('h4', 'heading', heading), list,
    ...after.map((line, index) => element('p', index === 0 ? 'tally' : 'allowed', line)));
  section.hidden = false;
  return after[0] ?? '';
}
