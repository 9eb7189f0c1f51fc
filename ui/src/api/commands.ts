// Every command the page may call, with its arguments and its answer, and every event it hears.
// Multi-word keys are written camelCase; the bridge adds their snake_case copies.
import type {
  DesktopSettings,
  DriveInfo,
  DuplicateGroup,
  DuplicateScanStatus,
  IndexStatus,
  InstalledApp,
  SearchResult,
} from './records';

type None = Record<string, never>;

interface PathArgs {
  path: string;
}

interface InstalledAppTarget {
  launchTarget: string;
  revealPath?: string | null;
  isFileSystem: boolean;
}

export interface CommandMap {
  open_file: { args: PathArgs; answer: null };
  delete_path: { args: PathArgs & { recycleBin?: boolean }; answer: true };
  rename_path: { args: PathArgs & { newName: string }; answer: string };
  list_drives: { args: None; answer: DriveInfo[] };
  index_status: { args: None; answer: IndexStatus };
  search_files: {
    args: {
      query: string;
      extension?: string;
      minSize?: number;
      maxSize?: number;
      minCreatedUnix?: number;
      maxCreatedUnix?: number;
      limit?: number;
    };
    answer: SearchResult[];
  };
  cancel_search: { args: None; answer: boolean };
  start_indexing: {
    args: { drive?: string; includeFolders?: boolean; includeAllDrives?: boolean };
    answer: IndexStatus;
  };
  reveal_in_folder: { args: PathArgs; answer: null };
  open_external_url: { args: { url: string }; answer: null };
  list_installed_apps: { args: None; answer: InstalledApp[] };
  open_path_in_console: { args: PathArgs; answer: null };
  launch_installed_app: { args: InstalledAppTarget; answer: null };
  reveal_installed_app: { args: { revealPath?: string | null }; answer: null };
  get_desktop_settings: { args: None; answer: DesktopSettings };
  find_duplicate_groups: {
    args: { minSize?: number; maxGroups?: number; maxFilesPerGroup?: number };
    answer: DuplicateGroup[];
  };
  duplicate_scan_status: { args: None; answer: DuplicateScanStatus };
  cancel_duplicate_scan: { args: None; answer: boolean };
  load_preview_data_url: { args: PathArgs; answer: string };
  start_native_file_drag: { args: PathArgs; answer: null };
  update_desktop_settings: {
    args: {
      backgroundModeEnabled?: boolean;
      shortcutEnabled?: boolean;
      rememberWindowBounds?: boolean;
      shortcut: string;
    };
    answer: DesktopSettings;
  };
  open_full_window_command: { args: None; answer: null };
  open_quick_window_command: { args: None; answer: null };
  sync_window_theme_command: {
    args: {
      themeMode?: string;
      backgroundColor?: string;
      titleBarColor?: string;
      titleBarTextColor?: string;
    };
    answer: null;
  };
  reset_window_layout_command: { args: None; answer: null };
  has_system_tray: { args: None; answer: boolean };
  load_installed_app_icon_data_url: { args: InstalledAppTarget; answer: string };
  // The framework's own.
  'app:version': { args: None; answer: string };
  'app:name': { args: None; answer: string };
}

export type CommandName = keyof CommandMap;
export type CommandArgs<K extends CommandName> = CommandMap[K]['args'];
export type CommandAnswer<K extends CommandName> = CommandMap[K]['answer'];

/** The argument list of `invoke`: none for a command without keys, optional when all are. */
export type ArgsParam<K extends CommandName> =
  CommandArgs<K> extends None
    ? []
    : Partial<CommandArgs<K>> extends CommandArgs<K>
      ? [args?: CommandArgs<K>]
      : [args: CommandArgs<K>];

export interface EventMap {
  /** The desktop shell's window mode; anything but "quick" means full. */
  'kavo-search://window-mode': { mode?: unknown } | null;
}

export type EventName = keyof EventMap;
