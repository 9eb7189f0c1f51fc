import { useRef, useState, type ReactNode } from 'react';
import { useElementSize } from '../common/useElementSize';
import { safeIconUrl } from './kind';
import { PreviewMedia } from './PreviewMedia';
import type { PreviewPlace, SelectedPreview } from './useSelectedPreview';

interface Props {
  place: PreviewPlace;
  preview: SelectedPreview;
  /** Media is drawn at all (the pane follows the previews switch, Quick Look does not). */
  showMedia: boolean;
  icon: string | null | undefined;
  glyph: ReactNode;
  placeholder: { title: string; line: string };
}

/** Below this height the stage, squeezed by what stands beside it, is left blank. */
const LEAST_SHOWN_HEIGHT = 96;

/** The selected row's large preview: its icon, its media, or a placeholder over the glyph. */
export function PreviewStage({ place, preview, showMedia, icon, glyph, placeholder }: Props) {
  const stage = useRef<HTMLDivElement>(null);
  const [cramped, setCramped] = useState(false);
  // Its box stays in the layout, so that it is seen again once it has room.
  useElementSize(stage, (element) => setCramped(element.offsetHeight < LEAST_SHOWN_HEIGHT));
  const iconUrl = safeIconUrl(icon);
  const { kind, source } = preview;
  const mediaKind = !iconUrl && showMedia && source !== undefined && kind !== 'none' ? kind : null;
  return (
    <div ref={stage} className={cramped ? 'preview-stage cramped' : 'preview-stage'}>
      <div className="preview-stage-glyph">{glyph}</div>
      {iconUrl && <img className="preview-icon" src={iconUrl} alt="" draggable={false} />}
      {mediaKind && (
        <PreviewMedia
          key={preview.mediaKey(place)}
          kind={mediaKind}
          src={source!}
          controls
          ready={preview.ready(place)}
          onLoad={() => preview.loaded(place)}
          onError={preview.failed}
        />
      )}
      {!iconUrl && !mediaKind && (
        <div className="preview-placeholder">
          <p className="preview-placeholder-title">{placeholder.title}</p>
          <p className="preview-placeholder-line">{placeholder.line}</p>
        </div>
      )}
    </div>
  );
}
