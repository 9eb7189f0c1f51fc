import { useState } from 'react';
import type { ResultItem } from '../common/types';
import { previewKind, previewSources } from './kind';
import { PreviewMedia } from './PreviewMedia';

/** The leading square of a row (`.result-icon`), in CSS pixels. */
const THUMBNAIL_BOX = 36;

interface Props {
  row: ResultItem;
  rowKey: string;
  /** Changes whenever the file results or the previews setting change: every row starts over. */
  epoch: number;
}

/** A row's thumbnail with previews on: the row's media, drawn over its glyph once loaded. */
export function RowThumbnail({ row, rowKey, epoch }: Props) {
  const [state, setState] = useState({ rowKey, epoch, index: 0, ready: false });
  const current =
    state.rowKey === rowKey && state.epoch === epoch
      ? state
      : { rowKey, epoch, index: 0, ready: false };
  if (current !== state) setState(current);

  const kind = previewKind(row);
  const sources = kind === 'none' ? [] : previewSources(row.path, kind);
  const src = current.index >= 0 ? sources[current.index] : undefined;

  return (
    <span className="row-thumbnail">
      {kind !== 'none' && src && (
        <PreviewMedia
          key={`${rowKey}|${current.index}|${kind}|${epoch}`}
          kind={kind}
          src={src}
          box={THUMBNAIL_BOX}
          ready={current.ready}
          onLoad={() => setState((s) => (s.rowKey === rowKey ? { ...s, ready: true } : s))}
          onError={() =>
            setState((s) =>
              s.rowKey === rowKey
                ? { ...s, ready: false, index: s.index + 1 < sources.length ? s.index + 1 : -1 }
                : s,
            )
          }
        />
      )}
    </span>
  );
}
