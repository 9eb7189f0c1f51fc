// The row actions and the messages they leave in the Search view.
import { invoke } from '../api';
import { attempt, errorText, type ActionReport } from '../common/errors';
import { copyToClipboard } from '../common/clipboard';
import { locationLabelOf, type MenuAction } from './menu';
import { nameWithoutExtension, parentFolderOfPath, resultDisplayName } from './names';
import { type ResultItem, isAppRow } from '../common/types';

export const NO_APP_LOCATION = 'This app does not expose a file location.';

/** Opens a file or folder, or launches an application; `opened` hears of each success. */
export async function openOrLaunch(
  row: ResultItem,
  report: ActionReport,
  opened: (row: ResultItem) => void,
) {
  const done = isAppRow(row)
    ? await attempt(report, 'Failed to launch app', () =>
        invoke('launch_installed_app', {
          launchTarget: row.launchTarget ?? '',
          revealPath: row.revealPath ?? null,
          isFileSystem: Boolean(row.isFileSystemApp),
        }),
      )
    : await attempt(report, 'Failed to open item', () => invoke('open_file', { path: row.path }));
  if (done) opened(row);
}

export function reveal(row: ResultItem, report: ActionReport) {
  if (isAppRow(row)) {
    return attempt(report, 'Failed to reveal app location', () =>
      invoke('reveal_installed_app', { revealPath: row.revealPath ?? null }),
    );
  }
  return attempt(report, 'Failed to reveal item in folder', () =>
    invoke('reveal_in_folder', { path: row.path }),
  );
}

/** `rows` are the file results, among which an opened folder is looked up for the history. */
export async function openContainingFolder(
  row: ResultItem,
  rows: readonly ResultItem[],
  report: ActionReport,
  opened: (row: ResultItem) => void,
) {
  if (isAppRow(row)) {
    if (!row.revealPath) {
      report.inform(NO_APP_LOCATION);
      return;
    }
    const revealPath = row.revealPath;
    await attempt(report, 'Failed to reveal item in folder', () =>
      invoke('reveal_in_folder', { path: revealPath }),
    );
    return;
  }
  const folder = parentFolderOfPath(row.path);
  if (!folder) {
    await attempt(report, 'Failed to reveal item in folder', () =>
      invoke('reveal_in_folder', { path: row.path }),
    );
    return;
  }
  if (await attempt(report, 'Failed to open item', () => invoke('open_file', { path: folder }))) {
    const folderRow = rows.find(
      (candidate) => candidate.resultKind === 'file' && candidate.path === folder,
    );
    if (folderRow) opened(folderRow);
  }
}

export async function openInConsole(row: ResultItem, report: ActionReport) {
  if (isAppRow(row) && !row.revealPath) {
    report.inform(NO_APP_LOCATION);
    return;
  }
  const path = row.revealPath || row.path;
  await attempt(report, 'Failed to open path in console', () =>
    invoke('open_path_in_console', { path }),
  );
}

export async function copyText(text: string, what: string, report: ActionReport) {
  try {
    await copyToClipboard(text);
  } catch (error) {
    report.fail(`Failed to copy ${what}: ${errorText(error)}`);
    return;
  }
  report.succeed();
  report.inform(`${what} copied.`);
}

/** What a copy item of the menu copies, and how its messages name it. */
export function copyOfMenuItem(
  row: ResultItem,
  action: MenuAction,
): { text: string; what: string } | null {
  switch (action) {
    case 'copy-location':
      return { text: row.locationText || row.path, what: locationLabelOf(row).toLowerCase() };
    case 'copy-folder-name':
      return { text: resultDisplayName(row), what: 'folder name' };
    case 'copy-filename':
      return { text: nameWithoutExtension(resultDisplayName(row)), what: 'filename' };
    case 'copy-full-filename':
      return { text: resultDisplayName(row), what: 'full filename' };
    default:
      return null;
  }
}

/** Only plain files leave the window; the web view's own drag never starts. */
export function startDragOut(
  row: ResultItem,
  event: { preventDefault(): void; stopPropagation(): void },
  report: ActionReport,
) {
  event.preventDefault();
  event.stopPropagation();
  if (isAppRow(row) || row.isDirectory) return;
  void attempt(report, 'Failed to drag file', () =>
    invoke('start_native_file_drag', { path: row.path }),
  );
}
