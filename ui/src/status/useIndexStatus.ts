import { useEffect, useState } from 'react';
import { invoke } from '../api';
import type { IndexStatus } from '../types';
import { INITIAL_INDEX_STATUS } from './indexStatus';

export const INDEX_STATUS_POLL_MS = 700;

/**
 * The latest index status, polled for as long as the component lives. A poll does not wait for
 * the previous one; a failed poll keeps the status and reports its text as the last error.
 */
export function useIndexStatus(): IndexStatus {
  const [status, setStatus] = useState<IndexStatus>(INITIAL_INDEX_STATUS);

  useEffect(() => {
    let alive = true;
    const timer = setInterval(() => {
      invoke<IndexStatus>('index_status').then(
        (next) => {
          if (alive) setStatus(next);
        },
        (error: unknown) => {
          const message = error instanceof Error ? error.message : String(error);
          if (alive) setStatus((previous) => ({ ...previous, lastError: message }));
        },
      );
    }, INDEX_STATUS_POLL_MS);
    return () => {
      alive = false;
      clearInterval(timer);
    };
  }, []);

  return status;
}
