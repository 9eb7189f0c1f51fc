import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke } from '../api';
import { errorText } from '../shell/indexing';
import type { InstalledApp } from './types';

export interface InstalledApps {
  apps: InstalledApp[];
  /** "Failed to load installed apps: {error}", for the Settings view. */
  error: string | null;
  /** Loads the list again ("Refresh installed apps"). */
  refresh: () => void;
}

/**
 * The installed applications, loaded while app search is on: at start, whenever it is switched
 * on and on refresh. A reply after the switch went off or a newer load began is dropped.
 */
export function useInstalledApps(enabled: boolean): InstalledApps {
  const [apps, setApps] = useState<InstalledApp[]>([]);
  const [error, setError] = useState<string | null>(null);
  const load = useRef(0);

  const start = useCallback(() => {
    const mine = ++load.current;
    invoke('list_installed_apps').then(
      (list) => {
        if (mine !== load.current) return;
        setApps(list);
        setError(null);
      },
      (failure: unknown) => {
        if (mine !== load.current) return;
        setApps([]);
        setError(`Failed to load installed apps: ${errorText(failure)}`);
      },
    );
  }, []);

  useEffect(() => {
    if (enabled) {
      start();
      return;
    }
    load.current += 1;
    setError(null);
  }, [enabled, start]);

  return { apps, error, refresh: start };
}
