import {
  memo,
  useCallback,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type MouseEvent,
} from 'react';
import { formatBytes, formatDate } from '../common/format';
import {
  duplicateFileDisplay,
  hiddenFileCount,
  reclaimableBytes,
  type DuplicateFile,
  type DuplicateGroup,
} from './duplicates';
import {
  ROW_HEIGHT,
  layoutGroups,
  placeRow,
  rowIndexOf,
  summaryLayoutFor,
  totalHeight,
  visibleRange,
  type GroupRow,
  type PlacedRow,
  type SummaryLayout,
} from './groupRows';
import type { DeleteTarget } from './useDuplicates';
import { fileNameOfPath } from '../common/paths';
import { readableText } from '../common/text';
import { useElementSize } from '../common/useElementSize';

// Room mounted beyond each edge of the viewport: six member rows.
const OVERSCAN_PX = 6 * ROW_HEIGHT.file;

export interface MemberActions {
  onOpen(path: string): void;
  onReveal(path: string): void;
  onDelete(target: DeleteTarget): void;
}

const noTextSelected = () => !window.getSelection()?.toString();
const stop = (event: MouseEvent) => event.stopPropagation();

function BinGlyph() {
  return (
    <svg viewBox="0 0 16 16" width="14" height="14" aria-hidden="true" focusable="false">
      <path
        d="M3 4.5h10M6.5 4.5V3h3v1.5M4.5 4.5l.6 8.5h5.8l.6-8.5M7 7v4M9 7v4"
        fill="none"
        stroke="currentColor"
        strokeWidth="1.3"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}

function GroupSummary({ group }: { group: DuplicateGroup }) {
  const hidden = hiddenFileCount(group);
  return (
    <div className="dup-row dup-summary">
      <span className="dup-badge dup-badge-group">DP</span>
      <div className="dup-text">
        <span className="dup-title">
          Group <span className="dup-count">{group.fileCount.toLocaleString()} matching files</span>
        </span>
        <span className="dup-sub">
          {hidden > 0
            ? `${hidden.toLocaleString()} files hidden for performance`
            : 'All files in this group are shown'}
        </span>
      </div>
      <div className="dup-chips">
        <span className="chip">{formatBytes(group.size)} each</span>
        <span className="chip">{formatBytes(group.totalBytes)} total</span>
        <span className="chip chip-accent">Reclaimable {formatBytes(reclaimableBytes(group))}</span>
      </div>
    </div>
  );
}

function MemberRow({
  group,
  file,
  actions,
}: {
  group: DuplicateGroup;
  file: DuplicateFile;
  actions: MemberActions;
}) {
  const shown = duplicateFileDisplay(file, fileNameOfPath);
  const path = file.path;
  const open = () => actions.onOpen(path);
  const reveal = () => actions.onReveal(path);
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget || !shown.hasPath) return;
    if (event.key === 'Enter') {
      event.preventDefault();
      open();
    } else if (event.key === ' ') {
      event.preventDefault();
      reveal();
    }
  };
  return (
    <div
      className="dup-row dup-file"
      role="button"
      tabIndex={0}
      title="Click to reveal in folder, double-click to open"
      onClick={() => shown.hasPath && noTextSelected() && reveal()}
      onDoubleClick={() => shown.hasPath && noTextSelected() && open()}
      onKeyDown={onKeyDown}
    >
      <span className="dup-badge">DU</span>
      <div className="dup-text">
        <span className="dup-title" title={readableText(shown.shownName)}>
          {readableText(shown.shownName)}
        </span>
        <span className="dup-sub" title={readableText(shown.shownPath)}>
          {readableText(shown.shownPath)}
        </span>
      </div>
      <div className="dup-chips">
        <span className="chip">{formatBytes(file.size)}</span>
        <span className="chip">{formatDate(file.modifiedUnix)}</span>
      </div>
      <div className="dup-actions" onClick={stop} onDoubleClick={stop}>
        <button type="button" className="button" disabled={!shown.hasPath} onClick={open}>
          Open
        </button>
        <button type="button" className="button" disabled={!shown.hasPath} onClick={reveal}>
          Folder
        </button>
        <button
          type="button"
          className="button dup-delete"
          title="Delete"
          aria-label="Delete duplicate"
          disabled={!shown.hasPath}
          onClick={() =>
            actions.onDelete({
              groupId: group.groupId,
              path,
              shownName: shown.shownName,
              shownPath: shown.shownPath,
              size: file.size,
            })
          }
        >
          <BinGlyph />
        </button>
      </div>
    </div>
  );
}

