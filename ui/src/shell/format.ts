// Display and range helpers of the shell, shared with the Settings and Search views.

export const DEFAULT_SEARCH_LIMIT = 200;
export const MAX_SEARCH_LIMIT = 5000;

/** A results-per-search value: rounded down and kept within 200 to 5000. */
export function clampSearchLimit(value: number): number {
  if (!Number.isFinite(value)) return DEFAULT_SEARCH_LIMIT;
  return Math.min(MAX_SEARCH_LIMIT, Math.max(DEFAULT_SEARCH_LIMIT, Math.floor(value)));
}

function shortcutPart(part: string): string {
  const lower = part.toLowerCase();
  if (/^key[a-z]$/.test(lower)) return lower.slice(3).toUpperCase();
  if (/^digit[0-9]$/.test(lower)) return lower.slice(5);
  switch (lower) {
    case 'meta':
    case 'super':
      return 'Win';
    case 'control':
    case 'ctrl':
      return 'Ctrl';
    case 'alt':
      return 'Alt';
    case 'shift':
      return 'Shift';
    default:
      return part.charAt(0).toUpperCase() + part.slice(1);
  }
}

/** The display form of a shortcut text: "control+shift+KeyK" reads "Ctrl+Shift+K". */
export function formatShortcutLabel(shortcut: string): string {
  return shortcut
    .split('+')
    .map((part) => part.trim())
    .filter((part) => part !== '')
    .map(shortcutPart)
    .join('+');
}
