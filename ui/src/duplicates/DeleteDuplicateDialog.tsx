import { DeleteChoice, Dialog, DialogSubject } from '../common/Dialog';
import { formatBytes } from '../common/format';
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
        error={dialog.error}
        onRecycleBin={onRecycleBin}
        onCancel={onCancel}
        onConfirm={onConfirm}
      />
    </Dialog>
  );
}
