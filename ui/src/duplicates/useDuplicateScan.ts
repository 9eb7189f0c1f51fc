import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke } from '../api';
import {
  CANCELLED_NOTICE,
  IDLE_STATUS,
  NOTICE_MS,
  NOT_READY_ERROR,
  SCANNING_STATUS,
  STATUS_POLL_MS,
  duplicateScanArgs,
  isCancelFailure,
  withoutDeletedFile,
  type DuplicateGroup,
  type DuplicateScanStatus,
} from './duplicates';

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export interface DuplicateScan {
  groups: DuplicateGroup[];
  status: DuplicateScanStatus;
  /** A `find_duplicate_groups` request of this view is outstanding and its reply will be taken. */
  scanning: boolean;
  /** A request is outstanding whose reply will be dropped (its scope has gone); no new scan yet. */
  settling: boolean;
  error: string | null;
  notice: string | null;
  start(minSize: number | null): void;
  cancel(): void;
  clear(): void;
  /** Takes a deleted member out of the groups. */
  removeFile(groupId: string, path: string): void;
  setError(error: string | null): void;
}

/**
 * One duplicate scan at a time. Each scan carries a tag; a scope change retires the tag, asks
 * the engine to cancel, and drops the retired scan's reply and polls. Until that request has
 * settled the view cannot start another scan, which the engine would refuse.
 */
export function useDuplicateScan(indexReady: boolean, scopeKey: string): DuplicateScan {
  const [groups, setGroups] = useState<DuplicateGroup[]>([]);
  const [status, setStatus] = useState<DuplicateScanStatus>(IDLE_STATUS);
  const [scanning, setScanning] = useState(false);
  const [settling, setSettling] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);

  const alive = useRef(true);
  // The tag of the scan whose replies are taken; 0 when none.
  const current = useRef(0);
  const lastTag = useRef(0);
  // A scan request of this view is unanswered, current or retired.
  const inFlight = useRef(false);
  const noticeTimer = useRef<ReturnType<typeof setTimeout>>();

  const showNotice = useCallback((text: string) => {
    clearTimeout(noticeTimer.current);
    setNotice(text);
    noticeTimer.current = setTimeout(() => setNotice(null), NOTICE_MS);
  }, []);

  const dropNotice = useCallback(() => {
    clearTimeout(noticeTimer.current);
    setNotice(null);
  }, []);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      current.current = 0;
      clearTimeout(noticeTimer.current);
    };
  }, []);

  // Polling, only while a scan whose replies are taken is outstanding.
  useEffect(() => {
    if (!scanning) return;
    const tag = current.current;
    const poll = () => {
      invoke<DuplicateScanStatus>('duplicate_scan_status').then(
        (next) => {
          if (alive.current && current.current === tag) setStatus(next);
        },
        () => {},
      );
    };
    poll();
    const timer = setInterval(poll, STATUS_POLL_MS);
    return () => clearInterval(timer);
  }, [scanning]);

  // A scope change: the groups, the error and the figures belong to the old scope.
  const firstScope = useRef(true);
  useEffect(() => {
    if (firstScope.current) {
      firstScope.current = false;
      return;
    }
    const retiring = current.current !== 0;
    current.current = 0;
    setGroups([]);
    setError(null);
    setStatus(IDLE_STATUS);
    setScanning(false);
    setSettling(inFlight.current);
    if (retiring) {
      invoke<boolean>('cancel_duplicate_scan').catch((failure: unknown) => {
        if (alive.current) setError(`Failed to cancel duplicate scan: ${messageOf(failure)}`);
      });
    }
  }, [scopeKey]);

  const start = useCallback(
    (minSize: number | null) => {
      if (inFlight.current || status.running) return;
      if (!indexReady) {
        setError(NOT_READY_ERROR);
        return;
      }
      const tag = ++lastTag.current;
      current.current = tag;
      inFlight.current = true;
      setGroups([]);
      setError(null);
      dropNotice();
      setStatus(SCANNING_STATUS);
      setScanning(true);

      const settled = () => {
        inFlight.current = false;
        if (alive.current) setSettling(false);
      };

      const finish = () => {
        invoke<DuplicateScanStatus>('duplicate_scan_status').then(
          (next) => {
            if (alive.current && current.current === tag) setStatus(next);
          },
          () => {
            if (alive.current && current.current === tag)
              setStatus((previous) => ({ ...previous, running: false, cancelRequested: false }));
          },
        ).finally(() => {
          if (alive.current && current.current === tag) {
            current.current = 0;
            setScanning(false);
          }
          settled();
        });
      };

      invoke<DuplicateGroup[]>('find_duplicate_groups', duplicateScanArgs(minSize)).then(
        (reply) => {
          if (!alive.current || current.current !== tag) return settled();
          setGroups(reply);
          finish();
        },
        (failure: unknown) => {
          if (!alive.current || current.current !== tag) return settled();
          const message = messageOf(failure);
          setGroups([]);
          if (isCancelFailure(message)) showNotice(CANCELLED_NOTICE);
          else setError(message);
          finish();
        },
      );
    },
    [indexReady, status.running, dropNotice, showNotice],
  );

  const cancel = useCallback(() => {
    const tag = current.current;
    if (tag === 0) return;
    invoke<boolean>('cancel_duplicate_scan').then(
      (requested) => {
        if (!alive.current || current.current !== tag || !requested) return;
        setError(null);
        dropNotice();
        setStatus((previous) => ({ ...previous, cancelRequested: true }));
      },
      (failure: unknown) => {
        if (alive.current && current.current === tag)
          setError(`Failed to cancel duplicate scan: ${messageOf(failure)}`);
      },
    );
  }, [dropNotice]);

  const clear = useCallback(() => {
    setGroups([]);
    setError(null);
    dropNotice();
    setStatus(IDLE_STATUS);
  }, [dropNotice]);

  const removeFile = useCallback((groupId: string, path: string) => {
    setGroups((previous) => withoutDeletedFile(previous, groupId, path));
  }, []);

  return { groups, status, scanning, settling, error, notice, start, cancel, clear, removeFile, setError };
}
