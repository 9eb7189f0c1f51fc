import { useEffect, useId, useRef, type ReactNode } from 'react';
import { readableText } from './text';

interface Props {
  title: string;
  busy: boolean;
  onClose(): void;
  children: ReactNode;
  className?: string;
}

/**
 * A modal card over a dimmed backdrop; a click on the backdrop itself or Escape closes it unless
 * busy. Escape is read from the whole window: a button disabled while busy drops the focus.
 */
export function Dialog({ title, busy, onClose, children, className }: Props) {
  const titleId = useId();
  const latest = useRef({ busy, onClose });
  latest.current = { busy, onClose };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || latest.current.busy) return;
      event.preventDefault();
      latest.current.onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
  return (
    <div
      className="dialog-backdrop"
      onClick={(event) => {
        if (event.target === event.currentTarget && !busy) onClose();
      }}
    >
      <section
        className={className ? `dialog ${className}` : 'dialog'}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-busy={busy}
      >
        <h2 id={titleId} className="dialog-title">
          {title}
        </h2>
        {children}
      </section>
    </div>
  );
}

/** What the dialog acts on: its name, its whole path and, when given, its size. */
export function DialogSubject({ name, path, size }: { name: string; path: string; size?: string }) {
  return (
    <div className="dialog-subject">
      <div className="dialog-subject-name">{readableText(name)}</div>
      <div className="dialog-subject-path">{readableText(path)}</div>
      {size !== undefined && <div className="dialog-subject-size">{size}</div>}
    </div>
  );
}

/**
 * Why the dialog's last attempt failed, inside the dialog: its backdrop covers the view's own
 * error line.
 */
export function DialogError({ text }: { text: string | null }) {
  return text ? (
    <p className="dialog-error" role="alert">
      {text}
    </p>
  ) : null;
}

interface ChoiceProps {
  recycleBin: boolean;
  busy: boolean;
  /** The failure of the last delete, shown above the buttons. */
  error: string | null;
  onRecycleBin(recycleBin: boolean): void;
  onCancel(): void;
  onConfirm(): void;
}

/** The recycle-bin choice and the buttons of a delete dialog; Cancel takes the focus. */
export function DeleteChoice({
  recycleBin,
  busy,
  error,
  onRecycleBin,
  onCancel,
  onConfirm,
}: ChoiceProps) {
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
      <DialogError text={error} />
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
