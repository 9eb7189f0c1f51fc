import { useEffect, useRef, useState } from 'react';
import { invoke } from '../api';
import type { ResultItem } from '../common/types';
import { DataUrlRequests } from './dataUrlRequests';
import { MediaHandoff } from './mediaHandoff';
import { previewKind, selectedSources, type PreviewKind } from './kind';

export type PreviewPlace = 'pane' | 'quick-look';

export interface SelectedPreviewInputs {
  row: ResultItem | null;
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
  /** An identity of the current source, for the media element of a place. */
  mediaKey(place: PreviewPlace): string;
  ready(place: PreviewPlace): boolean;
  loaded(place: PreviewPlace): void;
  failed(): void;
  /** Changes whenever the rows' thumbnails must start over. */
  epoch: number;
}

interface Slot {
  rowKey: string | null;
  quickLookOpen: boolean;
  previewsOn: boolean;
  fileResults: readonly unknown[];
  /** The selected source index, −1 when every source failed. */
  index: number;
  marks: ReadonlySet<string>;
  /** The data URL cache: at most the selected row's entry, as the URL its media shows. */
  cache: { key: string; url: string } | null;
  /** A URL handed over after its occasion had passed, to be let go. */
  late?: string;
  epoch: number;
}

/** The slot for the inputs: each change of them starts the sources over. */
function follow(slot: Slot, inputs: SelectedPreviewInputs): Slot {
  const { rowKey, quickLookOpen, previewsOn, fileResults } = inputs;
  const resultsChanged = slot.fileResults !== fileResults || slot.previewsOn !== previewsOn;
  if (!resultsChanged && slot.rowKey === rowKey && slot.quickLookOpen === quickLookOpen)
    return slot;
  const keep = !resultsChanged && slot.cache?.key === rowKey && (previewsOn || quickLookOpen);
  // Quick Look opening or closing over the same row leaves the pane's media at the first source
  // mounted, and a mounted element loads only once: its mark stays, or it would stay hidden.
  const paneMark = `${rowKey}|0|`;
  const marks =
    !resultsChanged && slot.rowKey === rowKey
      ? [...slot.marks].filter((mark) => mark.startsWith(paneMark) && mark.endsWith('|pane'))
      : [];
  return {
    rowKey,
    quickLookOpen,
    previewsOn,
    fileResults,
    index: 0,
    marks: new Set(marks),
    cache: keep ? slot.cache : null,
    late: slot.late,
    epoch: resultsChanged ? slot.epoch + 1 : slot.epoch,
  };
}

const sameOccasion = (a: Slot, b: Slot) =>
  a.rowKey === b.rowKey &&
  a.quickLookOpen === b.quickLookOpen &&
  a.previewsOn === b.previewsOn &&
  a.fileResults === b.fileResults;

/**
 * The selected row's preview sources, shared by the pane and Quick Look, with the data URL of
 * the selected row asked for only when no other source has loaded.
 */
export function useSelectedPreview(inputs: SelectedPreviewInputs): SelectedPreview {
  const { row, rowKey, previewsOn, quickLookOpen, fileResults } = inputs;
  const [stored, setSlot] = useState<Slot>(() => ({
    rowKey,
    quickLookOpen,
    previewsOn,
    fileResults,
    index: 0,
    marks: new Set(),
    cache: null,
    epoch: 0,
  }));
  const slot = follow(stored, inputs);
  if (slot !== stored) setSlot(slot);

  const kind = row ? previewKind(row) : 'none';
  const dataUrl = slot.cache && slot.cache.key === rowKey ? slot.cache.url : undefined;
  const sources = row && kind !== 'none' ? selectedSources(dataUrl, row.path, kind) : [];
  const source = slot.index >= 0 ? sources[slot.index] : undefined;

  // Updates that belong to the occasion they were made for.
  const update = (change: (current: Slot) => Slot) =>
    setSlot((current) => (sameOccasion(current, slot) ? change(current) : current));

  const requests = useRef<DataUrlRequests>();
  const handoff = useRef<MediaHandoff>();
  const deliver = useRef<(key: string, url: string) => void>(() => {});
  deliver.current = (key, url) =>
    setSlot((current) =>
      current.rowKey !== key || current.cache
        ? { ...current, late: url }
        : // The data URL takes the first place: media at its first source, or out of sources,
          // reloads from it.
          { ...current, cache: { key, url }, index: current.index <= 0 ? 0 : current.index },
    );
  requests.current ??= new DataUrlRequests(
    (path) => invoke('load_preview_data_url', { path }),
    (key, dataUrl) =>
      void handoff.current?.urlOf(dataUrl).then((url) => url && deliver.current(key, url)),
  );
  useEffect(() => {
    const made = new MediaHandoff();
    handoff.current = made;
    return () => {
      requests.current?.dispose();
      made.dispose();
    };
  }, []);
  // The media's object URL goes once no place shows it.
  const shownUrl = slot.cache?.url;
  useEffect(() => () => handoff.current?.release(shownUrl), [shownUrl]);
  useEffect(() => handoff.current?.release(slot.late), [slot.late]);

  const markOf = (place: PreviewPlace) => `${rowKey}|${slot.index}|${kind}|${place}`;
  const otherSourceLoaded =
    source !== undefined &&
    !source.startsWith('data:') &&
    [...slot.marks].some((mark) => mark.startsWith(`${rowKey}|${slot.index}|`));
  const path = row?.path ?? '';
  const wanted = previewsOn && rowKey !== null && kind !== 'none' && !dataUrl && !otherSourceLoaded;

  useEffect(() => {
    requests.current?.want(wanted && rowKey !== null ? { key: rowKey, path } : null);
  }, [wanted, rowKey, path, quickLookOpen, previewsOn]);

  const at = slot.index;
  return {
    kind,
    source,
    epoch: slot.epoch,
    mediaKey: (place) => `${markOf(place)}|${source ?? ''}`,
    ready: (place) => slot.marks.has(markOf(place)),
    loaded: (place) => {
      const mark = markOf(place);
      update((current) =>
        current.marks.has(mark) ? current : { ...current, marks: new Set(current.marks).add(mark) },
      );
    },
    // Both places may show the same source and fail together: one step per source.
    failed: () =>
      update((current) =>
        current.index !== at || at < 0
          ? current
          : { ...current, index: at + 1 < sources.length ? at + 1 : -1 },
      ),
  };
}
