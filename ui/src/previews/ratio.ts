export const RATIO_RESET = 0.42;
const RATIO_MIN = 0.2;
const RATIO_MAX = 0.8;
const RESULTS_MIN = 320;
const PREVIEW_MIN = 360;
export const SPLITTER_WIDTH = 16;
const KEY_STEP = 0.02;

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** The split ratio to show in a results stage of the given width. */
export function clampPaneRatio(ratio: unknown, width: number): number {
  const number = typeof ratio === 'string' && ratio.trim() !== '' ? Number(ratio) : ratio;
  const r =
    typeof number === 'number' && Number.isFinite(number)
      ? clamp(number, RATIO_MIN, RATIO_MAX)
      : RATIO_RESET;
  if (!Number.isFinite(width) || width <= 0) return r;
  const low = RESULTS_MIN / width;
  const high = (width - PREVIEW_MIN - SPLITTER_WIDTH) / width;
  if (!Number.isFinite(low) || !Number.isFinite(high) || high <= low) return 0.5;
  return clamp(r, low, high);
}

// Key steps are stored as decimal text, so they drop the binary rounding of 0.42 + 0.02.
const tidy = (ratio: number) => Math.round(ratio * 1e6) / 1e6;

/** The ratio a splitter key stores, or null for a key the splitter ignores. */
export function splitterKeyRatio(key: string, ratio: number, width: number): number | null {
  switch (key) {
    case 'ArrowLeft':
      return tidy(clampPaneRatio(ratio - KEY_STEP, width));
    case 'ArrowRight':
      return tidy(clampPaneRatio(ratio + KEY_STEP, width));
    case 'Home':
      return 0.3;
    case 'End':
      return 0.7;
    default:
      return null;
  }
}

/** The ratio a drag stores with the pointer at clientX over a stage at [left, left + width). */
export function dragRatio(clientX: number, left: number, width: number): number {
  return clampPaneRatio((clientX - left - SPLITTER_WIDTH / 2) / width, width);
}
