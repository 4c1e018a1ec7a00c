// A source file's bytes as the editor's text and back. Dev-C++ and Notepad
// on Italian Windows save in Windows-1252, where «è» is the one byte 0xE8;
// newer editors save in UTF-8. A file that is valid UTF-8 is read as UTF-8,
// any other as Windows-1252, and it is saved back as it came, so that a
// file opened here and saved again reads the same in the student's editor.

// Windows-1252's characters for the bytes 0x80 to 0x9F (the five it leaves
// undefined stand for themselves, as browsers read them); from 0xA0 on a
// byte is the character of the same number. Written out because Node.js's
// TextDecoder may read the label as Latin-1.
const from80 = '€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8DŽ\x8F\x90‘’“”•–—˜™š›œ\x9DžŸ';
const byteOf = new Map([...from80].map((character, i) => [character, 0x80 + i]));
const character1252 = (byte) => (byte >= 0x80 && byte < 0xA0 ? from80[byte - 0x80] : String.fromCharCode(byte));

// The text of a file, and its encoding: 'utf-8' or 'windows-1252'.
export function readSource(bytes) {
  try {
    return { text: new TextDecoder('utf-8', { fatal: true }).decode(bytes), encoding: 'utf-8' };
  } catch {
    return { text: Array.from(bytes, character1252).join(''), encoding: 'windows-1252' };
  }
}

// The bytes of `text` in `encoding`, and the encoding they are in: a text
// with a character that Windows-1252 has not (a Greek letter, an emoji) is
// saved in UTF-8 rather than lose it.
export function sourceBytes(text, encoding) {
  if (encoding === 'windows-1252') {
    const bytes = [];
    for (const character of text) {
      const code = character.codePointAt(0);
      const byte = (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) ? code : byteOf.get(character);
      if (byte === undefined) return sourceBytes(text, 'utf-8');
      bytes.push(byte);
    }
    return { bytes: Uint8Array.from(bytes), encoding };
  }
  return { bytes: new TextEncoder().encode(text), encoding: 'utf-8' };
}
