// Installed applications as rows of the result list.
import { relevanceScore, compareNames } from './order';
import type { InstalledApp, ResultItem } from '../common/types';
import { extensionOfPath } from '../common/paths';

/** At most this many application hits are merged, whatever the limit. */
export const MAX_APP_HITS = 40;

export function installedAppToResult(app: InstalledApp, icon: string | null): ResultItem {
  const revealPath = app.revealPath ?? null;
  const extension =
    (revealPath && extensionOfPath(revealPath)) ||
    (app.launchTarget && extensionOfPath(app.launchTarget)) ||
    'app';
  return {
    resultKind: 'app',
    name: app.name,
    path: app.displayPath,
    extension,
    size: app.size,
    createdUnix: app.createdUnix,
    modifiedUnix: app.modifiedUnix,
    isDirectory: false,
    appId: app.id,
    launchTarget: app.launchTarget,
    revealPath,
    isFileSystemApp: app.isFileSystem,
    iconDataUrl: icon,
    locationText: revealPath ? revealPath : app.launchTarget,
    locationLabel: revealPath ? 'Path' : 'App ID',
  };
}

/**
 * The application hits of a query: matched against the whole trimmed query, operators
 * included; none for an empty query or one that holds a content operator.
 */
export function installedAppHits(
  apps: readonly InstalledApp[],
  query: string,
  hasContentOperator: boolean,
  activeLimit: number,
  icons: ReadonlyMap<string, string>,
): ResultItem[] {
  const trimmed = query.trim();
  if (!trimmed || hasContentOperator) return [];
  const needle = trimmed.toLowerCase();
  const scored = apps
    .filter((app) =>
      [app.name, app.displayPath, app.launchTarget].some((text) =>
        text.toLowerCase().includes(needle),
      ),
    )
    .map((app) => ({ app, score: relevanceScore(installedAppToResult(app, null), trimmed) }));
  scored.sort((a, b) => b.score - a.score || compareNames(a.app.name, b.app.name));
  return scored
    .slice(0, Math.min(activeLimit, MAX_APP_HITS))
    .map(({ app }) => installedAppToResult(app, icons.get(app.id) ?? null));
}
