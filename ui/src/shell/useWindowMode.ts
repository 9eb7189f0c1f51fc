import { useEffect, useState } from 'react';
import { invoke, listen, type WindowMode } from '../api';
import { errorText } from '../common/errors';
import { windowModeOf } from './layout';

/**
 * The page's copy of the window mode, which the desktop shell announces, and the two commands
 * that switch windows with their error lines. `showSearch` runs with every change from the
 * shell and with "Full workspace".
 */
export function useWindowMode(showSearch: () => void) {
  const [mode, setMode] = useState<WindowMode>('full');
  const [fullWindowError, setFullWindowError] = useState<string | null>(null);
  const [hotkeyError, setHotkeyError] = useState<string | null>(null);

  useEffect(() => {
    let alive = true;
    let unlisten: (() => void) | undefined;
    listen('kavo-search://window-mode', ({ payload }) => {
      setMode(windowModeOf(payload));
      showSearch();
    }).then(
      (stop) => (alive ? (unlisten = stop) : stop()),
      () => {},
    );
    return () => {
      alive = false;
      unlisten?.();
    };
  }, [showSearch]);

  const openFullWorkspace = () => {
    setFullWindowError(null);
    setMode('full');
    showSearch();
    invoke('open_full_window_command').catch((error: unknown) => {
      setMode('quick');
      setFullWindowError(`Failed to open the full workspace: ${errorText(error)}`);
    });
  };

  const openQuickWindow = () => {
    setHotkeyError(null);
    invoke('open_quick_window_command').catch((error: unknown) =>
      setHotkeyError(`Failed to open the quick window: ${errorText(error)}`),
    );
  };

  return { mode, fullWindowError, hotkeyError, openFullWorkspace, openQuickWindow };
}
