import { useEffect, useState } from 'react';
import { dragRatio, RATIO_RESET, splitterKeyRatio } from './ratio';

interface Props {
  /** The ratio as stored, and as shown in this stage. */
  ratio: number;
  shownRatio: number;
  stage: () => { left: number; width: number } | null;
  onRatio(ratio: number): void;
}

/** The separator between the quick list and the preview pane. */
export function Splitter({ ratio, shownRatio, stage, onRatio }: Props) {
  const [dragging, setDragging] = useState(false);

  useEffect(() => {
    if (!dragging) return;
    const move = (event: PointerEvent) => {
      const box = stage();
      if (box && box.width > 0) onRatio(dragRatio(event.clientX, box.left, box.width));
    };
    const end = () => setDragging(false);
    document.body.classList.add('splitter-dragging');
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', end);
    window.addEventListener('blur', end);
    return () => {
      document.body.classList.remove('splitter-dragging');
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', end);
      window.removeEventListener('blur', end);
    };
  }, [dragging, stage, onRatio]);

  return (
    <div
      className={dragging ? 'pane-splitter dragging' : 'pane-splitter'}
      role="separator"
      aria-orientation="vertical"
      aria-label="Resize quick results and preview panels"
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={Math.round(shownRatio * 100)}
      tabIndex={0}
      title="Drag to resize results and preview. Double-click to reset."
      onPointerDown={(event) => {
        if (event.button !== 0) return;
        // No text selection starts from the drag; that also keeps the press from focusing, so
        // the separator takes the focus itself, for its keys.
        event.preventDefault();
        event.currentTarget.focus({ preventScroll: true });
        setDragging(true);
      }}
      onDoubleClick={() => onRatio(RATIO_RESET)}
      onKeyDown={(event) => {
        const width = stage()?.width ?? 0;
        const next = splitterKeyRatio(event.key, ratio, width);
        if (next === null) return;
        event.preventDefault();
        onRatio(next);
      }}
    />
  );
}
