import { useCallback, useEffect, useRef, useState, type DragEvent, type MouseEvent } from 'react';
import './actions.css';
import { invoke } from '../api';
import {
  copyOfMenuItem,
  copyText,
  openContainingFolder,
  openInConsole,
  openOrLaunch,
  reveal,
  startDragOut,
} from './actions';
import { errorText, type ActionReport } from '../common/errors';
import { ContextMenu } from './ContextMenu';
import { DeleteDialog, type DeleteState } from './DeleteDialog';
import { deletedRows, renamedRows } from './edits';
import type { MenuAction } from './menu';
import { resultDisplayName } from './names';
import { RenameDialog, type RenameState } from './RenameDialog';
import type { ResultItem } from '../common/types';

interface MenuState<T> {
  x: number;
  y: number;
  rowKey: string;
  row: T;
}

export interface RowActionsOptions<T extends ResultItem> {
  /** The file results of the last search reply. */
  fileResults: readonly T[];
  setFileResults(rows: T[]): void;
  rowKey(row: T): string;
  select(key: string): void;
  /** Hears of every successful open or launch, for the recent activity. */
  opened(row: ResultItem): void;
  report: ActionReport;
  /** The Search view is shown; the menu and the dialogs live only there. */
  active: boolean;
  quickWindow: boolean;
}

const textIsSelected = () => (window.getSelection()?.toString().trim() ?? '') !== '';

