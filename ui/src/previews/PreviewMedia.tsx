import { useLayoutEffect, useRef } from 'react';
import './previews.css';
import { pdfFrameUrl, type PreviewKind } from './kind';

interface Props {
  kind: Exclude<PreviewKind, 'none'>;
  src: string;
  /** Playback controls, for the pane and Quick Look. */
  controls?: boolean;
  /**
   * A video's controls are left out of the Tab order. Keys pressed on them never reach the page,
   * so a modal that closes on Escape keeps them out of the keyboard's way.
   */
  untabbable?: boolean;
  /** The square the media fills, in CSS pixels, when it is fixed (rows). */
  box?: number;
  ready: boolean;
  onLoad(): void;
  onError(): void;
}

export function PreviewMedia({
  kind,
  src,
  controls = false,
  untabbable = false,
  box,
  ready,
  onLoad,
  onError,
}: Props) {
  const video = useRef<HTMLVideoElement>(null);
  // A video taken out of the page keeps reading its source until it is collected; it lets go
  // first, so that the object URL revoked after it fails no read.
  useLayoutEffect(() => {
    const element = video.current;
    return () => {
      if (!element) return;
      element.removeAttribute('src');
      element.load();
    };
  }, []);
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
        ref={video}
        className={className}
        src={src}
        muted
        playsInline
        preload="metadata"
        width={box}
        height={box}
        controls={controls}
        tabIndex={untabbable ? -1 : undefined}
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
