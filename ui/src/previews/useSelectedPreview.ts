import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { invoke } from '../api';
import type { ActionRow } from '../actions/row';
import { DataUrlRequests } from './dataUrlRequests';
import { previewKind, selectedSources, type PreviewKind } from './kind';

export type PreviewPlace = 'pane' | 'quick-look';

export interface SelectedPreviewInputs {
  row: ActionRow | null;
  rowKey: string | null;
  previewsOn: boolean;
  quickLookOpen: boolean;
  /** The file results; a new list starts every preview over. */
  fileResults: readonly unknown[];
}

export interface SelectedPreview {
  kind: PreviewKind;
  /** The current source; undefined when every source failed or there is none. */
  source: string | undefined;
  sourceIndex: number;
  /** An identity of the current source, for the media element of a place. */
  mediaKey(place: PreviewPlace): string;
  ready(place: PreviewPlace): boolean;
  loaded(place: PreviewPlace): void;
  failed(): void;
  /** Changes whenever the rows' thumbnails must start over. */
  epoch: number;
}

/**
 * The selected row's preview sources, shared by the pane and Quick Look, with the data URL of
 * the selected row asked for only when no other source has loaded.
 */
export function useSelectedPreview({ row, rowKey, previewsOn, quickLookOpen, fileResults }: SelectedPreviewInputs): SelectedPreview {
  const [cache, setCache] = useState<{ key: string; url: string } | null>(null);
  const [sourceIndex, setSourceIndex] = useState(0);
  const [readyMarks, setReadyMarks] = useState<ReadonlySet<string>>(() => new Set());
  const [epoch, setEpoch] = useState(0);

  const kind = row ? previewKind(row) : 'none';
  const dataUrl = cache && cache.key === rowKey ? cache.url : undefined;
  const sources = useMemo(() => (row && kind !== 'none' ? selectedSources(dataUrl, row.path, kind) : []), [row, kind, dataUrl]);
  const source = sourceIndex >= 0 ? sources[sourceIndex] : undefined;

  // Opening or closing Quick Look, another row, or the previews switch: the sources start over,
  // and the cache keeps only the selected row's entry.
  useEffect(() => {
    setSourceIndex(0);
    setReadyMarks(new Set());
    setCache((current) =>
      current && rowKey !== null && current.key === rowKey && (previewsOn || quickLookOpen) ? current : null,
    );
  }, [rowKey, quickLookOpen, previewsOn]);

  // New file results (a reply, a rename, a delete) or the switch: rows start over too.
  const firstResults = useRef(true);
  useEffect(() => {
    if (firstResults.current) {
      firstResults.current = false;
      return;
    }
    setCache(null);
    setSourceIndex(0);
    setReadyMarks(new Set());
  }, [fileResults]);
  useEffect(() => setEpoch((n) => n + 1), [fileResults, previewsOn]);

  const requests = useRef<DataUrlRequests>();
  requests.current ??= new DataUrlRequests(
    (path) => invoke('load_preview_data_url', { path }),
    (key, url) => {
      setCache((current) => (current && current.key === key ? current : { key, url }));
      // The data URL takes the first place: media still at its first source, or out of
      // sources, reload from it.
      setSourceIndex((index) => (index <= 0 ? 0 : index));
    },
  );
  useEffect(() => () => requests.current?.dispose(), []);

  const markOf = (place: PreviewPlace) => `${rowKey}|${sourceIndex}|${kind}|${place}`;
  const otherSourceLoaded =
    source !== undefined && !source.startsWith('data:') && [...readyMarks].some((mark) => mark.startsWith(`${rowKey}|${sourceIndex}|`));
  const path = row?.path ?? '';
  const wantsDataUrl = previewsOn && rowKey !== null && kind !== 'none' && !dataUrl && !otherSourceLoaded;

  useEffect(() => {
    requests.current?.want(wantsDataUrl && rowKey !== null ? { key: rowKey, path } : null);
  }, [wantsDataUrl, rowKey, path, quickLookOpen, previewsOn]);

  // Both places may show the same source and fail together: one step per source.
  const failed = useCallback(() => {
    setSourceIndex((index) => (index !== sourceIndex || index < 0 ? index : index + 1 < sources.length ? index + 1 : -1));
  }, [sourceIndex, sources.length]);

  return {
    kind,
    source,
    sourceIndex,
    epoch,
    mediaKey: (place) => `${markOf(place)}|${source ?? ''}`,
    ready: (place) => readyMarks.has(markOf(place)),
    loaded: (place) => {
      const mark = markOf(place);
      setReadyMarks((marks) => (marks.has(mark) ? marks : new Set(marks).add(mark)));
    },
    failed,
  };
}
