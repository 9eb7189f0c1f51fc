import { CompactIcon, KeyboardIcon } from '../common/icons';
import { VIEWS, type ViewId } from './views';

export interface TabRowProps {
  view: ViewId;
  onView(view: ViewId): void;
  compactOn: boolean;
  compactAutomatic: boolean;
  compactChosen: boolean;
  onToggleCompact(): void;
  hotkeyLabel: string;
  hotkeyError: string | null;
  onHotkey(): void;
}

function compactTooltip({ compactAutomatic, compactChosen }: TabRowProps): string {
  if (compactAutomatic)
    return 'Compact search layout is on automatically while the window is small';
  return compactChosen ? 'Show full search layout' : 'Switch to compact search layout';
}

export function TabRow(props: TabRowProps) {
  const compactTitle = compactTooltip(props);
  return (
    <nav className="tab-row" aria-label="Main sections">
      <div className="tabs">
        {VIEWS.map((view) => (
          <button
            key={view.id}
            type="button"
            className="tab"
            data-label={view.tab}
            aria-current={props.view === view.id ? 'page' : undefined}
            onClick={() => props.onView(view.id)}
          >
            {view.tab}
          </button>
        ))}
      </div>
      <button
        type="button"
        className="icon-button"
        aria-pressed={props.compactOn}
        aria-label={compactTitle}
        title={compactTitle}
        disabled={props.compactAutomatic}
        onClick={props.onToggleCompact}
      >
        <CompactIcon />
      </button>
      <span className="header-spacer" />
      {props.hotkeyError && (
        <span className="inline-error" role="alert" title={props.hotkeyError}>
          {props.hotkeyError}
        </span>
      )}
      <button
        type="button"
        className="button button-quiet icon-when-narrow"
        title="Open quick window"
        onClick={props.onHotkey}
      >
        <KeyboardIcon />
        <span className="narrow-hidden">{props.hotkeyLabel}</span>
      </button>
    </nav>
  );
}
