import { DeleteChoice } from '../actions/DeleteDialog';
import { Dialog, DialogSubject } from '../actions/Dialog';
import { formatBytes } from '../results/format';
import type { DeleteDuplicateDialogState } from './useDuplicates';

export interface DeleteDuplicateDialogProps {
  dialog: DeleteDuplicateDialogState;
  onRecycleBin(recycleBin: boolean): void;
  onCancel(): void;
  onConfirm(): void;
}

export function DeleteDuplicateDialog({
  dialog,
  onRecycleBin,
  onCancel,
  onConfirm,
}: DeleteDuplicateDialogProps) {
  return (
    <Dialog title="Delete duplicate?" busy={dialog.busy} onClose={onCancel}>
      <DialogSubject
        name={dialog.shownName}
        path={dialog.shownPath}
        size={formatBytes(dialog.size)}
      />
      <DeleteChoice
        recycleBin={dialog.recycleBin}
        busy={dialog.busy}
        onRecycleBin={onRecycleBin}
        onCancel={onCancel}
        onConfirm={onConfirm}
      />
    </Dialog>
  );
}
