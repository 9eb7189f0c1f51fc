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
 *   the page's words followed by `errorText(error)` (common/errors.ts).
 * - Preferences: `preferences.<name>` and `setPreference(name, value)`; storage is handled here.
 * - Scrolling lists: mark an element `data-scroll-panel` and add what mounts it or changes its
 *   rows to the values `useScrollState` below renews on.
 * - Vitest: the api is the fake in every file (src/api/testSetup.ts): `fake.handle(command, fn)`,
 *   `fake.emit(event, payload)` and `fake.calls(command)`.
 * - Page tests (ui/tests): `openPage({ replies: { command: reply } })` answers each command
 *   from the fake channel; `{ hold: true }` keeps a call open until `page.answer(...)`.
 */
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { invoke } from './api';
import { AboutView } from './about/AboutView';
import { useVersion } from './about/useVersion';
import { attempt, type ActionReport } from './common/errors';
import { resultIconKind } from './common/extensions';
import { Glyph } from './common/Glyph';
import { openOrLaunch } from './actions/actions';
import { useActionMessages } from './actions/useActionMessages';
import { DuplicatesView } from './duplicates/DuplicatesView';
import { useDuplicates } from './duplicates/useDuplicates';
import { safeIconUrl } from './previews/kind';
import { QuickStage } from './previews/QuickStage';
import { RecentPanel } from './recent/RecentPanel';
import type { RecentEntry, RecentItemEntry } from './recent/recentActivity';
import { useQueryRecording, useRecentActivity } from './recent/useRecentActivity';
import { ResultLayers, SelectedPreviewPane, useResultTools } from './resultTools';
import { useInstalledApps } from './results/useInstalledApps';
import { SearchView, type SearchViewHandle } from './search/SearchView';
import { useSearchState } from './search/useSearchState';
import { SettingsView } from './settings/SettingsView';
import { useDesktopSettings } from './settings/useDesktopSettings';
import { useLimitField } from './settings/useLimitField';
import { DEFAULT_SHORTCUT } from './settings/desktopSettings';
import { formatShortcutLabel } from './settings/shortcut';
import { FullHeader, QuickHeader } from './shell/Header';
import { scopeKey } from './shell/indexing';
import { isSmallWindow } from './shell/layout';
import { TabRow } from './shell/TabRow';
import { useIndexing } from './shell/useIndexing';
import { useBootReady, useNoContextMenu, useScrollState } from './shell/usePageFrame';
import { useViewport } from './common/useViewport';
import { usePreferences, useWriteBack } from './shell/usePreferences';
import { useWindowMode } from './shell/useWindowMode';
import { VIEWS, type ViewId } from './shell/views';
import { SyntaxView } from './syntax/SyntaxView';
import type { PresetId } from './themes/presets';
import { otherMode } from './themes/theme';
import { ThemesView } from './themes/ThemesView';
import { useAppliedTheme } from './themes/useAppliedTheme';

