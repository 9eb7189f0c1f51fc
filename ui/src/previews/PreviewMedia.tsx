import { useEffect, useRef, useState } from 'react';
import './previews.css';
import { pdfFrameUrl, type PreviewKind } from './kind';

interface Props {
  kind: Exclude<PreviewKind, 'none'>;
  src: string;
  /** Playback controls, for the pane and Quick Look. */
  controls?: boolean;
  ready: boolean;
  onLoad(): void;
  onError(): void;
}

/**
 * Whether a source loads, asked without showing it. A frame's load event fires whatever the
 * frame ends up showing, so a PDF gets a frame only once its source answered; the body is not
 * read. A data URL came from the command layer and loads.
 */
function probe(src: string, signal: AbortSignal): Promise<boolean> {
  if (src.startsWith('data:')) return Promise.resolve(true);
  return fetch(src, { mode: 'no-cors', signal, cache: 'no-store' }).then(
    () => true,
    () => false,
  );
}

function PdfFrame({ src, ready, onLoad, onError }: Omit<Props, 'kind' | 'controls'>) {
  const [known, setKnown] = useState(false);
  const failed = useRef(onError);
  failed.current = onError;
  useEffect(() => {
    setKnown(false);
    const abort = new AbortController();
    void probe(src, abort.signal).then((loads) => {
      if (abort.signal.aborted) return;
      abort.abort();
      if (loads) setKnown(true);
      else failed.current();
    });
    return () => abort.abort();
  }, [src]);
  if (!known) return null;
  return (
    <iframe
      className={ready ? 'preview-media ready' : 'preview-media'}
      src={pdfFrameUrl(src)}
      loading="lazy"
      title="PDF preview"
      tabIndex={-1}
      onLoad={onLoad}
    />
  );
}

export function PreviewMedia({ kind, src, controls = false, ready, onLoad, onError }: Props) {
  const className = ready ? 'preview-media ready' : 'preview-media';
  if (kind === 'image') {
    return <img className={className} src={src} alt="" loading="lazy" draggable={false} onLoad={onLoad} onError={onError} />;
  }
  if (kind === 'video') {
    return (
      <video
        className={className}
        src={src}
        muted
        playsInline
        preload="metadata"
        controls={controls}
        onLoadedData={onLoad}
        onError={onError}
      />
    );
  }
  return <PdfFrame src={src} ready={ready} onLoad={onLoad} onError={onError} />;
}
