import { useEffect, useState } from 'react';
import { invoke } from '../api';

/**
 * Whether the desktop is known to have no system tray, asked each time the caller mounts: a tray
 * comes and goes with the desktop's panel. Until the answer, and when the query fails, a tray is
 * assumed, which is the usual case.
 */
export function useTrayAbsent(): boolean {
  const [absent, setAbsent] = useState(false);
  useEffect(() => {
    let alive = true;
    invoke('has_system_tray').then(
      (tray) => alive && setAbsent(tray === false),
      () => {},
    );
    return () => {
      alive = false;
    };
  }, []);
  return absent;
}
