// Small line glyphs of the actions.
const common = {
  width: 16,
  height: 16,
  viewBox: '0 0 16 16',
  fill: 'none',
  stroke: 'currentColor',
  strokeWidth: 1.5,
  strokeLinecap: 'round' as const,
  strokeLinejoin: 'round' as const,
  'aria-hidden': true,
  focusable: false,
};

export function ConsoleGlyph() {
  return (
    <svg {...common}>
      <rect x="1.75" y="2.75" width="12.5" height="10.5" rx="1.5" />
      <path d="M4.5 6.5 6.5 8l-2 1.5M8 10h3" />
    </svg>
  );
}

export function CopyGlyph() {
  return (
    <svg {...common}>
      <rect x="5.25" y="5.25" width="8" height="8" rx="1.5" />
      <path d="M10.5 3.25V3a1.25 1.25 0 0 0-1.25-1.25h-5.5A1.25 1.25 0 0 0 2.5 3v5.75A1.25 1.25 0 0 0 3.75 10H4" />
    </svg>
  );
}

export function CheckGlyph() {
  return (
    <svg {...common}>
      <path d="m3.5 8.5 3 3 6-7" />
    </svg>
  );
}
