import { useLayoutEffect, useMemo, useRef } from 'react';
import type { IndexStatus } from '../api';
import { indexErrorText } from '../common/indexStatus';
import './duplicates.css';
import { DeleteDuplicateDialog } from './DeleteDuplicateDialog';
import { DuplicateList, type MemberActions } from './DuplicateList';
import { duplicateTotals, progressPercent } from './duplicates';
import { NumberField } from '../common/NumberField';
import { formatBytes } from '../common/format';
import { megabytesToBytes } from '../common/conversions';
import type { Duplicates } from './useDuplicates';

export interface DuplicatesViewProps {
  duplicates: Duplicates;
  /** The index status and drive error, whose error lines the view repeats above its controls. */
  indexStatus: IndexStatus;
  driveError: string | null;
  /** Why the last open or reveal of this view failed. */
  actionError: string | null;
  onOpen(path: string): void;
  onReveal(path: string): void;
}

function ProgressBox({ duplicates }: { duplicates: Duplicates }) {
  const { status, scanning } = duplicates;
  const active = scanning || status.running;
  if (!active && !status.cancelRequested && !(status.totalFiles > 0)) return null;
  const percent = progressPercent(status, active);
  const title = status.cancelRequested
    ? 'Cancelling duplicate scan...'
    : active
      ? 'Scanning duplicate files...'
      : 'Last duplicate scan';
  const scanned = status.scannedFiles.toLocaleString();
  return (
    <div
      className={`dup-progress${status.cancelRequested ? ' dup-progress-cancelling' : ''}`}
      role="status"
      aria-live="polite"
    >
      <div className="dup-progress-head">
        <span className="dup-progress-title">{title}</span>
        <span className="dup-progress-percent">{percent.toFixed(1)}%</span>
      </div>
      <div
        className="progress-track"
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.floor(percent)}
      >
        <div className="progress-fill" style={{ width: `${percent}%` }} />
      </div>
      <div className="dup-progress-figures">
        <span>
          {status.totalFiles > 0
            ? `${scanned} / ${status.totalFiles.toLocaleString()} files scanned`
            : `${scanned} files scanned`}
        </span>
        <span>{status.groupsFound.toLocaleString()} groups found</span>
      </div>
    </div>
  );
}

export function DuplicatesView({
  duplicates,
  indexStatus,
  driveError,
  actionError,
  onOpen,
  onReveal,
}: DuplicatesViewProps) {
  const { groups, status, scanning, settling, error, notice } = duplicates;
  const indexReady = indexStatus.ready;
  const indexError = indexErrorText(indexStatus);
  const active = scanning || status.running;
  const totals = duplicateTotals(groups);
  // The list's rows keep one set of actions, which calls the latest handlers.
  const latest = useRef({ onOpen, onReveal });
  useLayoutEffect(() => {
    latest.current = { onOpen, onReveal };
  });
  const { openDelete } = duplicates;
  const actions = useMemo<MemberActions>(
    () => ({
      onOpen: (path) => latest.current.onOpen(path),
      onReveal: (path) => latest.current.onReveal(path),
      onDelete: openDelete,
    }),
    [openDelete],
  );

  return (
    <div className="duplicates-view" data-scroll-panel="">
      {indexError && <p className="dup-line dup-line-error">{indexError}</p>}
      {driveError && <p className="dup-line dup-line-error">{driveError}</p>}
      <div className="dup-controls">
        <label className="dup-min-size">
          <span className="field-label">Min file size (MB)</span>
          <NumberField
            value={duplicates.minSizeText}
            onChange={duplicates.setMinSizeText}
            min={0}
            step={1}
            placeholder="50"
            ariaLabel="Minimum duplicate file size in megabytes"
          />
        </label>
        <button
          type="button"
          className="button button-accent"
          disabled={!indexReady || active || settling}
          onClick={() => duplicates.start(megabytesToBytes(duplicates.minSizeText))}
        >
          {active ? 'Scanning...' : 'Find duplicates'}
        </button>
        {active && (
          <button
            type="button"
            className="button dup-cancel"
            disabled={status.cancelRequested}
            onClick={duplicates.cancel}
          >
            {status.cancelRequested ? 'Cancelling...' : 'Cancel scan'}
          </button>
        )}
        {groups.length > 0 && !active && (
          <button type="button" className="button" onClick={duplicates.clear}>
            Clear results
          </button>
        )}
      </div>
      <ProgressBox duplicates={duplicates} />
      {scanning && <p className="dup-hint">Scanning for duplicates...</p>}
      {notice && (
        <p className="dup-line dup-line-info" role="status">
          {notice}
        </p>
      )}
      {error && <p className="dup-line dup-line-error">{error}</p>}
      {actionError && (
        <p className="dup-line dup-line-error" role="alert">
          {actionError}
        </p>
      )}
      {!scanning && !error && groups.length === 0 && (
        <p className="dup-hint">Run a duplicate scan to group files with identical content.</p>
      )}
      <p className="dup-totals">
        <span>{totals.groups.toLocaleString()} groups</span>
        <span>{totals.files.toLocaleString()} files</span>
        <span>Reclaimable {formatBytes(totals.reclaimable)}</span>
      </p>
      {groups.length > 0 && <DuplicateList groups={groups} actions={actions} />}
      {duplicates.deleteDialog && (
        <DeleteDuplicateDialog
          dialog={duplicates.deleteDialog}
          onRecycleBin={duplicates.setRecycleBin}
          onCancel={duplicates.closeDelete}
          onConfirm={duplicates.confirmDelete}
        />
      )}
    </div>
  );
}
