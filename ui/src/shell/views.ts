// The six views of the page, in tab order.

export type ViewId = 'search' | 'duplicates' | 'advanced' | 'themes' | 'syntax' | 'about';

export interface ViewInfo {
  id: ViewId;
  tab: string;
  region: string;
  /** The panel carries the scroll-state attribute. */
  scrolls: boolean;
}

export const VIEWS: readonly ViewInfo[] = [
  { id: 'search', tab: 'Search', region: 'Search files', scrolls: false },
  { id: 'duplicates', tab: 'Duplicates', region: 'Find duplicate files', scrolls: false },
  { id: 'advanced', tab: 'Settings', region: 'App settings', scrolls: true },
  { id: 'themes', tab: 'Themes', region: 'Theme gallery', scrolls: true },
  { id: 'syntax', tab: 'Syntax', region: 'KavoSearch query syntax help', scrolls: true },
  { id: 'about', tab: 'About', region: 'About KavoSearch and developer', scrolls: true },
];
