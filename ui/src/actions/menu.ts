import { type ResultItem, canReveal, isAppRow } from '../common/types';

const EDGE = 12;
const BOX_WIDTH = 272;
const BOX_HEIGHT = 332;
const MAX_WIDTH = 260;

export interface MenuPlacement {
  left: number;
  top: number;
  maxWidth: number;
}

/** Keeps a 272 by 332 box inside the window and 12 px off its top and left edges. */
export function menuPlacement(x: number, y: number, width: number, height: number): MenuPlacement {
  return {
    left: Math.max(EDGE, Math.min(x, width - BOX_WIDTH)),
    top: Math.max(EDGE, Math.min(y, height - BOX_HEIGHT)),
    maxWidth: Math.max(0, Math.min(MAX_WIDTH, width - 2 * EDGE)),
  };
}

export type MenuAction =
  | 'open'
  | 'open-containing-folder'
  | 'console'
  | 'rename'
  | 'copy-location'
  | 'copy-folder-name'
  | 'copy-filename'
  | 'copy-full-filename'
  | 'delete';

export interface MenuItem {
  action: MenuAction;
  label: string;
  /** A divider stands before the item. */
  dividerBefore?: boolean;
  danger?: boolean;
}

export function locationLabelOf(row: ResultItem): string {
  return row.locationLabel || 'Path';
}

export function menuItems(row: ResultItem): MenuItem[] {
  const app = isAppRow(row);
  const items: MenuItem[] = [
    { action: 'open', label: app ? 'Open app' : row.isDirectory ? 'Open folder' : 'Open file' },
  ];
  if (app ? canReveal(row) : !row.isDirectory) {
    items.push({
      action: 'open-containing-folder',
      label: app ? 'Open app location' : 'Open containing folder',
    });
  }
  if (!app) {
    items.push(
      { action: 'console', label: 'Open path in console' },
      { action: 'rename', label: 'Rename' },
    );
  }
  items.push({
    action: 'copy-location',
    label: `Copy ${locationLabelOf(row).toLowerCase()}`,
    dividerBefore: !app,
  });
  if (!app && row.isDirectory)
    items.push({ action: 'copy-folder-name', label: 'Copy folder name' });
  if (!app && !row.isDirectory) {
    items.push(
      { action: 'copy-filename', label: 'Copy filename' },
      { action: 'copy-full-filename', label: 'Copy filename + extension' },
    );
  }
  if (!app) items.push({ action: 'delete', label: 'Delete', dividerBefore: true, danger: true });
  return items;
}
