// Text clean-up for drawing names and paths: the recent list, the duplicate rows and every place
// that shows a file's name or path.

// eslint-disable-next-line no-control-regex -- matching control characters is the point
const CONTROL_CHARACTERS = /[\u0000-\u001f\u007f-\u009f]/g;

/** The text without C0 and C1 control characters (U+0000-U+001F, U+007F-U+009F). */
export function stripControlCharacters(text: string): string {
  return text.replace(CONTROL_CHARACTERS, '');
}

/**
 * The engine carries each byte of a name that a Windows path cannot hold (a backslash inside a
 * name, invalid UTF-8) as the unit U+F000 + byte. Paths go back to the native side exactly as
 * received; for drawing only, U+F020-U+F07E show as the ASCII character they stand for and the
 * rest of U+F000-U+F0FF (control characters, bytes of broken UTF-8) as U+FFFD.
 */
const CARRIED_BYTES = /[\uf000-\uf0ff]/g;

const readableUnit = (unit: string) => {
  const byte = unit.charCodeAt(0) - 0xf000;
  return byte >= 0x20 && byte < 0x7f ? String.fromCharCode(byte) : '\ufffd';
};

/** The text as drawn: one unit for one, so that ranges found in the raw text stay right. */
export function readableText(text: string): string {
  return text.replace(CARRIED_BYTES, readableUnit);
}
