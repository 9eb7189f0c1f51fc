// Text clean-up shared by the recent list and the duplicate rows.

// eslint-disable-next-line no-control-regex -- matching control characters is the point
const CONTROL_CHARACTERS = /[\u0000-\u001f\u007f-\u009f]/g;

/** The text without C0 and C1 control characters (U+0000-U+001F, U+007F-U+009F). */
export function stripControlCharacters(text: string): string {
  return text.replace(CONTROL_CHARACTERS, '');
}
