import type { ReactNode } from 'react';
import './settings.css';
import { NumberField } from '../common/NumberField';
import { backgroundModeNote, DEFAULT_SHORTCUT } from './desktopSettings';
import { formatShortcutLabel } from './shortcut';
import type { DesktopSettingsEditor } from './useDesktopSettings';
import type { LimitFieldEditor } from './useLimitField';
import { useKeptInView } from './useKeptInView';
import { useTrayAbsent } from './useTrayAbsent';

export interface SettingsViewProps {
  desktop: DesktopSettingsEditor;
  limit: LimitFieldEditor;
  defaultLimit: number;
  activeLimit: number;
  appsEnabled: boolean;
  onAppsEnabled(enabled: boolean): void;
  apps: { apps: readonly unknown[]; loading: boolean; error: string | null; refresh(): void };
  historyEnabled: boolean;
  onHistoryEnabled(enabled: boolean): void;
}

function SwitchCard(props: {
  title: string;
  text: string;
  checked: boolean;
  disabled?: boolean;
  onToggle(): void;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={props.checked}
      className={`switch-card${props.checked ? ' switch-card-on' : ''}`}
      disabled={props.disabled}
      onClick={props.onToggle}
    >
      <span className="switch-card-text">
        <span className="switch-card-title">{props.title}</span>
        <span className="switch-card-note">{props.text}</span>
      </span>
      <span className="switch-card-state">
        <span className="switch-track" aria-hidden="true">
          <span className="switch-thumb" />
        </span>
        <span className="switch-card-value">{props.checked ? 'On' : 'Off'}</span>
      </span>
    </button>
  );
}

function Section(props: { title: string; note?: string; status?: string; children: ReactNode }) {
  return (
    <section className="settings-section" aria-label={props.title}>
      <header className="settings-section-head">
        <div>
          <h3 className="settings-section-title">{props.title}</h3>
          {props.note && <p className="settings-note">{props.note}</p>}
        </div>
        {props.status && <span className="settings-status">{props.status}</span>}
      </header>
      {props.children}
    </section>
  );
}

function Line({ kind, text }: { kind: 'error' | 'success'; text: string | null }) {
  const ref = useKeptInView<HTMLParagraphElement>(text);
  return text ? (
    <p ref={ref} className={`settings-line settings-line-${kind}`}>
      {text}
    </p>
  ) : null;
}

function DesktopSection({ desktop }: { desktop: DesktopSettingsEditor }) {
  const { working, saved, loading, saving, resetting, changed } = desktop;
  const trayAbsent = useTrayAbsent();
  const locked = saving || loading;
  const status = saved.shortcutEnabled
    ? `Shortcut: ${formatShortcutLabel(saved.shortcut.trim() || DEFAULT_SHORTCUT)}`
    : 'Shortcut disabled';
  return (
    <>
      <Section
        title="Desktop behavior"
        note="Control the tray behavior and the global shortcut that opens the quick window as a normal desktop window."
        status={status}
      >
        <div className="settings-cards">
          <SwitchCard
            title="Keep app running in the background"
            text={backgroundModeNote(trayAbsent)}
            checked={working.backgroundModeEnabled}
            disabled={locked}
            onToggle={() => desktop.edit({ backgroundModeEnabled: !working.backgroundModeEnabled })}
          />
          <SwitchCard
            title="Enable global shortcut"
            text="Register a system-wide hotkey that opens the quick search window without using overlay or always-on-top behavior."
            checked={working.shortcutEnabled}
            disabled={locked}
            onToggle={() => desktop.edit({ shortcutEnabled: !working.shortcutEnabled })}
          />
          <SwitchCard
            title="Remember full window size and position"
            text="Reopen the full workspace where you last left it. Quick Window keeps its fixed launcher-style layout."
            checked={working.rememberWindowBounds}
            disabled={locked || resetting}
            onToggle={() => desktop.edit({ rememberWindowBounds: !working.rememberWindowBounds })}
          />
        </div>
        <div className="settings-field">
          <label className="field-label" htmlFor="settings-shortcut">
            Shortcut
          </label>
          <input
            id="settings-shortcut"
            type="text"
            className="text-input"
            value={working.shortcut}
            placeholder={DEFAULT_SHORTCUT}
            disabled={locked || resetting}
            autoComplete="off"
            spellCheck={false}
            onChange={(event) => desktop.edit({ shortcut: event.target.value })}
          />
          <span className="settings-field-hint">
            Type a shortcut like Alt+Shift+S or Ctrl+Alt+S. The saved shortcut updates immediately
            after you save.
          </span>
        </div>
        <div className="settings-buttons">
          <button
            type="button"
            className={`button button-accent${changed ? ' settings-pending' : ''}`}
            disabled={locked || resetting || !changed}
            onClick={desktop.save}
          >
            {saving ? 'Saving...' : 'Save desktop settings'}
          </button>
          <button
            type="button"
            className={`button${changed ? ' settings-pending' : ''}`}
            disabled={locked || resetting || !changed}
            onClick={desktop.resetChanges}
          >
            Reset changes
          </button>
          <button
            type="button"
            className="button"
            disabled={locked || resetting}
            onClick={desktop.resetLayout}
          >
            {resetting ? 'Resetting layout...' : 'Reset window layout'}
          </button>
        </div>
        {/* Right below the buttons, so that the outcome of a click is read where it was. */}
        <Line kind="error" text={desktop.error} />
        <Line kind="success" text={desktop.success} />
        {changed && (
          <p className="settings-hint">
            Pending desktop setting changes. Click Save desktop settings to apply them.
          </p>
        )}
      </Section>
      <p className="settings-note">
        Tray menu includes Open Quick Window, Open Main App, Hide, and Quit. Shortcut changes apply
        immediately after saving. Quick Window always keeps its fixed launcher layout.
      </p>
      {loading && <p className="settings-hint">Loading desktop settings...</p>}
    </>
  );
}

