import type { DriveInfo } from '../api';

/** The drive the page indexes: C when it can be opened, else the best of the list. */
export function chooseDrive(drives: readonly DriveInfo[]): DriveInfo | undefined {
  return (
    drives.find((d) => d.letter === 'C' && d.isNtfs && d.canOpenVolume) ??
    drives.find((d) => d.isNtfs && d.canOpenVolume) ??
    drives.find((d) => d.isNtfs) ??
    drives[0]
  );
}

/** What one indexing run covers: "C:0", "D:1", "ALL:1"; empty without a drive on one drive. */
export function scopeKey(
  drive: string,
  includeFolders: boolean,
  includeAllDrives: boolean,
): string {
  const folders = includeFolders ? '1' : '0';
  if (includeAllDrives) return `ALL:${folders}`;
  return drive ? `${drive}:${folders}` : '';
}

export function driveOptionLabel(drive: DriveInfo): string {
  return `${drive.letter}: (${drive.filesystem || 'Unknown'})`;
}

export function scopeText(drive: string, includeAllDrives: boolean): string {
  return includeAllDrives ? 'Index: all drives' : `Index: ${drive}:`;
}

export const NO_DRIVES = 'No available drives were found.';
