import { useCallback, useEffect, useRef, useState } from 'react';
import {
  pageStorage,
  readPreferences,
  writePreference,
  type PreferenceName,
  type PreferenceStore,
  type Preferences,
} from './preferences';

export type SetPreference = <K extends PreferenceName>(name: K, value: Preferences[K]) => void;

/** The stored preferences, read and normalised once per page load, and their setter. */
export function usePreferences(): [Preferences, SetPreference, PreferenceStore] {
  const store = useRef(pageStorage()).current;
  const [preferences, setPreferences] = useState(() => readPreferences(store));
  const setPreference = useCallback<SetPreference>((name, value) => {
    setPreferences((previous) =>
      previous[name] === value ? previous : { ...previous, [name]: value },
    );
  }, []);
  return [preferences, setPreference, store];
}

/**
 * Writes every preference once at start and each one again whenever it changes. A refused
 * write keeps the value in the page only.
 */
export function useWriteBack(store: PreferenceStore, preferences: Preferences): void {
  const written = useRef(new Map<PreferenceName, unknown>());
  useEffect(() => {
    for (const name of Object.keys(preferences) as PreferenceName[]) {
      const value = preferences[name];
      if (written.current.has(name) && written.current.get(name) === value) continue;
      writePreference(store, name, value as never);
      written.current.set(name, value);
    }
  }, [preferences, store]);
}
