import type { DriveInfo, ThemeMode } from '../api';
import { ModeToggle } from '../themes/ModeToggle';
import { ExpandIcon, RefreshIcon } from '../common/icons';
import { driveOptionLabel, scopeText } from './indexing';

export interface FullHeaderProps {
  drives: DriveInfo[];
  chosenDrive: string;
  includeFolders: boolean;
  includeAllDrives: boolean;
  onChooseDrive(letter: string): void;
  onIncludeAllDrives(on: boolean): void;
  onIncludeFolders(on: boolean): void;
  onReindex(): void;
}

export function FullHeader(props: FullHeaderProps) {
  const ntfs = props.drives.filter((drive) => drive.isNtfs);
  return (
    <header className="app-header">
      <h1 className="app-title">KavoSearch</h1>
      <div className="header-controls">
        <label className="field-inline">
          <span className="field-label narrow-hidden">Drive</span>
          <select
            className="select"
            value={props.chosenDrive}
            disabled={props.includeAllDrives}
            onChange={(event) => props.onChooseDrive(event.target.value)}
          >
            {ntfs.map((drive) => (
              <option key={drive.letter} value={drive.letter}>
                {driveOptionLabel(drive)}
              </option>
            ))}
          </select>
        </label>
        <button
          type="button"
          role="switch"
          aria-checked={props.includeAllDrives}
          className="switch"
          title="Scan all NTFS drives before search. Uses more time and resources."
          onClick={() => props.onIncludeAllDrives(!props.includeAllDrives)}
        >
          <span className="switch-track" aria-hidden="true">
            <span className="switch-thumb" />
          </span>
          <span className="label-long">Scan all drives</span>
          <span className="label-short" aria-hidden="true">
            All drives
          </span>
        </button>
        <label className="checkbox" title="Include folders in index.">
          <input
            type="checkbox"
            checked={props.includeFolders}
            onChange={(event) => props.onIncludeFolders(event.target.checked)}
          />
          <span className="label-long">Include folders</span>
          <span className="label-short" aria-hidden="true">
            Folders
          </span>
        </label>
        <button
          type="button"
          className="button icon-when-narrow"
          title="Reindex"
          onClick={props.onReindex}
        >
          <RefreshIcon />
          <span className="narrow-hidden">Reindex</span>
        </button>
      </div>
    </header>
  );
}

export interface QuickHeaderProps {
  themeMode: ThemeMode;
  chosenDrive: string;
  includeAllDrives: boolean;
  fullWindowError: string | null;
  onToggleMode(): void;
  onFullWorkspace(): void;
}

export function QuickHeader(props: QuickHeaderProps) {
  const scope = scopeText(props.chosenDrive, props.includeAllDrives);
  return (
    <header className="app-header app-header-quick">
      <span className="quick-badge">Quick Window</span>
      <ModeToggle mode={props.themeMode} onToggle={props.onToggleMode} />
      <span className="scope-pill" title={`Current index scope: ${scope}`}>
        {scope}
      </span>
      <span className="header-spacer" />
      {props.fullWindowError && (
        <span className="inline-error" role="alert">
          {props.fullWindowError}
        </span>
      )}
      <button type="button" className="button" onClick={props.onFullWorkspace}>
        <ExpandIcon />
        <span>Full workspace</span>
      </button>
    </header>
  );
}
