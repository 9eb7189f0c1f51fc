import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke, type DriveInfo, type IndexStatus } from '../api';
import { errorText } from '../common/errors';
import { chooseDrive, NO_DRIVES, scopeKey } from './indexing';
import { INITIAL_INDEX_STATUS } from '../common/indexStatus';

export const INDEX_STATUS_POLL_MS = 700;

export interface Indexing {
  status: IndexStatus;
  drives: DriveInfo[];
  chosenDrive: string;
  driveError: string | null;
  chooseDrive(letter: string): void;
  /** Starts indexing with these flags now (a no-op without a chosen drive). */
  startNow(includeFolders: boolean, includeAllDrives: boolean): void;
}

/**
 * The page's side of indexing: the drive list and choice, the status polling, and the start of
 * indexing whenever the scope changes. Only the reply of the latest start request is taken: a
 * superseded one would clear the pending key of the request still in flight.
 */
export function useIndexing(includeFolders: boolean, includeAllDrives: boolean): Indexing {
  const [status, setStatus] = useState<IndexStatus>(INITIAL_INDEX_STATUS);
  const [drives, setDrives] = useState<DriveInfo[]>([]);
  const [chosenDrive, setChosenDrive] = useState('');
  const [driveError, setDriveError] = useState<string | null>(null);
  // The two scope keys. The automatic rule reads the refs, which change at once: a reply can
  // arrive before the effects of an earlier render have run. The state makes a change of
  // either key run the rule again.
  const [lastStartedKey, setLastStartedKeyState] = useState('');
  const [pendingKey, setPendingKeyState] = useState('');
  const lastStartedRef = useRef('');
  const pendingRef = useRef('');
  const requestRef = useRef(0);
  const aliveRef = useRef(true);

  const setPendingKey = useCallback((key: string) => {
    pendingRef.current = key;
    setPendingKeyState(key);
  }, []);
  const setLastStartedKey = useCallback((key: string) => {
    lastStartedRef.current = key;
    setLastStartedKeyState(key);
  }, []);

  useEffect(() => {
    aliveRef.current = true;
    invoke('list_drives').then(
      (list) => {
        if (!aliveRef.current) return;
        setDrives(list);
        const chosen = chooseDrive(list);
        setChosenDrive(chosen ? chosen.letter : '');
        setDriveError(chosen ? null : NO_DRIVES);
      },
      (error: unknown) => {
        if (aliveRef.current) setDriveError(`Failed to load drives: ${errorText(error)}`);
      },
    );
    const timer = setInterval(() => {
      invoke('index_status').then(
        (next) => {
          if (aliveRef.current) setStatus(next);
        },
        (error: unknown) => {
          if (aliveRef.current)
            setStatus((previous) => ({ ...previous, lastError: errorText(error) }));
        },
      );
    }, INDEX_STATUS_POLL_MS);
    return () => {
      aliveRef.current = false;
      clearInterval(timer);
    };
  }, []);

  const start = useCallback(
    (drive: string, folders: boolean, allDrives: boolean, manual: boolean) => {
      const key = scopeKey(drive, folders, allDrives);
      const request = ++requestRef.current;
      setPendingKey(key);
      invoke('start_indexing', {
        drive,
        includeFolders: folders,
        includeAllDrives: allDrives,
      }).then(
        (next) => {
          if (!aliveRef.current || request !== requestRef.current) return;
          setStatus(next);
          setLastStartedKey(key);
          setPendingKey('');
        },
        (error: unknown) => {
          if (!aliveRef.current || request !== requestRef.current) return;
          setStatus((previous) => ({ ...previous, lastError: errorText(error) }));
          // A failed automatic start keeps its key pending, so it is not sent again by itself.
          if (manual) setPendingKey('');
        },
      );
    },
    [setPendingKey, setLastStartedKey],
  );

  useEffect(() => {
    if (!chosenDrive) return;
    const key = scopeKey(chosenDrive, includeFolders, includeAllDrives);
    if (key === lastStartedRef.current || key === pendingRef.current) return;
    start(chosenDrive, includeFolders, includeAllDrives, false);
  }, [chosenDrive, includeFolders, includeAllDrives, lastStartedKey, pendingKey, start]);

  const startNow = useCallback(
    (folders: boolean, allDrives: boolean) => {
      if (chosenDrive) start(chosenDrive, folders, allDrives, true);
    },
    [chosenDrive, start],
  );

  return { status, drives, chosenDrive, driveError, chooseDrive: setChosenDrive, startNow };
}