function LimitSection({
  limit,
  defaultLimit,
  activeLimit,
}: Pick<SettingsViewProps, 'limit' | 'defaultLimit' | 'activeLimit'>) {
  return (
    <Section title="Results per search">
      <label className="settings-field">
        <span className="field-label">Results per search (range 200 - 5000)</span>
        <NumberField
          value={limit.text}
          onChange={limit.edit}
          min={200}
          max={5000}
          step={50}
          ariaLabel="Results per search"
        />
      </label>
      <div className="settings-buttons">
        <button
          type="button"
          className={`button button-accent${limit.pending ? ' settings-pending' : ''}`}
          disabled={!limit.pending}
          onClick={limit.apply}
        >
          {limit.pending ? 'Apply update' : 'Updated'}
        </button>
        <button
          type="button"
          className={`button${limit.resetPossible ? ' settings-pending' : ''}`}
          disabled={!limit.resetPossible}
          onClick={limit.reset}
        >
          Reset default (200)
        </button>
      </div>
      {limit.pendingLine && <p className="settings-hint">{limit.pendingLine}</p>}
      <p className="settings-note">
        Current default: {defaultLimit.toLocaleString()} | Current active limit:{' '}
        {activeLimit.toLocaleString()}
      </p>
      <p className="settings-note">Load more uses this same amount each click.</p>
      <Line kind="error" text={limit.error} />
      <Line kind="success" text={limit.success} />
    </Section>
  );
}

export function SettingsView(props: SettingsViewProps) {
  const { apps, appsEnabled, historyEnabled } = props;
  const appsStatus = !appsEnabled
    ? 'App search off'
    : apps.loading
      ? 'Loading apps...'
      : `${apps.apps.length.toLocaleString()} apps ready`;
  return (
    <div className="view-body settings-view">
      <header className="view-header">
        <h2 className="view-title">Settings</h2>
        <p className="view-tagline">
          Manage desktop behavior and default result count for KavoSearch.
        </p>
      </header>
      <DesktopSection desktop={props.desktop} />
      <LimitSection
        limit={props.limit}
        defaultLimit={props.defaultLimit}
        activeLimit={props.activeLimit}
      />
      <Section
        title="Installed app search"
        note="Search and launch installed apps alongside files in both the full workspace and Quick Window."
        status={appsStatus}
      >
        <SwitchCard
          title="Include installed apps in search results"
          text="Shows launchable apps with their real icons."
          checked={appsEnabled}
          onToggle={() => props.onAppsEnabled(!appsEnabled)}
        />
        <div className="settings-buttons">
          <button
            type="button"
            className="button"
            disabled={!appsEnabled || apps.loading}
            onClick={apps.refresh}
          >
            {apps.loading ? 'Refreshing apps...' : 'Refresh installed apps'}
          </button>
        </div>
        <p className="settings-note">
          Apps do not use the file index. KavoSearch reads the Windows app catalog and merges app
          matches into the same Search view.
        </p>
        <Line kind="error" text={apps.error} />
      </Section>
      <Section
        title="Search history"
        note="Show recent searches and opened results in the full workspace when the search box is empty."
        status={historyEnabled ? 'History on' : 'History off'}
      >
        <SwitchCard
          title="Show recent searches in the empty search area"
          text="Keeps up to 5 recent searches and opened files or apps ready to reopen from the Search tab."
          checked={historyEnabled}
          onToggle={() => props.onHistoryEnabled(!historyEnabled)}
        />
        <p className="settings-note">
          Turn this off to hide the recent panel and stop adding new history entries.
        </p>
      </Section>
    </div>
  );
}
