function copyWithCommand(text: string): void {
  if (typeof document === 'undefined') throw new Error('Clipboard access is not available.');
  const area = document.createElement('textarea');
  area.value = text;
  area.readOnly = true;
  area.style.cssText = 'position:fixed;top:0;left:0;opacity:0;pointer-events:none';
  document.body.appendChild(area);
  const focused = document.activeElement as HTMLElement | null;
  area.select();
  let copied: boolean;
  try {
    copied = document.execCommand('copy');
  } finally {
    area.remove();
    focused?.focus?.();
  }
  if (!copied) throw new Error('Clipboard copy failed.');
}

/**
 * Writes text to the clipboard. The clipboard interface may exist and still refuse (the web view
 * rejects it without clipboard access), so a refusal falls back to the copy command and only a
 * failure of both counts.
 */
export async function copyToClipboard(text: string): Promise<void> {
  const clipboard = typeof navigator === 'undefined' ? undefined : navigator.clipboard;
  if (clipboard?.writeText) {
    try {
      await clipboard.writeText(text);
      return;
    } catch {
      // Fall through to the copy command.
    }
  }
  copyWithCommand(text);
}
