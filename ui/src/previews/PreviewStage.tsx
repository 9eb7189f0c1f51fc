import { useRef, type ReactNode } from 'react';
import { safeIconUrl } from './kind';
import { PreviewMedia } from './PreviewMedia';
import { useStageShown } from './useStageShown';
import { useTallEnough } from './useTallEnough';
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

/** Below this height the stage, squeezed by what stands beside it, is hidden. */
const LEAST_SHOWN_HEIGHT = 96;
/** Under the placeholder: its margin and the stage's border. */
const PLACEHOLDER_FRAME = 18;
/** A picture still reads in less room than the glyph over its placeholder needs. */
const LEAST_PICTURE_HEIGHT = 64;
/** Below this the glyph, shrunk to the room the placeholder leaves it, would be a speck. */
const LEAST_GLYPH_HEIGHT = 24;

/** The selected row's large preview: its icon, its media, or the glyph over a placeholder. */
export function PreviewStage({ place, preview, showMedia, icon, glyph, placeholder }: Props) {
  const stage = useRef<HTMLDivElement>(null);
  const glyphBox = useRef<HTMLDivElement>(null);
  const iconUrl = safeIconUrl(icon);
  const { kind, source } = preview;
  const mediaKind = !iconUrl && showMedia && source !== undefined && kind !== 'none' ? kind : null;
  const least = mediaKind === 'image' ? LEAST_PICTURE_HEIGHT : LEAST_SHOWN_HEIGHT;
  // The placeholder is shown whole or not at all.
  const shown = useStageShown(stage, (element) => {
    const text = element.querySelector<HTMLElement>('.preview-placeholder');
    return Math.max(least, text ? text.offsetHeight + PLACEHOLDER_FRAME : 0);
  });
  const glyphShown = useTallEnough(glyphBox, LEAST_GLYPH_HEIGHT);
  return (
    <div ref={stage} className={shown ? 'preview-stage' : 'preview-stage cramped'}>
      <div
        ref={glyphBox}
        className={glyphShown ? 'preview-stage-glyph' : 'preview-stage-glyph too-short'}
      >
        {glyph}
      </div>
      {iconUrl && <img className="preview-icon" src={iconUrl} alt="" draggable={false} />}
      {mediaKind && (
        <PreviewMedia
          key={preview.mediaKey(place)}
          kind={mediaKind}
          src={source!}
          controls
          untabbable={place === 'quick-look'}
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