function Row({ row, actions }: { row: GroupRow; actions: MemberActions }) {
  switch (row.kind) {
    case 'summary':
      return <GroupSummary group={row.group} />;
    case 'file':
      return <MemberRow group={row.group} file={row.file} actions={actions} />;
    case 'empty':
      return (
        <div className="dup-row dup-file dup-empty">
          <span className="dup-badge">--</span>
          <div className="dup-text">
            <span className="dup-title">No files available in this group</span>
            <span className="dup-sub">Try running scan again.</span>
          </div>
        </div>
      );
    case 'divider':
      return <hr className="dup-divider" />;
  }
}

interface SlotProps {
  placed: PlacedRow;
  actions: MemberActions;
  onFocusRow(row: GroupRow): void;
  onBlurRow(): void;
}

/** One mounted row at its place; it renders again only when its row, place or actions change. */
const Slot = memo(function Slot({ placed, actions, onFocusRow, onBlurRow }: SlotProps) {
  const { row, top, height } = placed;
  return (
    <div
      role="listitem"
      className="dup-slot"
      style={{ top, height }}
      onFocus={() => onFocusRow(row)}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) onBlurRow();
      }}
    >
      <Row row={row} actions={actions} />
    </div>
  );
});

/**
 * The groups as a windowed list: only the rows near the viewport are mounted, each at its fixed
 * height, plus the row holding the focus so that keyboard focus survives scrolling.
 */
export function DuplicateList({
  groups,
  actions,
}: {
  groups: DuplicateGroup[];
  actions: MemberActions;
}) {
  const viewport = useRef<HTMLDivElement>(null);
  const [summary, setSummary] = useState<SummaryLayout>('wide');
  const layout = useMemo(() => layoutGroups(groups, summary), [groups, summary]);
  const [scrollTop, setScrollTop] = useState(0);
  // Unknown until measured, before the first paint: no rows are made for a guessed height.
  const [height, setHeight] = useState<number | null>(null);
  const [focused, setFocused] = useState<{ groupId: string; key: string } | null>(null);
  const focusRow = useCallback(
    (row: GroupRow) => setFocused({ groupId: row.group.groupId, key: row.key }),
    [],
  );
  const blurRow = useCallback(() => setFocused(null), []);

  useElementSize(viewport, (element) => {
    setHeight(element.clientHeight);
    setSummary(summaryLayoutFor(element.clientWidth));
  });

  const [first, end] =
    height === null ? [0, 0] : visibleRange(layout, scrollTop, height, OVERSCAN_PX);
  const indices: number[] = [];
  for (let index = first; index < end; index += 1) indices.push(index);
  if (focused) {
    const index = rowIndexOf(layout, focused.groupId, focused.key);
    if (index >= 0 && (index < first || index >= end)) indices.push(index);
  }

  return (
    <div
      ref={viewport}
      className="dup-list"
      data-scroll-panel=""
      role="list"
      aria-label="Duplicate groups"
      data-summary-layout={summary}
      onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
    >
      <div className="dup-list-space" style={{ height: totalHeight(layout) }}>
        {indices.map((index) => {
          const row = placeRow(layout, index);
          return (
            <Slot
              key={row.row.key}
              placed={row}
              actions={actions}
              onFocusRow={focusRow}
              onBlurRow={blurRow}
            />
          );
        })}
      </div>
    </div>
  );
}
