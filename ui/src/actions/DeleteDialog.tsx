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

interface ChoiceProps {
  recycleBin: boolean;
  busy: boolean;
  onRecycleBin(recycleBin: boolean): void;
  onCancel(): void;
  onConfirm(): void;
}

/** The recycle-bin choice and the buttons of a delete dialog; Cancel takes the focus. */
export function DeleteChoice({ recycleBin, busy, onRecycleBin, onCancel, onConfirm }: ChoiceProps) {
  const cancel = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    const frame = requestAnimationFrame(() => cancel.current?.focus());
    return () => cancelAnimationFrame(frame);
  }, []);

  const confirmLabel = recycleBin
    ? busy
      ? 'Moving...'
      : 'Recycle'
    : busy
      ? 'Deleting...'
      : 'Delete';
  return (
    <>
      <label className="dialog-check">
        <input
          type="checkbox"
          checked={recycleBin}
          disabled={busy}
          onChange={(event) => onRecycleBin(event.target.checked)}
        />
        <span>Move to Recycle Bin</span>
      </label>
      <div className="dialog-buttons">
        <button ref={cancel} type="button" className="button" disabled={busy} onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className="button button-danger" disabled={busy} onClick={onConfirm}>
          {confirmLabel}
        </button>
      </div>
    </>
  );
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
        onRecycleBin={onRecycleBinChange}
        onCancel={onClose}
        onConfirm={onConfirm}
      />
    </Dialog>
  );
}
