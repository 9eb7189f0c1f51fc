import { useEffect, useState } from 'react';
import { getVersion } from '../api';

/** The program's version, "unknown" when the query fails; null until it answers. */
export function useVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let alive = true;
    getVersion().then(
      (answer) => alive && setVersion(answer),
      () => alive && setVersion('unknown'),
    );
    return () => {
      alive = false;
    };
  }, []);
  return version;
}
