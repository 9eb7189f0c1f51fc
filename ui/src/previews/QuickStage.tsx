import { useCallback, useRef, useState, type ReactNode } from 'react';
import './previews.css';
import { clampPaneRatio, SPLITTER_WIDTH } from './ratio';
import { Splitter } from './Splitter';
import { useElementSize } from '../common/useElementSize';
import { useViewport } from '../common/useViewport';

const SIDE_BY_SIDE_ABOVE = 980;

interface Props {
  /** The stored split ratio. */
  ratio: number;
  onRatio(ratio: number): void;
  /** Nothing shown and no answer awaited: only the pane's message, centred. */
  empty: boolean;
  list: ReactNode;
  pane: ReactNode;
}

/** The quick window's results stage: the list and the preview pane, side by side when wide. */
export function QuickStage({ ratio, onRatio, empty, list, pane }: Props) {
  const stage = useRef<HTMLDivElement>(null);
  const [stageWidth, setStageWidth] = useState(0);
  const windowWidth = useViewport().width;

  useElementSize(stage, (element) => setStageWidth(element.getBoundingClientRect().width), empty);

  const box = useCallback(() => {
    const rect = stage.current?.getBoundingClientRect();
    return rect ? { left: rect.left, width: rect.width } : null;
  }, []);

  if (empty) {
    return (
      <div ref={stage} className="quick-stage empty">
        {pane}
      </div>
    );
  }
  const sideBySide = windowWidth > SIDE_BY_SIDE_ABOVE;
  const shown = clampPaneRatio(ratio, stageWidth);
  return (
    <div
      ref={stage}
      className={sideBySide ? 'quick-stage side-by-side' : 'quick-stage stacked'}
      data-scroll-panel={sideBySide ? undefined : ''}
      style={
        sideBySide
          ? {
              gridTemplateColumns: `minmax(320px, ${(shown * 100).toFixed(2)}%) ${SPLITTER_WIDTH}px minmax(360px, 1fr)`,
            }
          : undefined
      }
    >
      {list}
      {sideBySide && <Splitter ratio={ratio} shownRatio={shown} stage={box} onRatio={onRatio} />}
      {pane}
    </div>
  );
}
