import type { ThemeMode } from '../api';

export function ModeToggle({ mode, onToggle }: { mode: ThemeMode; onToggle(): void }) {
  const action = mode === 'dark' ? 'Switch to light mode' : 'Switch to dark mode';
  return (
    <button
      type="button"
      className="mode-toggle"
      aria-label={action}
      title={action}
      onClick={onToggle}
    >
      <span className={`mode-toggle-dot mode-toggle-dot-${mode}`} aria-hidden="true" />
      <span>{mode === 'dark' ? 'Light mode' : 'Dark mode'}</span>
    </button>
  );
}
