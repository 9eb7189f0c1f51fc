// Records the command layer answers and takes, as the page reads and sends them.

export interface IndexStatus {
  indexing: boolean;
  ready: boolean;
  indexedCount: number;
  lastError: string | null;
}

export interface DriveInfo {
  letter: string;
  path: string;
  filesystem: string;
  driveType: string;
  isNtfs: boolean;
  canOpenVolume: boolean;
}

export interface SearchResult {
  name: string;
  path: string;
  extension: string;
  size: number;
  createdUnix: number;
  modifiedUnix: number;
  isDirectory: boolean;
}

export interface DuplicateFile {
  name: string;
  path: string;
  size: number;
  createdUnix: number;
  modifiedUnix: number;
}

export interface DuplicateGroup {
  groupId: string;
  size: number;
  totalBytes: number;
  fileCount: number;
  files: DuplicateFile[];
}

export interface DuplicateScanStatus {
  running: boolean;
  cancelRequested: boolean;
  scannedFiles: number;
  totalFiles: number;
  groupsFound: number;
  /** Null when the engine's figure is not finite. */
  progressPercent: number | null;
}

export interface InstalledApp {
  id: string;
  name: string;
  launchTarget: string;
  isFileSystem: boolean;
  revealPath: string | null;
  displayPath: string;
  size: number;
  createdUnix: number;
  modifiedUnix: number;
}

export interface DesktopSettings {
  backgroundModeEnabled: boolean;
  shortcutEnabled: boolean;
  shortcut: string;
  rememberWindowBounds: boolean;
}

export type WindowMode = 'full' | 'quick';

export type ThemeMode = 'dark' | 'light';
