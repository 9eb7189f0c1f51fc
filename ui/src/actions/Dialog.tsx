import { useId, type ReactNode } from 'react';

interface Props {
  title: string;
  busy: boolean;
  onClose(): void;
  children: ReactNode;
  className?: string;
}

/** A modal card over a dimmed backdrop; a click on the backdrop itself closes it unless busy. */
export function Dialog({ title, busy, onClose, children, className }: Props) {
  const titleId = useId();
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
      <div className="dialog-subject-name">{name}</div>
      <div className="dialog-subject-path">{path}</div>
      {size !== undefined && <div className="dialog-subject-size">{size}</div>}
    </div>
  );
}
