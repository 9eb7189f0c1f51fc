// Small generic glyphs, drawn in the current text colour.
import type { ReactNode } from 'react';

function Glyph({ children, size = 16 }: { children: ReactNode; size?: number }) {
  return (
    <svg
      className="glyph"
      width={size}
      height={size}
      viewBox="0 0 16 16"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.5"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {children}
    </svg>
  );
}

export const RefreshIcon = () => (
  <Glyph>
    <path d="M13 8a5 5 0 1 1-1.5-3.6" />
    <path d="M13 2.5v3h-3" />
  </Glyph>
);

export const ExpandIcon = () => (
  <Glyph>
    <path d="M9.5 2.5h4v4M6.5 13.5h-4v-4M13.5 2.5 9 7M2.5 13.5 7 9" />
  </Glyph>
);

export const KeyboardIcon = () => (
  <Glyph>
    <rect x="1.5" y="4" width="13" height="8" rx="1.5" />
    <path d="M4 6.5h.01M6.5 6.5h.01M9 6.5h.01M11.5 6.5h.01M5 9.5h6" />
  </Glyph>
);

export const CompactIcon = () => (
  <Glyph>
    <path d="M2.5 4h11M2.5 8h11M2.5 12h11" />
  </Glyph>
);

export const CodeIcon = () => (
  <Glyph>
    <path d="m5.5 4.5-3 3.5 3 3.5M10.5 4.5l3 3.5-3 3.5" />
  </Glyph>
);

export const PersonIcon = () => (
  <Glyph>
    <circle cx="8" cy="5.5" r="2.5" />
    <path d="M3 13.5c.8-2.4 2.7-3.5 5-3.5s4.2 1.1 5 3.5" />
  </Glyph>
);

export const MessageIcon = () => (
  <Glyph>
    <path d="M2.5 3.5h11v7h-6l-3 2.5v-2.5h-2z" />
  </Glyph>
);

export const HeartIcon = () => (
  <Glyph>
    <path d="M8 13.5S2.5 10.2 2.5 6.3A2.8 2.8 0 0 1 8 5a2.8 2.8 0 0 1 5.5 1.3c0 3.9-5.5 7.2-5.5 7.2z" />
  </Glyph>
);

export const ConsoleIcon = () => (
  <Glyph>
    <rect x="1.75" y="2.75" width="12.5" height="10.5" rx="1.5" />
    <path d="M4.5 6.5 6.5 8l-2 1.5M8 10h3" />
  </Glyph>
);

export const CopyIcon = () => (
  <Glyph>
    <rect x="5.25" y="5.25" width="8" height="8" rx="1.5" />
    <path d="M10.5 3.25V3a1.25 1.25 0 0 0-1.25-1.25h-5.5A1.25 1.25 0 0 0 2.5 3v5.75A1.25 1.25 0 0 0 3.75 10H4" />
  </Glyph>
);

export const CheckIcon = () => (
  <Glyph>
    <path d="m3.5 8.5 3 3 6-7" />
  </Glyph>
);
