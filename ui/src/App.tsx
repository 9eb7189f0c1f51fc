/*
 * The root component: it holds all page state for the page's life, and each view renders from it.
 *
 * How a view plugs in:
 * - State: a view's state lives here, in the root, so that it survives switching views. A view
 *   folder exports a hook (`useSearchState(...)`, say) that App calls next to the others, and a
 *   component that App renders in the view's panel with that state and its setters. Keep the
 *   component free of state that must outlive the view; state a view needs from the shell
 *   (preferences, window mode, index status, drives, compact layout, query box ref) comes in
 *   as props from here.
 * - Commands and events: import `invoke` and `listen` from '../api'. `invoke` is typed by the
 *   one command map in api/commands.ts (names, arguments, answers); the bridge adds the
 *   snake_case copies of multi-word keys. Errors reject with the command layer's text: show
 *   the page's words followed by `errorText(error)` (shell/indexing.ts).
 * - Preferences: `preferences.<name>` and `setPreference(name, value)`; storage is handled here.
 * - Scrolling lists: mark an element `data-scroll-panel` and add what mounts it or changes its
 *   rows to the dependencies of `useScrollState` below.
 * - Vitest: the api is the fake in every file (src/api/testSetup.ts): `fake.handle(command, fn)`,
 *   `fake.emit(event, payload)` and `fake.calls(command)`.
 * - Page tests (ui/tests): `openPage({ replies: { command: reply } })` answers each command
 *   from the fake channel; `{ hold: true }` keeps a call open until `page.answer(...)`.
 */
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { getVersion, invoke, listen, type WindowMode } from './api';
import { AboutView } from './about/AboutView';
import { useActionMessages } from './actions/useActionMessages';
import { DuplicatesView } from './duplicates/DuplicatesView';
import { RecentPanel } from './recent/RecentPanel';
import type { RecentEntry, RecentItemEntry } from './recent/recentActivity';
import { useQueryRecording, useRecentActivity } from './recent/useRecentActivity';
import { Glyph } from './results/Glyph';
import { resultIconKind } from './results/extensions';
import { useDuplicates } from './duplicates/useDuplicates';
import { safeIconUrl } from './previews/kind';
import { QuickStage } from './previews/QuickStage';
import { useResultTools } from './previews/useResultTools';
import { resultRowKey } from './results/rows';
import type { ResultItem } from './results/types';
import type { RowHandlers } from './results/ResultRow';
import { useInstalledApps } from './results/useInstalledApps';
import { hasFilter } from './search/fields';
import { SearchView, type SearchViewHandle } from './search/SearchView';
import { useSearchState } from './search/useSearchState';
import { DEFAULT_SHORTCUT } from './shell/desktopSettings';
import { formatShortcutLabel } from './shell/format';
import { FullHeader, QuickHeader } from './shell/Header';
import { errorText, scopeKey } from './shell/indexing';
import { isSmallWindow, windowModeOf } from './shell/layout';
import { TabRow } from './shell/TabRow';
import { useIndexing } from './shell/useIndexing';
import { useBootReady, useNoContextMenu, useScrollState, useViewport } from './shell/usePageFrame';
import { usePreferences, useWriteBack } from './shell/usePreferences';
import { VIEWS, type ViewId } from './shell/views';
import { SettingsView } from './settings/SettingsView';
import { useDesktopSettings } from './settings/useDesktopSettings';
import { useLimitField } from './settings/useLimitField';
import { SyntaxView } from './syntax/SyntaxView';
import { presetById, type PresetId } from './themes/presets';
import { applyTheme, otherMode, themeSyncArgs } from './themes/theme';
import { ThemesView } from './themes/ThemesView';

