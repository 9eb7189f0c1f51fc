// The row actions and previews of the Search view, gathered for the root component: what rows
// do, the quick window's preview pane and the layers over the page.
import { useCallback, type DragEvent, type MouseEvent, type ReactNode } from 'react';
import type { ResultItem } from '../results/types';
import type { ActionReport } from '../actions/actions';
import { useRowActions } from '../actions/useRowActions';
import { paneEmptyMessage } from './details';
import { PreviewPane } from './PreviewPane';
import { QuickLook } from './QuickLook';
import { RowThumbnail } from './RowThumbnail';
import { useQuickLook } from './useQuickLook';
import { useSelectedPreview } from './useSelectedPreview';

export interface ResultToolsOptions<T extends ResultItem> {
  /** Where the actions write the action error and the info line (`useActionMessages`). */
  report: ActionReport;
  fileResults: readonly T[];
  setFileResults(update: (rows: T[]) => T[]): void;
  shownRows: readonly T[];
  shownKeys: readonly string[];
  selectedKey: string | null;
  selectedRow: T | null;
  setSelectedKey(key: string): void;
  rowKey(row: T): string;
  /** The Search view is shown. */
  active: boolean;
  quickWindow: boolean;
  previewsOn: boolean;
  /** Hears of every successful open or launch, for the recent activity. */
  opened(row: ResultItem): void;
  /** An application row's icon when known. */
  iconOf(row: T): string | null | undefined;
  glyphOf(row: T): ReactNode;
  queryBox(): HTMLElement | null;
  /** Brings the list row of a key into view, mounting it; answers its element. */
  scrollToRow(key: string): HTMLElement | null | undefined;
  /** For the pane's message without a selected row. */
  searchError: boolean;
  awaitingAnswer: boolean;
  hasQueryOrFilter: boolean;
  appSearch: boolean;
}

export function useResultTools<T extends ResultItem>(options: ResultToolsOptions<T>) {
  const {
    fileResults,
    shownKeys,
    selectedKey,
    selectedRow,
    setSelectedKey,
    active,
    quickWindow,
    previewsOn,
  } = options;
  const quickLook = useQuickLook({
    available: active && selectedRow !== null,
    queryBox: options.queryBox,
    revealRow: options.scrollToRow,
  });
  const preview = useSelectedPreview({
    row: selectedRow,
    rowKey: selectedKey,
    previewsOn,
    quickLookOpen: quickLook.open,
    fileResults,
  });
  const actions = useRowActions<T>({
    fileResults,
    setFileResults: (rows) => options.setFileResults(() => rows),
    rowKey: options.rowKey,
    select: setSelectedKey,
    opened: options.opened,
    report: options.report,
    active,
    quickWindow,
  });

  const { closeMenu } = actions;
  const { show } = quickLook;
  const { rowKey } = options;
  const openQuickLook = useCallback(
    (row: T, element: HTMLElement) => {
      if (shownKeys.length === 0) return;
      closeMenu();
      setSelectedKey(rowKey(row));
      show(element);
    },
    [shownKeys.length, closeMenu, setSelectedKey, rowKey, show],
  );

  const handlers = {
    onOpen: (row: T) => void actions.open(row),
    onReveal: (row: T) => actions.reveal(row),
    onQuickLook: openQuickLook,
    onContextMenu: (event: MouseEvent<HTMLElement>, row: T) => actions.openMenu(event, row),
    onDragStart: (event: DragEvent<HTMLElement>, row: T) => actions.dragStart(row, event),
    thumbnail: (row: T) =>
      previewsOn ? (
        <RowThumbnail row={row} rowKey={options.rowKey(row)} epoch={preview.epoch} />
      ) : null,
  };

  const previewPane = quickWindow ? (
    <PreviewPane
      row={selectedRow}
      preview={preview}
      previewsOn={previewsOn}
      icon={selectedRow ? options.iconOf(selectedRow) : null}
      glyph={selectedRow ? options.glyphOf(selectedRow) : null}
      empty={paneEmptyMessage({
        searchError: options.searchError,
        listEmpty: options.shownRows.length === 0,
        awaitingAnswer: options.awaitingAnswer,
        hasQueryOrFilter: options.hasQueryOrFilter,
        appSearch: options.appSearch,
      })}
      onOpen={handlers.onOpen as (row: ResultItem) => void}
      onReveal={handlers.onReveal as (row: ResultItem) => void}
    />
  ) : null;

  const overlay = (
    <>
      {actions.layer}
      {quickLook.open && selectedRow && selectedKey !== null && (
        <QuickLook
          row={selectedRow}
          rowKey={selectedKey}
          keys={shownKeys}
          preview={preview}
          icon={options.iconOf(selectedRow)}
          glyph={options.glyphOf(selectedRow)}
          onSelect={setSelectedKey}
          scrollToRow={options.scrollToRow}
          onClose={quickLook.close}
          onOpen={(row) => void actions.open(row)}
          onReveal={(row) => actions.reveal(row)}
        />
      )}
    </>
  );

  return {
    quickLookOpen: quickLook.open,
    handlers,
    previewPane,
    overlay,
  };
}
