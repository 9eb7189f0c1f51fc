import { useEffect, useRef } from 'react';
import { Dialog, DialogSubject } from './Dialog';

export interface DeleteState {
  rowKey: string;
  path: string;
  name: string;
  isFolder: boolean;
  recycleBin: boolean;
  busy: boolean;
}

interface Props {
  state: DeleteState;
  onRecycleBinChange(recycleBin: boolean): void;
  onConfirm(): void;
  onClose(): void;
}

export function DeleteDialog({ state, onRecycleBinChange, onConfirm, onClose }: Props) {
  const cancel = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    const frame = requestAnimationFrame(() => cancel.current?.focus());
    return () => cancelAnimationFrame(frame);
  }, [state.rowKey]);

  const confirmLabel = state.recycleBin
    ? state.busy
      ? 'Moving...'
      : 'Recycle'
    : state.busy
      ? 'Deleting...'
      : 'Delete';

  return (
    <Dialog title={state.isFolder ? 'Delete folder?' : 'Delete file?'} busy={state.busy} onClose={onClose}>
      <DialogSubject name={state.name} path={state.path} />
      <label className="dialog-check">
        <input
          type="checkbox"
          checked={state.recycleBin}
          disabled={state.busy}
          onChange={(event) => onRecycleBinChange(event.target.checked)}
        />
        <span>Move to Recycle Bin</span>
      </label>
      <div className="dialog-buttons">
        <button ref={cancel} type="button" className="button" disabled={state.busy} onClick={onClose}>
          Cancel
        </button>
        <button type="button" className="button button-danger" disabled={state.busy} onClick={onConfirm}>
          {confirmLabel}
        </button>
      </div>
    </Dialog>
  );
}
