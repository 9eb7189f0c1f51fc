// The fields of a result row that the row actions and previews read.
export interface ActionRow {
  resultKind: 'file' | 'app';
  name: string;
  path: string;
  extension: string;
  size: number;
  createdUnix: number;
  modifiedUnix: number;
  isDirectory: boolean;
  appId?: string;
  launchTarget?: string;
  revealPath?: string | null;
  isFileSystemApp?: boolean;
  iconDataUrl?: string | null;
  locationText?: string;
  locationLabel?: string;
}

export const isAppRow = (row: ActionRow) => row.resultKind === 'app';

/** Files and folders always; applications only with a file location. */
export const canReveal = (row: ActionRow) => !isAppRow(row) || Boolean(row.revealPath);