export function useRowActions<T extends ResultItem>(options: RowActionsOptions<T>) {
  const { fileResults, setFileResults, rowKey, select, opened, report, active, quickWindow } =
    options;
  const [menu, setMenu] = useState<MenuState<T> | null>(null);
  const [rename, setRename] = useState<RenameState | null>(null);
  const [remove, setRemove] = useState<DeleteState | null>(null);
  // The dialog a reply belongs to; a reply for a dialog closed meanwhile leaves the dialogs alone.
  const renaming = useRef<RenameState | null>(null);
  const deleting = useRef<DeleteState | null>(null);
  // The results a reply applies to are those of its arrival.
  const latestResults = useRef(fileResults);
  latestResults.current = fileResults;

  const closeMenu = useCallback(() => setMenu(null), []);

  useEffect(() => {
    if (active) return;
    setMenu(null);
    setRename(null);
    setRemove(null);
  }, [active]);

  // New file results close the menu.
  useEffect(() => setMenu(null), [fileResults]);

  const openMenu = (event: MouseEvent, row: T) => {
    event.preventDefault();
    if (textIsSelected()) return;
    event.stopPropagation();
    const key = rowKey(row);
    if (quickWindow) select(key);
    setMenu({ x: event.clientX, y: event.clientY, rowKey: key, row });
  };

  const open = (row: ResultItem) => openOrLaunch(row, report, opened);

  const pick = (row: T, key: string, action: MenuAction) => {
    switch (action) {
      case 'open':
        return void open(row);
      case 'open-containing-folder':
        return void openContainingFolder(row, fileResults, report, opened);
      case 'console':
        return void openInConsole(row, report);
      case 'rename': {
        const name = resultDisplayName(row);
        return setRename({
          rowKey: key,
          path: row.path,
          currentName: name,
          nextName: name,
          isFolder: row.isDirectory,
          busy: false,
          error: null,
        });
      }
      case 'delete':
        return setRemove({
          rowKey: key,
          path: row.path,
          name: resultDisplayName(row),
          isFolder: row.isDirectory,
          recycleBin: false,
          busy: false,
          error: null,
        });
      default: {
        const copy = copyOfMenuItem(row, action);
        if (copy) void copyText(copy.text, copy.what, report);
      }
    }
  };

  const confirmRename = async () => {
    const dialog = rename;
    if (!dialog || renaming.current) return;
    const newName = dialog.nextName.trim();
    if (!newName) {
      const message = 'Rename failed: name cannot be empty.';
      report.fail(message);
      setRename({ ...dialog, error: message });
      return;
    }
    const busy = { ...dialog, busy: true };
    renaming.current = busy;
    setRename(busy);
    try {
      const newPath = (await invoke('rename_path', { path: dialog.path, newName })) as string;
      const rows = latestResults.current;
      const at = rows.findIndex((row) => row.path === dialog.path);
      const next = renamedRows(rows, dialog.path, newName, newPath, dialog.isFolder);
      setFileResults(next);
      if (at >= 0) select(rowKey(next[at]));
      setRename((current) => (current && current.rowKey === dialog.rowKey ? null : current));
      report.succeed();
    } catch (error) {
      const message = `Failed to rename item: ${errorText(error)}`;
      report.fail(message);
      setRename((current) =>
        current && current.rowKey === dialog.rowKey
          ? { ...current, busy: false, error: message }
          : current,
      );
    } finally {
      renaming.current = null;
    }
  };

  const confirmDelete = async () => {
    const dialog = remove;
    if (!dialog || deleting.current) return;
    const busy = { ...dialog, busy: true };
    deleting.current = busy;
    setRemove(busy);
    try {
      const deleted = await invoke('delete_path', {
        path: dialog.path,
        recycleBin: dialog.recycleBin,
      });
      if (deleted === true) {
        setFileResults(deletedRows(latestResults.current, dialog.path));
        setRemove((current) => (current && current.rowKey === dialog.rowKey ? null : current));
        report.succeed();
      } else {
        setRemove((current) =>
          current && current.rowKey === dialog.rowKey ? { ...current, busy: false } : current,
        );
      }
    } catch (error) {
      const message = `Failed to delete item: ${errorText(error)}`;
      report.fail(message);
      setRemove((current) =>
        current && current.rowKey === dialog.rowKey
          ? { ...current, busy: false, error: message }
          : current,
      );
    } finally {
      deleting.current = null;
    }
  };

  // Closing a dialog unfinished, unless busy; the failure of its last attempt, which the view's
  // action line also shows, goes with it.
  const close = <D extends { busy: boolean; error: string | null }>(
    dialog: D | null,
    setDialog: (dialog: D | null) => void,
  ) => {
    if (!dialog || dialog.busy) return;
    setDialog(null);
    if (dialog.error !== null) report.succeed();
  };

  return {
    /** The menu and dialogs, shown only while the Search view is. */
    menu: active ? menu : null,
    rename: active ? rename : null,
    remove: active ? remove : null,
    pick,
    editRename: (nextName: string) =>
      setRename((current) => current && { ...current, nextName, error: null }),
    confirmRename: () => void confirmRename(),
    closeRename: () => close(rename, setRename),
    chooseRecycleBin: (recycleBin: boolean) =>
      setRemove((current) => current && { ...current, recycleBin }),
    confirmDelete: () => void confirmDelete(),
    closeDelete: () => close(remove, setRemove),
    openMenu,
    closeMenu,
    open,
    reveal: (row: ResultItem) => void reveal(row, report),
    dragStart: (row: ResultItem, event: DragEvent) => {
      setMenu(null);
      startDragOut(row, event, report);
    },
  };
}

export type RowActions<T extends ResultItem> = ReturnType<typeof useRowActions<T>>;

/** The row menu and the rename and delete dialogs over the page. */
export function RowActionLayer<T extends ResultItem>({ actions }: { actions: RowActions<T> }) {
  const { menu, rename, remove } = actions;
  return (
    <>
      {menu && (
        <ContextMenu
          row={menu.row}
          x={menu.x}
          y={menu.y}
          onClose={actions.closeMenu}
          onPick={(action) => actions.pick(menu.row, menu.rowKey, action)}
        />
      )}
      {rename && (
        <RenameDialog
          state={rename}
          onNameChange={actions.editRename}
          onConfirm={actions.confirmRename}
          onClose={actions.closeRename}
        />
      )}
      {remove && (
        <DeleteDialog
          state={remove}
          onRecycleBinChange={actions.chooseRecycleBin}
          onConfirm={actions.confirmDelete}
          onClose={actions.closeDelete}
        />
      )}
    </>
  );
}