export function App() {
  const rootRef = useRef<HTMLDivElement>(null);
  const queryInputRef = useRef<HTMLInputElement>(null);
  const searchViewRef = useRef<SearchViewHandle>(null);
  const [preferences, setPreference, store] = usePreferences();
  const [view, setView] = useState<ViewId>('search');
  const [syntaxTopic, setSyntaxTopic] = useState('basics');
  const { themeMode, themePreset, includeFolders, includeAllDrives } = preferences;
  const showSearch = useCallback(() => setView('search'), []);

  // The order of these hooks is the order of the calls at start.
  useBootReady();
  useNoContextMenu();
  useAppliedTheme(themeMode, themePreset);
  const version = useVersion();
  const desktop = useDesktopSettings();
  const windowMode = useWindowMode(showSearch);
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

  // The Search view: its rows, what they do, and the recent activity beside them.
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
  const quick = windowMode.mode === 'quick';
  const searchShown = quick || view === 'search';
  useQueryRecording(
    recent.recordQuery,
    searchShown,
    windowMode.mode,
    preferences.recentActivityEnabled,
    search.fields.query.trim(),
  );
  const scrollToRow = (key: string) => searchViewRef.current?.revealRow(key);
  const tools = useResultTools(search, {
    report: messages.report,
    active: searchShown,
    quickWindow: quick,
    previewsOn: preferences.showPreviews,
    opened: recent.recordItem,
    queryBox: () => queryInputRef.current,
    scrollToRow,
  });
  useScrollState(rootRef, [
    view,
    windowMode.mode,
    duplicates.groups.length,
    search.fileResults.length,
    // The Recent list comes and goes with the query.
    String(search.hasQueryOrFilter),
  ]);

  // The query box takes the focus whenever the Search view shows or the window mode changes.
  useEffect(() => {
    if (view !== 'search') return;
    const frame = requestAnimationFrame(() => queryInputRef.current?.focus());
    return () => cancelAnimationFrame(frame);
  }, [view, windowMode.mode]);

  /** Runs a query from elsewhere (recent activity, syntax examples), caret at its end. */
  const searchFor = (query: string) => {
    setView('search');
    search.setField('query', query);
    requestAnimationFrame(() => {
      const input = queryInputRef.current;
      if (!input) return;
      input.focus();
      input.setSelectionRange(input.value.length, input.value.length);
    });
  };

  // The Duplicates view's opens and reveals report on the Search view's action line, and the
  // last one's failure also in the Duplicates view, where the user is.
  const [duplicateActionError, setDuplicateActionError] = useState<string | null>(null);
  const duplicateReport = useMemo<ActionReport>(
    () => ({
      ...messages.report,
      fail(message) {
        messages.report.fail(message);
        setDuplicateActionError(message);
      },
      succeed() {
        messages.report.succeed();
        setDuplicateActionError(null);
      },
    }),
    [messages.report],
  );
  // A duplicate is opened as the result row with its path when the results hold one, so that
  // only then the open is recorded.
  const openDuplicate = (path: string) => {
    const row = search.fileResults.find((result) => result.path === path);
    if (row) return void openOrLaunch(row, duplicateReport, recent.recordItem);
    void attempt(duplicateReport, 'Failed to open item', () => invoke('open_file', { path }));
  };
  const revealDuplicate = (path: string) =>
    void attempt(duplicateReport, 'Failed to reveal item in folder', () =>
      invoke('reveal_in_folder', { path }),
    );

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

  const compactAutomatic =
    view === 'search' && isSmallWindow(windowMode.mode, viewport.width, viewport.height);
  const compactOn = preferences.searchMetricsHidden || compactAutomatic;
  const toggleMode = () => setPreference('themeMode', otherMode(themeMode));
  const shownView: ViewId = quick ? 'search' : view;
  const info = VIEWS.find((v) => v.id === shownView)!;
  const hotkeyLabel = desktop.saved.shortcutEnabled
    ? `Hotkey: ${formatShortcutLabel(desktop.saved.shortcut || DEFAULT_SHORTCUT)}`
    : 'Hotkey off';

  const panels: Record<ViewId, () => ReactNode> = {
    search: () => (
      <SearchView
        ref={searchViewRef}
        search={search}
        index={indexing}
        messages={messages}
        rows={tools}
        quick={quick}
        compact={compactOn}
        queryInputRef={queryInputRef}
        showPreviews={preferences.showPreviews}
        onShowPreviews={(on) => setPreference('showPreviews', on)}
        quickStage={(column) => (
          <QuickStage
            ratio={preferences.quickResultsPaneRatio}
            onRatio={(ratio) => setPreference('quickResultsPaneRatio', ratio)}
            empty={search.shownRows.length === 0 && !search.awaitingAnswer}
            list={column}
            pane={
              <SelectedPreviewPane
                search={search}
                tools={tools}
                previewsOn={preferences.showPreviews}
                appSearch={preferences.includeInstalledApps}
              />
            }
          />
        )}
        recentPanel={
          preferences.recentActivityEnabled ? (
            <RecentPanel
              entries={recent.entries}
              onUseQuery={searchFor}
              onOpenItem={tools.handlers.onOpen}
              onTogglePin={recent.togglePin}
              onRemove={recent.remove}
              itemPicture={recentPicture}
            />
          ) : undefined
        }
      />
    ),
    duplicates: () => (
      <DuplicatesView
        duplicates={duplicates}
        indexStatus={indexing.status}
        driveError={indexing.driveError}
        actionError={duplicateActionError}
        onOpen={openDuplicate}
        onReveal={revealDuplicate}
      />
    ),
    advanced: () => (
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
    ),
    themes: () => (
      <ThemesView
        mode={themeMode}
        presetId={themePreset}
        onToggleMode={toggleMode}
        onPreset={(id: PresetId) => setPreference('themePreset', id)}
      />
    ),
    syntax: () => (
      <SyntaxView topicId={syntaxTopic} onTopic={setSyntaxTopic} onExample={searchFor} />
    ),
    about: () => <AboutView version={version} />,
  };

  return (
    <div ref={rootRef} className={quick ? 'app-shell quick-window-mode' : 'app-shell'}>
      <main className="app-panel">
        {quick ? (
          <QuickHeader
            themeMode={themeMode}
            chosenDrive={indexing.chosenDrive}
            includeAllDrives={includeAllDrives}
            fullWindowError={windowMode.fullWindowError}
            onToggleMode={toggleMode}
            onFullWorkspace={windowMode.openFullWorkspace}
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
              hotkeyError={windowMode.hotkeyError}
              onHotkey={windowMode.openQuickWindow}
            />
          </>
        )}
        <section
          key={shownView}
          className={`view-panel view-${shownView}${compactOn ? ' compact-layout' : ''}`}
          aria-label={info.region}
          data-scroll-panel={info.scrolls ? '' : undefined}
        >
          {panels[shownView]()}
        </section>
      </main>
      <ResultLayers
        search={search}
        tools={tools}
        actionError={messages.actionError}
        scrollToRow={scrollToRow}
      />
    </div>
  );
}
