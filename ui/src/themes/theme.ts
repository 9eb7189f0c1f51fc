import type { CommandArgs, ThemeMode } from '../api';
import { THEME_PROPERTIES, type Palette, type ThemePreset } from './presets';

/** Marks the root with the mode and preset and sets every property of the palette inline. */
export function applyTheme(root: HTMLElement, mode: ThemeMode, preset: ThemePreset): void {
  root.setAttribute('data-theme', mode);
  root.setAttribute('data-theme-preset', preset.id);
  const palette = preset[mode];
  for (const property of THEME_PROPERTIES) root.style.setProperty(property, palette[property]);
}

/** The colours the native window takes from a palette. */
export function themeSyncArgs(
  mode: ThemeMode,
  palette: Palette,
): CommandArgs<'sync_window_theme_command'> {
  const backgroundColor = palette['--bg-deep'] || palette['--surface-strong'];
  return {
    themeMode: mode,
    backgroundColor,
    titleBarColor: palette['--bg-deep'] || backgroundColor,
    titleBarTextColor: palette['--text-main'],
  };
}

export const otherMode = (mode: ThemeMode): ThemeMode => (mode === 'dark' ? 'light' : 'dark');
