import { useEffect, useRef, useState, type ReactNode } from 'react';
import type { ActionRow } from '../actions/row';
import { previewKind, previewSources } from './kind';
import { PreviewMedia } from './PreviewMedia';

interface Props {
  row: ActionRow;
  rowKey: string;
  /** Changes whenever the file results or the previews setting change: every row starts over. */
  epoch: number;
  /** The glyph the media is drawn over. */
  children: ReactNode;
}

/** Mounts its media only while on screen (or near it), so a long list holds few media elements. */
function useOnScreen<T extends Element>(): [React.RefObject<T>, boolean] {
  const ref = useRef<T>(null);
  const [onScreen, setOnScreen] = useState(false);
  useEffect(() => {
    const element = ref.current;
    if (!element || typeof IntersectionObserver === 'undefined') return;
    const observer = new IntersectionObserver(([entry]) => setOnScreen(entry.isIntersecting), {
      rootMargin: '200px 0px',
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return [ref, onScreen];
}

/** A row's thumbnail with previews on: the row's media over its glyph, once loaded. */
export function RowThumbnail({ row, rowKey, epoch, children }: Props) {
  const [ref, onScreen] = useOnScreen<HTMLSpanElement>();
  const [state, setState] = useState({ rowKey, epoch, index: 0, ready: false });
  const current = state.rowKey === rowKey && state.epoch === epoch ? state : { rowKey, epoch, index: 0, ready: false };
  if (current !== state) setState(current);

  const kind = previewKind(row);
  const sources = kind === 'none' ? [] : previewSources(row.path);
  const src = current.index >= 0 ? sources[current.index] : undefined;

  return (
    <span ref={ref} className="row-thumbnail">
      {children}
      {kind !== 'none' && src && onScreen && (
        <PreviewMedia
          key={`${rowKey}|${current.index}|${kind}|${epoch}`}
          kind={kind}
          src={src}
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
