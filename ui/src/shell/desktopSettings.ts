import type { DesktopSettings } from '../api';

export const DEFAULT_SHORTCUT = 'Alt+Shift+S';

export const DEFAULT_DESKTOP_SETTINGS: DesktopSettings = {
  backgroundModeEnabled: true,
  shortcutEnabled: true,
  shortcut: DEFAULT_SHORTCUT,
  rememberWindowBounds: true,
};

/** A settings record from the command layer as the page keeps it. */
export function normalizeDesktopSettings(
  received: Partial<DesktopSettings> | null | undefined,
): DesktopSettings {
  const shortcut = typeof received?.shortcut === 'string' ? received.shortcut.trim() : '';
  return {
    backgroundModeEnabled: Boolean(received?.backgroundModeEnabled),
    shortcutEnabled: Boolean(received?.shortcutEnabled),
    shortcut: shortcut || DEFAULT_SHORTCUT,
    rememberWindowBounds:
      typeof received?.rememberWindowBounds === 'boolean' ? received.rememberWindowBounds : true,
  };
}
