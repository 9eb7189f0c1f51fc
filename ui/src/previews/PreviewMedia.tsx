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
