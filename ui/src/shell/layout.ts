import type { WindowMode } from '../api';

/** The window is small enough for the compact search layout to switch on by itself. */
export function isSmallWindow(mode: WindowMode, width: number, height: number): boolean {
  return mode === 'quick' ? width <= 1060 || height <= 660 : width <= 760 || height <= 560;
}

/** The page's window mode for a window-mode event payload: quick only when it says so. */
export function windowModeOf(payload: unknown): WindowMode {
  const mode = (payload as { mode?: unknown } | null)?.mode;
  return mode === 'quick' ? 'quick' : 'full';
}
