import { useCallback, useEffect, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { invoke } from '../api';
import { errorText } from '../common/errors';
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

export interface Duplicates {
  groups: DuplicateGroup[];
  status: DuplicateScanStatus;
  /** A `find_duplicate_groups` request of this view is outstanding and its reply will be taken. */
  scanning: boolean;
  /** A request is outstanding whose reply will be dropped (its scope has gone); no new scan yet. */
  settling: boolean;
  error: string | null;
  notice: string | null;
  /** The minimum size field, kept for the page's lifetime. */
  minSizeText: string;
  setMinSizeText(text: string): void;
  deleteDialog: DeleteDuplicateDialogState | null;
  start(minSize: number | undefined): void;
  cancel(): void;
  clear(): void;
  openDelete(target: DeleteTarget): void;
  closeDelete(): void;
  setRecycleBin(recycleBin: boolean): void;
  confirmDelete(): void;
}

/** The member a delete acts on: its exact path, and the texts the dialog shows. */
export interface DeleteTarget {
  groupId: string;
  path: string;
  shownName: string;
  shownPath: string;
  size: number;
}

export interface DeleteDuplicateDialogState extends DeleteTarget {
  recycleBin: boolean;
  busy: boolean;
  /** The failure of the last delete, also on the view's error line. */
  error: string | null;
}

/**
 * One duplicate scan at a time. Each scan carries a tag; a scope change retires the tag, asks
 * the engine to cancel, and drops the retired scan's reply and polls. Until that request has
 * settled the view cannot start another scan, which the engine would refuse.
 */
export function useDuplicates(indexReady: boolean, scopeKey: string): Duplicates {
  const [groups, setGroups] = useState<DuplicateGroup[]>([]);
  const [status, setStatus] = useState<DuplicateScanStatus>(IDLE_STATUS);
  const [scanning, setScanning] = useState(false);
  const [settling, setSettling] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [minSizeText, setMinSizeText] = useState('50');
  const [deleteDialog, setDeleteDialog] = useState<DeleteDuplicateDialogState | null>(null);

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
      invoke('duplicate_scan_status').then(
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
      invoke('cancel_duplicate_scan').catch((failure: unknown) => {
        if (alive.current) setError(`Failed to cancel duplicate scan: ${errorText(failure)}`);
      });
    }
  }, [scopeKey]);

  const start = useCallback(
    (minSize: number | undefined) => {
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
        invoke('duplicate_scan_status')
          .then(
            (next) => {
              if (alive.current && current.current === tag) setStatus(next);
            },
            () => {
              if (alive.current && current.current === tag)
                setStatus((previous) => ({ ...previous, running: false, cancelRequested: false }));
            },
          )
          .finally(() => {
            if (alive.current && current.current === tag) {
              current.current = 0;
              setScanning(false);
            }
            settled();
          });
      };

      invoke('find_duplicate_groups', duplicateScanArgs(minSize)).then(
        (reply) => {
          if (!alive.current || current.current !== tag) return settled();
          // Rendered at once rather than in a task of its own, so that the next frame shows
          // the groups instead of one more frame of the scan.
          flushSync(() => setGroups(reply));
          finish();
        },
        (failure: unknown) => {
          if (!alive.current || current.current !== tag) return settled();
          const message = errorText(failure);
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
    invoke('cancel_duplicate_scan').then(
      (requested) => {
        if (!alive.current || current.current !== tag || !requested) return;
        setError(null);
        dropNotice();
        setStatus((previous) => ({ ...previous, cancelRequested: true }));
      },
      (failure: unknown) => {
        if (alive.current && current.current === tag)
          setError(`Failed to cancel duplicate scan: ${errorText(failure)}`);
      },
    );
  }, [dropNotice]);

  const clear = useCallback(() => {
    setGroups([]);
    setError(null);
    dropNotice();
    setStatus(IDLE_STATUS);
  }, [dropNotice]);

  const openDelete = useCallback((target: DeleteTarget) => {
    setDeleteDialog({ ...target, recycleBin: false, busy: false, error: null });
  }, []);

  const closeDelete = useCallback(() => {
    if (!deleteDialog || deleteDialog.busy) return;
    setDeleteDialog(null);
    // The failure the dialog showed leaves the view's line with it.
    const failure = deleteDialog.error;
    if (failure) setError((line) => (line === failure ? null : line));
  }, [deleteDialog]);

  const setRecycleBin = useCallback((recycleBin: boolean) => {
    setDeleteDialog((dialog) => (dialog && !dialog.busy ? { ...dialog, recycleBin } : dialog));
  }, []);

  const confirmDelete = useCallback(() => {
    const dialog = deleteDialog;
    if (!dialog || dialog.busy) return;
    setDeleteDialog({ ...dialog, busy: true });
    invoke('delete_path', {
      path: dialog.path,
      recycleBin: dialog.recycleBin,
    }).then(
      (deleted) => {
        if (!alive.current) return;
        if (!deleted) {
          setDeleteDialog((open) => (open ? { ...open, busy: false } : open));
          return;
        }
        setGroups((previous) => withoutDeletedFile(previous, dialog.groupId, dialog.path));
        setDeleteDialog(null);
        setError(null);
      },
      (failure: unknown) => {
        if (!alive.current) return;
        const message = `Failed to delete item: ${errorText(failure)}`;
        setError(message);
        setDeleteDialog((open) => (open ? { ...open, busy: false, error: message } : open));
      },
    );
  }, [deleteDialog]);

  return {
    groups,
    status,
    scanning,
    settling,
    error,
    notice,
    minSizeText,
    setMinSizeText,
    deleteDialog,
    start,
    cancel,
    clear,
    openDelete,
    closeDelete,
    setRecycleBin,
    confirmDelete,
  };
}
