import { useRef, type ReactNode } from 'react';
import { readableText } from '../common/text';
import { type ResultItem, canReveal, isAppRow } from '../common/types';
import { detailCards, locationCard } from './details';
import { DetailCards } from './DetailCards';
import { PreviewStage } from './PreviewStage';
import { useCutMark } from './useCutMark';
import type { SelectedPreview } from './useSelectedPreview';

interface Props {
  row: ResultItem | null;
  preview: SelectedPreview;
  previewsOn: boolean;
  icon: string | null | undefined;
  glyph: ReactNode;
  /** What the pane says without a selected row. */
  empty: { title: string; line?: string };
  onOpen(row: ResultItem): void;
  onReveal(row: ResultItem): void;
}

const UNAVAILABLE = {
  title: 'Preview unavailable',
  line: 'This file type cannot be rendered here yet, but you can still inspect the metadata and open it.',
};
const DISABLED = {
  title: 'Preview disabled',
  line: 'Turn previews back on from the toolbar to load images, video, and PDF previews.',
};

/** The quick window's column beside the list, showing the selected row. */
export function PreviewPane({
  row,
  preview,
  previewsOn,
  icon,
  glyph,
  empty,
  onOpen,
  onReveal,
}: Props) {
  const pane = useRef<HTMLElement>(null);
  useCutMark(pane);
  if (!row) {
    return (
      <aside
        ref={pane}
        className="preview-pane empty"
        aria-label="Selected file preview"
        data-scroll-panel=""
      >
        <p className="preview-empty-title">{empty.title}</p>
        {empty.line && <p className="preview-empty-line">{empty.line}</p>}
      </aside>
    );
  }
  const cards = detailCards(row);
  if (isAppRow(row)) cards.push(locationCard(row));
  return (
    <aside
      ref={pane}
      className="preview-pane"
      aria-label="Selected file preview"
      data-scroll-panel=""
    >
      <PreviewStage
        place="pane"
        preview={preview}
        showMedia={previewsOn}
        icon={icon}
        glyph={glyph}
        placeholder={previewsOn ? UNAVAILABLE : DISABLED}
      />
      <header className="preview-header">
        <div className="preview-title">
          <div className="preview-name" title={readableText(row.name)}>
            {readableText(row.name)}
          </div>
          <div className="preview-path" title={readableText(row.path)}>
            {readableText(row.path)}
          </div>
        </div>
        <div className="preview-buttons">
          <button type="button" className="button button-accent" onClick={() => onOpen(row)}>
            {isAppRow(row) ? 'Open app' : 'Open file'}
          </button>
          {canReveal(row) && (
            <button type="button" className="button" onClick={() => onReveal(row)}>
              Reveal folder
            </button>
          )}
        </div>
      </header>
      <DetailCards cards={cards} />
    </aside>
  );
}
