import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke, type DesktopSettings } from '../api';
import { formatShortcutLabel } from './shortcut';
import { errorText } from '../common/errors';
import {
  DEFAULT_DESKTOP_SETTINGS,
  desktopSettingsChanged,
  normalizeDesktopSettings,
  updateDesktopSettingsArgs,
} from './desktopSettings';

export interface DesktopSettingsEditor {
  saved: DesktopSettings;
  working: DesktopSettings;
  changed: boolean;
  loading: boolean;
  saving: boolean;
  resetting: boolean;
  /** The settings error line, which the shell also writes its window-mode failures into. */
  error: string | null;
  success: string | null;
  setError(error: string | null): void;
  /** Applies an edit to the working copy and clears both lines. */
  edit(change: Partial<DesktopSettings>): void;
  save(): void;
  resetChanges(): void;
  resetLayout(): void;
}

/** The desktop settings: loaded once per page load, edited in a working copy, saved whole. */
export function useDesktopSettings(): DesktopSettingsEditor {
  const [saved, setSaved] = useState(DEFAULT_DESKTOP_SETTINGS);
  const [working, setWorking] = useState(DEFAULT_DESKTOP_SETTINGS);
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  const [resetting, setResetting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [success, setSuccess] = useState<string | null>(null);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    invoke('get_desktop_settings').then(
      (reply) => {
        if (!alive.current) return;
        const settings = normalizeDesktopSettings(reply);
        setSaved(settings);
        setWorking(settings);
        setError(null);
        setLoading(false);
      },
      (failure: unknown) => {
        if (!alive.current) return;
        setSaved(DEFAULT_DESKTOP_SETTINGS);
        setWorking(DEFAULT_DESKTOP_SETTINGS);
        setError(`Failed to load desktop settings: ${errorText(failure)}`);
        setLoading(false);
      },
    );
    return () => {
      alive.current = false;
    };
  }, []);

  const edit = useCallback((change: Partial<DesktopSettings>) => {
    setWorking((previous) => ({ ...previous, ...change }));
    setError(null);
    setSuccess(null);
  }, []);

  // Each outcome ends the busy state in the same update as its line, so that the line is
  // brought into view where it stands once the buttons have their labels back.
  const save = useCallback(() => {
    setSaving(true);
    setError(null);
    setSuccess(null);
    invoke('update_desktop_settings', updateDesktopSettingsArgs(working)).then(
      (reply) => {
        if (!alive.current) return;
        const settings = normalizeDesktopSettings(reply);
        setSaved(settings);
        setWorking(settings);
        setSuccess(
          settings.shortcutEnabled
            ? `Saved. ${formatShortcutLabel(settings.shortcut)} is active immediately.`
            : 'Saved. The global shortcut is now disabled.',
        );
        setSaving(false);
      },
      (failure: unknown) => {
        if (!alive.current) return;
        setError(`Failed to save desktop settings: ${errorText(failure)}`);
        setSaving(false);
      },
    );
  }, [working]);

  const resetChanges = useCallback(() => {
    setWorking(saved);
    setError(null);
    setSuccess(null);
  }, [saved]);

  const resetLayout = useCallback(() => {
    const remember = working.rememberWindowBounds;
    setResetting(true);
    setError(null);
    setSuccess(null);
    invoke('reset_window_layout_command').then(
      () => {
        if (!alive.current) return;
        setSuccess(
          remember
            ? 'Reset. Full workspace layout returned to its default size and position.'
            : 'Reset. The saved full workspace layout was cleared.',
        );
        setResetting(false);
      },
      (failure: unknown) => {
        if (!alive.current) return;
        setError(`Failed to reset the window layout: ${errorText(failure)}`);
        setResetting(false);
      },
    );
  }, [working.rememberWindowBounds]);

  return {
    saved,
    working,
    changed: desktopSettingsChanged(working, saved),
    loading,
    saving,
    resetting,
    error,
    success,
    setError,
    edit,
    save,
    resetChanges,
    resetLayout,
  };
}
