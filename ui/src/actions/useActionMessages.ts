import { useEffect, useMemo, useRef, useState } from 'react';
import type { ActionReport } from '../common/errors';

export const INFO_LINE_MS = 1800;

/** The Search view's action error and info line, as the row actions write them. */
export function useActionMessages() {
  const [actionError, setActionError] = useState<string | null>(null);
  const [info, setInfo] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout>>();

  const report = useMemo<ActionReport>(
    () => ({
      fail(message) {
        clearTimeout(timer.current);
        setInfo(null);
        setActionError(message);
      },
      succeed() {
        setActionError(null);
      },
      inform(text) {
        clearTimeout(timer.current);
        setInfo(text);
        timer.current = setTimeout(() => setInfo(null), INFO_LINE_MS);
      },
    }),
    [],
  );

  useEffect(() => () => clearTimeout(timer.current), []);

  return { actionError, info, report, clearActionError: () => setActionError(null) };
}
