// Text clean-up for drawing names and paths: the recent list, the duplicate rows and every place
// that shows a file's name or path.

// eslint-disable-next-line no-control-regex -- matching control characters is the point
const CONTROL_CHARACTERS = /[\u0000-\u001f\u007f-\u009f]/g;

/** The text without C0 and C1 control characters (U+0000-U+001F, U+007F-U+009F). */
export function stripControlCharacters(text: string): string {
  return text.replace(CONTROL_CHARACTERS, '');
}

/**
 * The engine carries each byte of a name that a Windows path cannot hold as the unit U+F000 +
 * byte: U+F05C for a backslash inside a name, U+F080-U+F0FF for the bytes of broken UTF-8 (and of
 * a name's own units in that range). Paths go back to the native side exactly as received; for
 * drawing only, U+F05C shows as a backslash and the others as U+FFFD. Other units of U+F000-U+F0FF
 * are text of their own.
 */
const CARRIED_BYTES = /[\uf05c\uf080-\uf0ff]/g;

const readableUnit = (unit: string) => (unit === '\uf05c' ? '\\' : '\ufffd');

/** The text as drawn: one unit for one, so that ranges found in the raw text stay right. */
export function readableText(text: string): string {
  return text.replace(CARRIED_BYTES, readableUnit);
}