export function App() {
  const rootRef = useRef<HTMLDivElement>(null);
  const queryInputRef = useRef<HTMLInputElement>(null);
  const [preferences, setPreference, store] = usePreferences();
  const [view, setView] = useState<ViewId>('search');
  const [windowMode, setWindowMode] = useState<WindowMode>('full');
  const [version, setVersion] = useState<string | null>(null);
  const [fullWindowError, setFullWindowError] = useState<string | null>(null);
  const [hotkeyError, setHotkeyError] = useState<string | null>(null);
  const [syntaxTopic, setSyntaxTopic] = useState('basics');
  const { themeMode, themePreset, includeFolders, includeAllDrives } = preferences;

  useBootReady();
  useNoContextMenu();

  useEffect(() => {
    const preset = presetById(themePreset);
    applyTheme(document.documentElement, themeMode, preset);
    invoke('sync_window_theme_command', themeSyncArgs(themeMode, preset[themeMode])).catch(
      () => {},
    );
  }, [themeMode, themePreset]);

  useEffect(() => {
    let alive = true;
    getVersion().then(
      (answer) => alive && setVersion(answer),
      () => alive && setVersion('unknown'),
    );
    return () => {
      alive = false;
    };
  }, []);

  // The Settings view's desktop settings, loaded once per page load.
  const desktop = useDesktopSettings();

  useEffect(() => {
    let alive = true;
    let unlisten: (() => void) | undefined;
    listen('kavo-search://window-mode', ({ payload }) => {
      setWindowMode(windowModeOf(payload));
      setView('search');
    }).then(
      (stop) => (alive ? (unlisten = stop) : stop()),
      () => {},
    );
    return () => {
      alive = false;
      unlisten?.();
    };
  }, []);

  useWriteBack(store, preferences);
  const viewport = useViewport();
  const indexing = useIndexing(includeFolders, includeAllDrives);
  const duplicates = useDuplicates(
    indexing.status.ready,
    scopeKey(indexing.chosenDrive, includeFolders, includeAllDrives),
  );
  const setSearchLimit = useCallback(
    (limit: number) => setPreference('searchLimit', limit),
    [setPreference],
  );
  const limitField = useLimitField(preferences.searchLimit, setSearchLimit);

  // Search view and result list.
  const installedApps = useInstalledApps(preferences.includeInstalledApps);
  const messages = useActionMessages();
  const saveRecent = useCallback(
    (entries: RecentEntry[]) => setPreference('recentActivity', entries),
    [setPreference],
  );
  const recent = useRecentActivity(
    preferences.recentActivity,
    saveRecent,
    preferences.recentActivityEnabled,
  );
  const recentItems = useMemo(
    () => recent.entries.filter((entry): entry is RecentItemEntry => entry.kind === 'item'),
    [recent.entries],
  );
  const search = useSearchState({
    recentItems,
    onAppIcon: recent.attachIcon,
    defaultLimit: preferences.searchLimit,
    installedApps: preferences.includeInstalledApps ? installedApps.apps : null,
    onCleared: messages.clearActionError,
  });
  useQueryRecording(
    recent.recordQuery,
    windowMode === 'quick' || view === 'search',
    windowMode,
    preferences.recentActivityEnabled,
    search.fields.query.trim(),
  );
  const { recordItem } = recent;
  const searchViewRef = useRef<SearchViewHandle>(null);
  const { fields } = search;
  const tools = useResultTools<ResultItem>({
    report: messages.report,
    fileResults: search.fileResults,
    setFileResults: search.setFileResults,
    shownRows: search.shownRows,
    shownKeys: search.shownKeys,
    selectedKey: search.selectedKey,
    selectedRow: search.selectedRow,
    setSelectedKey: search.setSelectedKey,
    rowKey: resultRowKey,
    active: windowMode === 'quick' || view === 'search',
    quickWindow: windowMode === 'quick',
    previewsOn: preferences.showPreviews,
    opened: recordItem,
    iconOf: (row) => row.iconDataUrl ?? (row.appId ? search.appIcons.get(row.appId) : undefined),
    glyphOf: (row) => <Glyph kind={resultIconKind(row)} />,
    queryBox: () => queryInputRef.current,
    scrollToRow: (key) => searchViewRef.current?.revealRow(key),
    searchError: Boolean(search.searchError),
    awaitingAnswer: search.awaitingAnswer,
    hasQueryOrFilter: Boolean(fields.query.trim()) || hasFilter(fields),
    appSearch: preferences.includeInstalledApps,
  });
  const rowHandlers: RowHandlers = { onSelect: search.setSelectedKey, ...tools.handlers };
  useScrollState(rootRef, [view, windowMode, duplicates.groups.length, search.fileResults.length]);

  // A duplicate is opened as the result row with its path when the results hold one, so that
  // only then the open is recorded.
  const openDuplicate = (path: string) => {
    const row = search.fileResults.find((result) => result.path === path);
    if (row) return rowHandlers.onOpen(row);
    invoke('open_file', { path }).then(
      () => messages.report.succeed(),
      (error: unknown) => messages.report.fail(`Failed to open item: ${errorText(error)}`),
    );
  };
  const revealDuplicate = (path: string) =>
    invoke('reveal_in_folder', { path }).then(
      () => messages.report.succeed(),
      (error: unknown) =>
        messages.report.fail(`Failed to reveal item in folder: ${errorText(error)}`),
    );

  const reuseQuery = (query: string) => {
    search.setField('query', query);
    requestAnimationFrame(() => {
      const input = queryInputRef.current;
      if (!input) return;
      input.focus();
      input.setSelectionRange(input.value.length, input.value.length);
    });
  };

  const recentPicture = (entry: RecentItemEntry) => {
    const icon =
      entry.resultKind === 'app'
        ? safeIconUrl(entry.iconDataUrl) || search.appIcons.get(entry.appId ?? '')
        : undefined;
    return (
      <>
        <Glyph kind={resultIconKind(entry)} />
        {icon && <img src={icon} alt="" />}
      </>
    );
  };

  // The query box takes the focus whenever the Search view shows or the window mode changes.
  useEffect(() => {
    if (view !== 'search') return;
    const frame = requestAnimationFrame(() => queryInputRef.current?.focus());
    return () => cancelAnimationFrame(frame);
  }, [view, windowMode]);

  const quick = windowMode === 'quick';
  const compactAutomatic =
    view === 'search' && isSmallWindow(windowMode, viewport.width, viewport.height);
  const compactOn = preferences.searchMetricsHidden || compactAutomatic;

  const toggleMode = useCallback(
    () => setPreference('themeMode', otherMode(themeMode)),
    [setPreference, themeMode],
  );

  const openFullWorkspace = () => {
    setFullWindowError(null);
    setWindowMode('full');
    setView('search');
    invoke('open_full_window_command').catch((error: unknown) => {
      setWindowMode('quick');
      setFullWindowError(`Failed to open the full workspace: ${errorText(error)}`);
    });
  };

  const openQuickWindow = () => {
    setHotkeyError(null);
    invoke('open_quick_window_command').catch((error: unknown) =>
      setHotkeyError(`Failed to open the quick window: ${errorText(error)}`),
    );
  };

  const applyExample = (example: string) => {
    setView('search');
    search.setField('query', example);
    requestAnimationFrame(() => {
      const input = queryInputRef.current;
      if (!input) return;
      input.focus();
      input.setSelectionRange(input.value.length, input.value.length);
    });
  };

  const shownView: ViewId = quick ? 'search' : view;
  const info = VIEWS.find((v) => v.id === shownView)!;
  const hotkeyLabel = desktop.saved.shortcutEnabled
    ? `Hotkey: ${formatShortcutLabel(desktop.saved.shortcut || DEFAULT_SHORTCUT)}`
    : 'Hotkey off';

  function renderView() {
    switch (shownView) {
      case 'search':
        return (
          <SearchView
            ref={searchViewRef}
            search={search}
            status={indexing.status}
            driveError={indexing.driveError}
            actionError={messages.actionError}
            infoLine={messages.info}
            windowMode={windowMode}
            queryInputRef={queryInputRef}
            compact={compactOn}
            historyOn={preferences.recentActivityEnabled}
            showPreviews={preferences.showPreviews}
            onShowPreviews={(on) => setPreference('showPreviews', on)}
            handlers={rowHandlers}
            quickLookOpen={tools.quickLookOpen}
            quickStage={(column) => (
              <QuickStage
                ratio={preferences.quickResultsPaneRatio}
                onRatio={(ratio) => setPreference('quickResultsPaneRatio', ratio)}
                empty={search.shownRows.length === 0 && !search.awaitingAnswer}
                list={column}
                pane={tools.previewPane}
              />
            )}
            recentPanel={
              <RecentPanel
                entries={recent.entries}
                onUseQuery={reuseQuery}
                onOpenItem={rowHandlers.onOpen}
                onTogglePin={recent.togglePin}
                onRemove={recent.remove}
                itemPicture={recentPicture}
              />
            }
          />
        );
      case 'duplicates':
        return (
          <DuplicatesView
            duplicates={duplicates}
            indexStatus={indexing.status}
            driveError={indexing.driveError}
            onOpen={openDuplicate}
            onReveal={revealDuplicate}
          />
        );
      case 'advanced':
        return (
          <SettingsView
            desktop={desktop}
            limit={limitField}
            defaultLimit={preferences.searchLimit}
            activeLimit={search.activeLimit}
            appsEnabled={preferences.includeInstalledApps}
            onAppsEnabled={(on) => setPreference('includeInstalledApps', on)}
            apps={{
              ...installedApps,
              refresh: () => {
                search.forgetIconFailures();
                installedApps.refresh();
              },
            }}
            historyEnabled={preferences.recentActivityEnabled}
            onHistoryEnabled={(on) => setPreference('recentActivityEnabled', on)}
          />
        );
      case 'themes':
        return (
          <ThemesView
            mode={themeMode}
            presetId={themePreset}
            onToggleMode={toggleMode}
            onPreset={(id: PresetId) => setPreference('themePreset', id)}
          />
        );
      case 'syntax':
        return (
          <SyntaxView topicId={syntaxTopic} onTopic={setSyntaxTopic} onExample={applyExample} />
        );
      case 'about':
        return <AboutView version={version} />;
    }
  }

  return (
    <div ref={rootRef} className={quick ? 'app-shell quick-window-mode' : 'app-shell'}>
      <main className="app-panel">
        {quick ? (
          <QuickHeader
            themeMode={themeMode}
            chosenDrive={indexing.chosenDrive}
            includeAllDrives={includeAllDrives}
            fullWindowError={fullWindowError}
            onToggleMode={toggleMode}
            onFullWorkspace={openFullWorkspace}
          />
        ) : (
          <>
            <FullHeader
              drives={indexing.drives}
              chosenDrive={indexing.chosenDrive}
              includeFolders={includeFolders}
              includeAllDrives={includeAllDrives}
              onChooseDrive={indexing.chooseDrive}
              onIncludeAllDrives={(on) => {
                setPreference('includeAllDrives', on);
                indexing.startNow(includeFolders, on);
              }}
              onIncludeFolders={(on) => {
                setPreference('includeFolders', on);
                indexing.startNow(on, includeAllDrives);
              }}
              onReindex={() => indexing.startNow(includeFolders, includeAllDrives)}
            />
            <TabRow
              view={view}
              onView={setView}
              compactOn={compactOn}
              compactAutomatic={compactAutomatic}
              compactChosen={preferences.searchMetricsHidden}
              onToggleCompact={() =>
                setPreference('searchMetricsHidden', !preferences.searchMetricsHidden)
              }
              hotkeyLabel={hotkeyLabel}
              hotkeyError={hotkeyError}
              onHotkey={openQuickWindow}
            />
          </>
        )}
        <section
          key={shownView}
          className={`view-panel view-${shownView}${compactOn ? ' compact-layout' : ''}`}
          aria-label={info.region}
          data-scroll-panel={info.scrolls ? '' : undefined}
        >
          {renderView()}
        </section>
      </main>
      {tools.overlay}
    </div>
  );
}
