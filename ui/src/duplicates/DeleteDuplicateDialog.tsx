import { formatBytes } from '../results/format';
import type { DeleteDuplicateDialogState } from './useDuplicates';

export interface DeleteDuplicateDialogProps {
  dialog: DeleteDuplicateDialogState;
  onRecycleBin(recycleBin: boolean): void;
  onCancel(): void;
  onConfirm(): void;
}

export function DeleteDuplicateDialog({ dialog, onRecycleBin, onCancel, onConfirm }: DeleteDuplicateDialogProps) {
  const label = dialog.recycleBin
    ? dialog.busy
      ? 'Moving...'
      : 'Recycle'
    : dialog.busy
      ? 'Deleting...'
      : 'Delete';
  return (
    <div className="dialog-backdrop" onClick={onCancel}>
      <div
        className="dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="delete-duplicate-title"
        onClick={(event) => event.stopPropagation()}
      >
        <h2 id="delete-duplicate-title" className="dialog-title">
          Delete duplicate?
        </h2>
        <p className="dialog-name">{dialog.shownName}</p>
        <p className="dialog-path">{dialog.shownPath}</p>
        <p className="dialog-size">{formatBytes(dialog.size)}</p>
        <label className="checkbox">
          <input
            type="checkbox"
            checked={dialog.recycleBin}
            disabled={dialog.busy}
            onChange={(event) => onRecycleBin(event.target.checked)}
          />
          Move to Recycle Bin
        </label>
        <div className="dialog-buttons">
          <button type="button" className="button" disabled={dialog.busy} onClick={onCancel}>
            Cancel
          </button>
          <button type="button" className="button danger" disabled={dialog.busy} onClick={onConfirm}>
            {label}
          </button>
        </div>
      </div>
    </div>
  );
}
