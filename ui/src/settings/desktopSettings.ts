// The desktop settings as the Settings view edits them: a saved copy and a working copy.

export interface DesktopSettings {
  backgroundModeEnabled: boolean;
  shortcutEnabled: boolean;
  shortcut: string;
  rememberWindowBounds: boolean;
}

export const DEFAULT_SHORTCUT = 'Alt+Shift+S';

export const DEFAULT_DESKTOP_SETTINGS: DesktopSettings = {
  backgroundModeEnabled: true,
  shortcutEnabled: true,
  shortcut: DEFAULT_SHORTCUT,
  rememberWindowBounds: true,
};

/** A record from the command layer as the page reads it. */
export function normalizeDesktopSettings(raw: unknown): DesktopSettings {
  const value = (typeof raw === 'object' && raw !== null ? raw : {}) as Record<string, unknown>;
  const shortcut = typeof value.shortcut === 'string' ? value.shortcut.trim() : '';
  return {
    backgroundModeEnabled: Boolean(value.backgroundModeEnabled),
    shortcutEnabled: Boolean(value.shortcutEnabled),
    shortcut: shortcut || DEFAULT_SHORTCUT,
    rememberWindowBounds:
      typeof value.rememberWindowBounds === 'boolean' ? value.rememberWindowBounds : true,
  };
}

export function desktopSettingsChanged(working: DesktopSettings, saved: DesktopSettings): boolean {
  return (
    working.backgroundModeEnabled !== saved.backgroundModeEnabled ||
    working.shortcutEnabled !== saved.shortcutEnabled ||
    working.rememberWindowBounds !== saved.rememberWindowBounds ||
    working.shortcut.trim() !== saved.shortcut.trim()
  );
}

/** The shortcut that goes out on save: the typed text trimmed, the default when blank. */
export function shortcutToSend(working: DesktopSettings): string {
  return working.shortcut.trim() || DEFAULT_SHORTCUT;
}

/** The arguments of `update_desktop_settings`, with the snake_case copies the page always sends. */
export function updateDesktopSettingsArgs(working: DesktopSettings) {
  const shortcut = shortcutToSend(working);
  return {
    backgroundModeEnabled: working.backgroundModeEnabled,
    background_mode_enabled: working.backgroundModeEnabled,
    shortcutEnabled: working.shortcutEnabled,
    shortcut_enabled: working.shortcutEnabled,
    rememberWindowBounds: working.rememberWindowBounds,
    remember_window_bounds: working.rememberWindowBounds,
    shortcut,
  };
}
