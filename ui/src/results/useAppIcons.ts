import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { invoke } from '../api';
import type { ResultItem } from '../common/types';

/** Icons are asked for only for this many rows from the top of the list. */
export const ICON_ROWS = 16;

const identity = (row: ResultItem) => row.appId || row.launchTarget || row.name;

/** The application rows that still want an icon, each once, in the order given. */
export function iconCandidates(rows: readonly (ResultItem | null | undefined)[]): ResultItem[] {
  const seen = new Set<string>();
  const out: ResultItem[] = [];
  for (const row of rows) {
    if (!row || row.resultKind !== 'app' || row.iconDataUrl) continue;
    const id = identity(row);
    if (seen.has(id)) continue;
    seen.add(id);
    out.push(row);
  }
  return out;
}

/** The application icon cache: data URLs by `appId`, never replaced, never shrinking. */
export function useIconCache() {
  const [cache, setCache] = useState<ReadonlyMap<string, string>>(() => new Map());
  const store = useCallback((appId: string, url: string) => {
    setCache((previous) => (previous.has(appId) ? previous : new Map(previous).set(appId, url)));
  }, []);
  return [cache, store] as const;
}

/**
 * Loads application icons into the cache one request at a time, in passes over `candidates`.
 * Any change of the candidates, the cache or the failed set abandons the running pass (its late
 * reply is dropped) and starts a new one once the request in flight has settled. Answers the
 * function that forgets the failed icons, so that they are asked for again.
 */
export function useAppIcons(
  candidates: readonly ResultItem[],
  cache: ReadonlyMap<string, string>,
  store: (appId: string, url: string) => void,
): () => void {
  const [failed, setFailed] = useState<ReadonlySet<string>>(() => new Set());
  const inFlight = useRef<Promise<unknown>>(Promise.resolve());
  const storeRef = useRef(store);
  storeRef.current = store;

  const wanted = useMemo(
    () => candidates.filter((row) => row.appId && !cache.has(row.appId) && !failed.has(row.appId)),
    [candidates, cache, failed],
  );
  const wantedKey = wanted.map((row) => row.appId).join('\n');
  // A pass starts only when what is wanted changes, which its key names; it reads the rows then.
  const wantedRows = useRef(wanted);
  wantedRows.current = wanted;

  useEffect(() => {
    const wanted = wantedRows.current;
    if (wantedKey === '') return;
    let abandoned = false;
    const pass = async () => {
      await inFlight.current;
      for (const row of wanted) {
        if (abandoned) return;
        const appId = row.appId!;
        const request = invoke('load_installed_app_icon_data_url', {
          launchTarget: row.launchTarget ?? '',
          revealPath: row.revealPath ?? null,
          isFileSystem: row.isFileSystemApp ?? false,
        });
        inFlight.current = request.catch(() => {});
        let reply: string;
        try {
          reply = await request;
        } catch {
          if (!abandoned) setFailed((previous) => new Set(previous).add(appId));
          return;
        }
        if (abandoned) return;
        if (typeof reply === 'string' && reply.startsWith('data:')) {
          storeRef.current(appId, reply);
          return;
        }
      }
    };
    void pass();
    return () => {
      abandoned = true;
    };
  }, [wantedKey]);

  return useCallback(() => setFailed(new Set()), []);
}
