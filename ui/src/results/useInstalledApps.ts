import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke } from '../api';
import { errorText } from '../common/errors';
import type { InstalledApp } from '../common/types';

export interface InstalledApps {
  apps: InstalledApp[];
  /** A load is under way. */
  loading: boolean;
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
  const [loading, setLoading] = useState(false);
  const load = useRef(0);

  const start = useCallback(() => {
    const mine = ++load.current;
    setLoading(true);
    invoke('list_installed_apps').then(
      (list) => {
        if (mine !== load.current) return;
        setApps(list);
        setError(null);
        setLoading(false);
      },
      (failure: unknown) => {
        if (mine !== load.current) return;
        setApps([]);
        setLoading(false);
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
    setLoading(false);
    setError(null);
  }, [enabled, start]);

  return { apps, loading, error, refresh: start };
}
