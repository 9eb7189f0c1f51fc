import './previews.css';
import { pdfFrameUrl, type PreviewKind } from './kind';

interface Props {
  kind: Exclude<PreviewKind, 'none'>;
  src: string;
  /** Playback controls, for the pane and Quick Look. */
  controls?: boolean;
  /** The square the media fills, in CSS pixels, when it is fixed (rows). */
  box?: number;
  ready: boolean;
  onLoad(): void;
  onError(): void;
}

export function PreviewMedia({ kind, src, controls = false, box, ready, onLoad, onError }: Props) {
  const className = ready ? 'preview-media ready' : 'preview-media';
  if (kind === 'image') {
    // Decoded off the main thread, at a declared size, so that a fresh photo never holds up a
    // frame of scrolling.
    return (
      <img
        className={className}
        src={src}
        alt=""
        loading="lazy"
        decoding="async"
        width={box}
        height={box}
        draggable={false}
        onLoad={onLoad}
        onError={onError}
      />
    );
  }
  if (kind === 'video') {
    return (
      <video
        className={className}
        src={src}
        muted
        playsInline
        preload="metadata"
        width={box}
        height={box}
        controls={controls}
        onLoadedData={onLoad}
        onError={onError}
      />
    );
  }
  return (
    <iframe
      className={className}
      src={pdfFrameUrl(src)}
      loading="lazy"
      title="PDF preview"
      tabIndex={-1}
      onLoad={onLoad}
    />
  );
}
