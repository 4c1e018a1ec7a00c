#!/usr/bin/env node
// Writes the guide's pages of the site from GUIDA.md, the guide's one text,
// which the repository shows as it is (cmake/web_site.cmake runs it):
//   node web/tools/guide.js <GUIDA.md> <web/guide/page.html> <site folder> <page>...
// GUIDA.md has two top-level headings, the students' guide and the
// teacher's; each, with all that follows it up to the next, becomes a page
// of its own, named in the same order (guida.html, insegnante.html), so that
// each is linked from the page's header and handed out alone, and a
// student's is not twice as long as it needs to be. The pages are written in markdown-it's HTML, raw HTML in the text
// refused; a heading's id is the one GitHub gives it, so that a link to a
// heading works in the repository and in the site alike, and leads to the
// other page when the heading is there. A picture's path, from the
// repository's root (web/guide/…), becomes the site's (guide/…), as the
// site keeps web/'s folders. A link to a heading that does not exist, a
// picture that does not, or a link to the repository's own files stops the
// build.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import markdownIt from 'markdown-it';
import anchor from 'markdown-it-anchor';

const pictures = 'web/guide/';

// A heading's id as GitHub makes it: lower case, blanks as hyphens, and no
// punctuation but hyphens and underscores.
const slugify = (text) => text.trim().toLowerCase().replace(/[^\p{L}\p{M}\p{N}\p{Pc}\- ]/gu, '').replace(/ /g, '-');

const markdown = markdownIt({ html: false }).use(anchor, { slugify, tabIndex: false });
// A block of code keeps its lines whole, and so scrolls sideways on a
// phone: it takes the keyboard's focus, so that the keys scroll it too.
const fence = markdown.renderer.rules.fence;
markdown.renderer.rules.fence = (...args) => fence(...args).replace(/^<pre>/, '<pre tabindex="0">');

// The tokens of each top-level heading's part, and which page each id is on.
function split(tokens, pages) {
  const parts = [];
  const pageOf = new Map();
  for (const token of tokens) {
    if (token.type === 'heading_open' && token.tag === 'h1') parts.push([]);
    if (parts.length === 0) throw new Error('GUIDA.md: text before the first top-level heading');
    parts.at(-1).push(token);
    if (token.type === 'heading_open') pageOf.set(token.attrGet('id'), pages[parts.length - 1]);
  }
  if (parts.length !== pages.length) {
    throw new Error(`GUIDA.md has ${parts.length} top-level headings, where the site has ${pages.length} pages`);
  }
  return { parts, pageOf };
}

// Makes the links and pictures of a page's tokens the site's.
function siteLinks(tokens, page, pageOf, root) {
  for (const inline of tokens.filter((token) => token.type === 'inline')) {
    for (const token of inline.children) {
      if (token.type === 'link_open') {
        const href = token.attrGet('href');
        if (/^(https?:|mailto:)/.test(href)) continue;
        const target = href.startsWith('#') ? decodeURIComponent(href.slice(1)) : null;
        if (!pageOf.has(target)) throw new Error(`GUIDA.md: the link ${href} leads to no heading of the guide`);
        if (pageOf.get(target) !== page) token.attrSet('href', pageOf.get(target) + href);
      } else if (token.type === 'image') {
        const src = token.attrGet('src');
        if (!src.startsWith(pictures) || !existsSync(join(root, src))) {
          throw new Error(`GUIDA.md: the picture ${src} is not in ${pictures}`);
        }
        token.attrSet('src', src.replace(/^web\//, ''));
      }
    }
  }
}

// What a heading says, as text.
const text = (inline) => inline.children.filter((token) => ['text', 'code_inline'].includes(token.type))
  .map((token) => token.content).join('');

// The list of a page's sections, linked, for a long page on a phone.
function contents(tokens) {
  const items = [];
  tokens.forEach((token, index) => {
    if (token.type === 'heading_open' && token.tag === 'h2') {
      const title = markdown.utils.escapeHtml(text(tokens[index + 1]));
      items.push(`<li><a href="#${markdown.utils.escapeHtml(token.attrGet('id'))}">${title}</a></li>`);
    }
  });
  return `<nav class="contents" aria-labelledby="contents"><p id="contents">In questa pagina:</p><ul>\n${items.join('\n')}\n</ul></nav>\n`;
}

function main() {
  const [source, template, site, ...pages] = process.argv.slice(2);
  const root = dirname(source);
  const env = {};
  const { parts, pageOf } = split(markdown.parse(readFileSync(source, 'utf8'), env), pages);
  const shell = readFileSync(template, 'utf8');
  mkdirSync(site, { recursive: true });
  parts.forEach((tokens, index) => {
    const page = pages[index];
    siteLinks(tokens, page, pageOf, root);
    // The page's heading and what it opens with, then the list of its
    // sections, then the sections.
    const first = tokens.findIndex((token) => token.type === 'heading_open' && token.tag === 'h2');
    const opening = markdown.renderer.render(tokens.slice(0, first), markdown.options, env);
    const sections = markdown.renderer.render(tokens.slice(first), markdown.options, env);
    const html = shell
      .replace('@TITLE@', () => markdown.utils.escapeHtml(text(tokens[1])))
      .replace(`href="${page}"`, `href="${page}" aria-current="page"`)
      .replace('@GUIDE@', () => opening + contents(tokens) + sections);
    writeFileSync(join(site, page), html);
  });
}

main();
