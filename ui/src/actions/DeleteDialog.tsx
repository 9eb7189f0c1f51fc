import { DeleteChoice, Dialog, DialogSubject } from '../common/Dialog';

export interface DeleteState {
  rowKey: string;
  path: string;
  name: string;
  isFolder: boolean;
  recycleBin: boolean;
  busy: boolean;
  /** Why the last delete failed; the dialog stays open for another try. */
  error: string | null;
}

interface Props {
  state: DeleteState;
  onRecycleBinChange(recycleBin: boolean): void;
  onConfirm(): void;
  onClose(): void;
}

export function DeleteDialog({ state, onRecycleBinChange, onConfirm, onClose }: Props) {
  return (
    <Dialog
      title={state.isFolder ? 'Delete folder?' : 'Delete file?'}
      busy={state.busy}
      onClose={onClose}
    >
      <DialogSubject name={state.name} path={state.path} />
      <DeleteChoice
        key={state.rowKey}
        recycleBin={state.recycleBin}
        busy={state.busy}
        error={state.error}
        onRecycleBin={onRecycleBinChange}
        onCancel={onClose}
        onConfirm={onConfirm}
      />
    </Dialog>
  );
}
