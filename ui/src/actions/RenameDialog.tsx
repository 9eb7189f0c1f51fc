import { useEffect, useRef } from 'react';
import { Dialog, DialogError, DialogSubject } from '../common/Dialog';

export interface RenameState {
  rowKey: string;
  path: string;
  currentName: string;
  nextName: string;
  isFolder: boolean;
  busy: boolean;
  /** Why the last rename failed; cleared when the name is edited. */
  error: string | null;
}

interface Props {
  state: RenameState;
  onNameChange(name: string): void;
  onConfirm(): void;
  onClose(): void;
}

export function RenameDialog({ state, onNameChange, onConfirm, onClose }: Props) {
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    const frame = requestAnimationFrame(() => {
      field.current?.focus();
      field.current?.select();
    });
    return () => cancelAnimationFrame(frame);
  }, [state.rowKey]);

  // The field is disabled while a rename is busy, which drops its focus; a failed rename leaves
  // the dialog open for another name, so the focus goes back to it.
  const wasBusy = useRef(state.busy);
  useEffect(() => {
    if (wasBusy.current && !state.busy) field.current?.focus();
    wasBusy.current = state.busy;
  }, [state.busy]);

  return (
    <Dialog
      title={state.isFolder ? 'Rename folder' : 'Rename file'}
      busy={state.busy}
      onClose={onClose}
    >
      <DialogSubject name={state.currentName} path={state.path} />
      <label className="dialog-field">
        <span className="dialog-field-label">New name</span>
        <input
          ref={field}
          className="dialog-input"
          type="text"
          value={state.nextName}
          disabled={state.busy}
          aria-invalid={state.error !== null}
          autoComplete="off"
          spellCheck={false}
          autoCapitalize="off"
          autoCorrect="off"
          onChange={(event) => onNameChange(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') {
              event.preventDefault();
              onConfirm();
            }
          }}
        />
      </label>
      <DialogError text={state.error} />
      <div className="dialog-buttons">
        <button type="button" className="button" disabled={state.busy} onClick={onClose}>
          Cancel
        </button>
        <button
          type="button"
          className="button button-accent"
          disabled={state.busy}
          onClick={onConfirm}
        >
          {state.busy ? 'Renaming...' : 'Rename'}
        </button>
      </div>
    </Dialog>
  );
}
