import { useEffect } from 'react';
import { invoke, type ThemeMode } from '../api';
import { presetById, type PresetId } from './presets';
import { applyTheme, themeSyncArgs } from './theme';

/** Applies the theme to the document and tells the window's title bar, at start and on change. */
export function useAppliedTheme(mode: ThemeMode, presetId: PresetId): void {
  useEffect(() => {
    const preset = presetById(presetId);
    applyTheme(document.documentElement, mode, preset);
    invoke('sync_window_theme_command', themeSyncArgs(mode, preset[mode])).catch(() => {});
  }, [mode, presetId]);
}
