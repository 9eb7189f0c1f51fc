// The query-language help: nine topics, in sidebar order.

export interface SyntaxTopic {
  id: string;
  label: string;
  title: string;
  summary: string;
  syntax?: string;
  details: string[];
  examples: string[];
  notes?: string[];
}

export const SYNTAX_TOPICS: readonly SyntaxTopic[] = [
  {
    id: 'basics',
    label: 'Basics',
    title: 'Search Basics',
    summary: 'Normal KavoSearch queries stay indexed and fast.',
    syntax: 'plain words',
    details: [
      'Plain words match against the indexed file name and full path.',
      'Inline operators can be mixed into the same query.',
      'Content scanning only starts when a content operator is present.',
    ],
    examples: ['invoice', 'src', 'src ext:ts;tsx'],
    notes: ['Only the operators shown in this help are currently supported in KavoSearch.'],
  },
  {
    id: 'ext',
    label: 'ext:',
    title: 'Inline Extension Filter',
    summary: 'Filter file types directly inside the main search box.',
    syntax: 'ext:txt;md',
    details: [
      'Use a semicolon-separated list like ext:ts;tsx or ext:json;toml.',
      'This works together with the normal Extension field and metadata filters.',
      'Folder aliases like folder, folders, dir, and directory are also supported.',
    ],
    examples: ['ext:txt', 'ext:ts;tsx', 'src ext:json;toml content:"localhost"'],
  },
  {
    id: 'content',
    label: 'content:',
    title: 'Auto Text Content Search',
    summary: 'Read matching files from disk and look for text inside them.',
    syntax: 'content:"text"',
    details: [
      'Use quotes for phrases with spaces.',
      'This auto-detects common text encodings and skips folders.',
      'Pair it with ext: or path words for much better speed.',
    ],
    examples: [
      'content:hello',
      'content:"quick start"',
      'ext:txt content:"invoice number"',
      'src ext:tsx content:"before"',
    ],
    notes: [
      'Broad content: searches can take longer because files must be opened and read from disk.',
    ],
  },
  {
    id: 'ansi',
    label: 'ANSI',
    title: 'ANSI Content Search',
    summary: 'Force ANSI decoding for older text files and exports.',
    syntax: 'ansicontent:"text"',
    details: [
      'Useful for older .ini, .bat, .cmd, .log, or legacy exported text files.',
      'Use this when the default content: search misses text that looks readable in older editors.',
    ],
    examples: [
      'ansicontent:"[Settings]"',
      'ext:ini ansicontent:"InstallPath"',
      'ext:log;txt ansicontent:"Access denied"',
    ],
  },
  {
    id: 'utf8',
    label: 'UTF-8',
    title: 'UTF-8 Content Search',
    summary: 'Force UTF-8 decoding for modern code and text files.',
    syntax: 'utf8content:"text"',
    details: [
      'Best for source code, JSON, Markdown, HTML, CSS, and many plain-text project files.',
      'This is useful when you want predictable UTF-8 matching during testing.',
    ],
    examples: [
      'utf8content:"useState"',
      'ext:json utf8content:"apiKey"',
      'src ext:ts;tsx utf8content:"useEffect"',
    ],
  },
  {
    id: 'utf16',
    label: 'UTF-16',
    title: 'UTF-16 Content Search',
    summary: 'Force UTF-16 little-endian decoding for Windows-style text files.',
    syntax: 'utf16content:"text"',
    details: [
      'Useful for some Windows-generated logs and exported text files.',
      'This targets UTF-16 little-endian content specifically.',
    ],
    examples: ['utf16content:"Event ID"', 'ext:txt utf16content:"Windows Error Reporting"'],
  },
  {
    id: 'utf16be',
    label: 'UTF-16 BE',
    title: 'UTF-16 Big Endian Content Search',
    summary: 'Force UTF-16 big-endian decoding when you need exact compatibility testing.',
    syntax: 'utf16becontent:"text"',
    details: [
      'This is less common, but it is supported for testing and special files.',
      'Use it only when auto mode or utf16content: does not match the file correctly.',
    ],
    examples: ['utf16becontent:"Title"', 'ext:txt utf16becontent:"Chapter 1"'],
  },
  {
    id: 'combine',
    label: 'Combine',
    title: 'Combining Search Tools',
    summary: 'Combine the search box syntax with the normal UI filters for tighter results.',
    syntax: 'path words + ext:<list> + content:"text"',
    details: [
      'Path words, ext:, and content operators all work together in the main query.',
      'The Extension field, size controls, and created date filters still apply too.',
      'The best pattern is usually folder/path words plus ext: plus a quoted content phrase.',
    ],
    examples: [
      'src ext:tsx content:"before"',
      'docs ext:md content:"quick start"',
      'config ext:json;toml content:"localhost"',
      'ext:log content:"connection refused"',
    ],
  },
  {
    id: 'speed',
    label: 'Speed',
    title: 'Speed Tips',
    summary: 'Content search is much faster when you narrow candidates first.',
    details: [
      'content:hello is slow because it may need to open many files from disk.',
      'Add path words, ext:, size filters, or date filters to reduce the amount of work.',
      'Changing or clearing the search box automatically cancels the previous content search.',
    ],
    examples: [
      'content:"license"',
      'ext:txt content:"license"',
      'src ext:ts;tsx content:"useState"',
    ],
    notes: ['For the best speed, prefer targeted queries over broad content-only searches.'],
  },
];
