// The Search view's row actions and previews, composed from their features for the root: what
// rows do, the state behind Quick Look and the quick window's preview pane, and the components
// that draw them over the page.
import { useMemo, useRef, type DragEvent, type MouseEvent } from 'react';
import { RowActionLayer, useRowActions } from './actions/useRowActions';
import { paneEmptyMessage } from './previews/details';
import { PreviewPane } from './previews/PreviewPane';
import { QuickLook } from './previews/QuickLook';
import { RowThumbnail } from './previews/RowThumbnail';
import { useQuickLook } from './previews/useQuickLook';
import { useSelectedPreview } from './previews/useSelectedPreview';
import type { ActionReport } from './common/errors';
import { resultIconKind } from './common/extensions';
import { Glyph } from './common/Glyph';
import type { ResultItem } from './common/types';
import type { RowHandlers } from './results/ResultRow';
import { resultRowKey } from './results/rows';
import type { SearchState } from './search/useSearchState';

export interface ResultToolsOptions {
  /** Where the actions write the action error and the info line (`useActionMessages`). */
  report: ActionReport;
  /** The Search view is shown. */
  active: boolean;
  quickWindow: boolean;
  previewsOn: boolean;
  /** Hears of every successful open or launch, for the recent activity. */
  opened(row: ResultItem): void;
  queryBox(): HTMLElement | null;
  /** Brings the list row of a key into view, mounting it; answers its element. */
  scrollToRow(key: string): HTMLElement | null | undefined;
}

export function useResultTools(search: SearchState, options: ResultToolsOptions) {
  const { shownKeys, selectedKey, selectedRow, setSelectedKey } = search;
  const { active, quickWindow, previewsOn } = options;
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
    fileResults: search.fileResults,
  });
  const actions = useRowActions<ResultItem>({
    fileResults: search.fileResults,
    setFileResults: (rows) => search.setFileResults(() => rows),
    rowKey: resultRowKey,
    select: setSelectedKey,
    opened: options.opened,
    report: options.report,
    active,
    quickWindow,
  });

  const { closeMenu } = actions;
  const { show } = quickLook;
  const openQuickLook = (row: ResultItem, element: HTMLElement) => {
    if (shownKeys.length === 0) return;
    closeMenu();
    setSelectedKey(resultRowKey(row));
    show(element);
  };

  // The rows are memoized on their props: the handlers stay the same object while what rows
  // draw with them stays the same, and their events reach the latest actions.
  const latest = useRef({ actions, openQuickLook });
  latest.current = { actions, openQuickLook };
  const { epoch } = preview;
  const handlers: RowHandlers = useMemo(
    () => ({
      onSelect: setSelectedKey,
      onOpen: (row) => void latest.current.actions.open(row),
      onReveal: (row) => latest.current.actions.reveal(row),
      onQuickLook: (row, element) => latest.current.openQuickLook(row, element),
      onContextMenu: (event: MouseEvent<HTMLElement>, row) =>
        latest.current.actions.openMenu(event, row),
      onDragStart: (event: DragEvent<HTMLElement>, row) =>
        latest.current.actions.dragStart(row, event),
      thumbnail: (row) =>
        previewsOn ? <RowThumbnail row={row} rowKey={resultRowKey(row)} epoch={epoch} /> : null,
    }),
    [setSelectedKey, previewsOn, epoch],
  );

  return {
    handlers,
    quickLookOpen: quickLook.open,
    closeQuickLook: quickLook.close,
    actions,
    preview,
  };
}

export type ResultTools = ReturnType<typeof useResultTools>;

/** An application row's icon when known. */
const iconOf = (search: SearchState, row: ResultItem) =>
  row.iconDataUrl ?? (row.appId ? search.appIcons.get(row.appId) : undefined);

interface ToolsProps {
  search: SearchState;
  tools: ResultTools;
}

/** The quick window's column beside the list, for the selected row. */
export function SelectedPreviewPane({
  search,
  tools,
  previewsOn,
  appSearch,
}: ToolsProps & { previewsOn: boolean; appSearch: boolean }) {
  const row = search.selectedRow;
  return (
    <PreviewPane
      row={row}
      preview={tools.preview}
      previewsOn={previewsOn}
      icon={row ? iconOf(search, row) : null}
      glyph={row ? <Glyph kind={resultIconKind(row)} /> : null}
      empty={paneEmptyMessage({
        searchError: Boolean(search.searchError),
        listEmpty: search.shownRows.length === 0,
        awaitingAnswer: search.awaitingAnswer,
        hasQueryOrFilter: search.hasQueryOrFilter,
        appSearch,
      })}
      onOpen={tools.handlers.onOpen}
      onReveal={tools.handlers.onReveal}
    />
  );
}

/** The layers over the page: the row menu, the rename and delete dialogs, and Quick Look. */
export function ResultLayers({
  search,
  tools,
  actionError,
  scrollToRow,
}: ToolsProps & { actionError: string | null; scrollToRow(key: string): unknown }) {
  const { selectedRow: row, selectedKey } = search;
  return (
    <>
      <RowActionLayer actions={tools.actions} />
      {tools.quickLookOpen && row && selectedKey !== null && (
        <QuickLook
          row={row}
          rowKey={selectedKey}
          keys={search.shownKeys}
          preview={tools.preview}
          icon={iconOf(search, row)}
          glyph={<Glyph kind={resultIconKind(row)} />}
          actionError={actionError}
          onSelect={search.setSelectedKey}
          scrollToRow={scrollToRow}
          onClose={tools.closeQuickLook}
          onOpen={tools.handlers.onOpen}
          onReveal={tools.handlers.onReveal}
        />
      )}
    </>
  );
}
