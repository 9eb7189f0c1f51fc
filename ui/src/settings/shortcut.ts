// How a shortcut text reads on the page.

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
