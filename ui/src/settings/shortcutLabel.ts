// Stand-in until the shell's helpers land; replaced by their imports.
export function formatShortcutLabel(text: string): string {
  return text
    .split('+')
    .map((part) => part.trim())
    .filter(Boolean)
    .map((part) => {
      const lower = part.toLowerCase();
      if (/^key[a-z]$/.test(lower)) return lower.slice(3).toUpperCase();
      if (/^digit[0-9]$/.test(lower)) return lower.slice(5);
      if (lower === 'meta') return 'Win';
      if (lower === 'control' || lower === 'ctrl') return 'Ctrl';
      if (lower === 'alt') return 'Alt';
      if (lower === 'shift') return 'Shift';
      return part.charAt(0).toUpperCase() + part.slice(1);
    })
    .join('+');
}
export function clampSearchLimit(value: number): number {
  return Math.min(5000, Math.max(200, Math.floor(value)));
}
