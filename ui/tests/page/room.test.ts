// What must stay readable in small windows: the duplicate groups' summaries beside their size
// chips, and the tabs as buttons of their own.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { READY, setUpHarness } from './harness';

const harness = setUpHarness();

type Size = { width: number; height: number };
const SIZES: [number, number][] = [
  [600, 400],
  [680, 500],
  [800, 700],
  [840, 600],
  [1280, 880],
];

describe('duplicate group summaries', () => {
  const GB = 1024 ** 3;
  const file = (path: string, size: number) => ({
    name: path.slice(path.lastIndexOf('\\') + 1),
    path,
    size,
    createdUnix: 1_700_000_000,
    modifiedUnix: 1_700_000_000,
  });
  // Many files and large sizes make the longest figures; two listed files a group let several
  // summaries into the mounted rows.
  const GROUPS = Array.from({ length: 6 }, (_, g) => {
    const size = 1023.9 * GB;
    const fileCount = 12_345 + g;
    return {
      groupId: `g${g}`,
      size,
      totalBytes: fileCount * size,
      fileCount,
      files: [0, 1].map((i) => file(`C:\\Archive ${g}\\recording ${i}.mkv`, size)),
    };
  });

  async function openGroups(viewport: Size) {
    const { page } = await harness.open({
      viewport,
      replies: {
        start_indexing: { value: READY },
        index_status: { value: READY },
        find_duplicate_groups: { value: GROUPS },
        duplicate_scan_status: {
          value: {
            running: false,
            cancelRequested: false,
            scannedFiles: 12,
            totalFiles: 12,
            groupsFound: GROUPS.length,
            progressPercent: 100,
          },
        },
      },
    });
    page.setDefaultTimeout(10000);
    await page.getByRole('button', { name: 'Duplicates', exact: true }).click();
    const find = page.getByRole('button', { name: 'Find duplicates' });
    await expect.poll(() => find.isEnabled()).toBe(true);
    await find.click();
    await page.getByText('12,345 matching files').waitFor();
    return page;
  }

  /**
   * What is wrong with the mounted summaries: a title or second line cut, a chip over the text or
   * past the row, anything outside its slot, slots over one another.
   */
  const faults = (page: Page) =>
    page.getByRole('list', { name: 'Duplicate groups' }).evaluate((list) => {
      const found: string[] = [];
      const textBox = (element: Element) => {
        const range = document.createRange();
        range.selectNodeContents(element);
        return range.getBoundingClientRect();
      };
      const meet = (a: DOMRect, b: DOMRect) =>
        a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      const slots = Array.from(list.querySelectorAll('.dup-slot'), (slot) => ({
        slot,
        box: slot.getBoundingClientRect(),
      })).sort((a, b) => a.box.top - b.box.top);
      slots.forEach(({ slot, box }, index) => {
        const next = slots[index + 1];
        if (next && box.bottom > next.box.top + 0.5) found.push(`slot ${index} meets the next`);
        const summary = slot.querySelector('.dup-summary');
        if (!summary) return;
        const name = summary.querySelector('.dup-count')?.textContent ?? `slot ${index}`;
        const lines = Array.from(summary.querySelectorAll('.dup-title, .dup-sub'));
        for (const line of lines)
          if (line.scrollWidth > line.clientWidth)
            found.push(`${name}: "${line.textContent}" is cut`);
        const row = summary.getBoundingClientRect();
        for (const chip of Array.from(summary.querySelectorAll('.chip'))) {
          const chipBox = chip.getBoundingClientRect();
          if (lines.some((line) => meet(textBox(line), chipBox)))
            found.push(`${name}: "${chip.textContent}" meets the text`);
          if (chipBox.right > row.right + 0.5) found.push(`${name}: "${chip.textContent}" is cut`);
        }
        for (const part of Array.from(summary.querySelectorAll('*'))) {
          const { top, bottom } = part.getBoundingClientRect();
          if (top < box.top - 0.5 || bottom > box.bottom + 0.5)
            found.push(`${name}: ${part.className} leaves its slot`);
        }
      });
      if (!slots.some(({ slot }) => slot.querySelector('.dup-summary')))
        found.push('no summary is mounted');
      return found;
    });

  /** Scrolls the list to `top` and waits for the rows mounted there to be painted. */
  const scrollList = (page: Page, top: number) =>
    page.getByRole('list', { name: 'Duplicate groups' }).evaluate(async (list, to) => {
      list.scrollTop = to;
      for (let frame = 0; frame < 2; frame += 1)
        await new Promise((resolve) => requestAnimationFrame(resolve));
      return {
        bottom: list.scrollTop + list.clientHeight >= list.scrollHeight,
        step: list.clientHeight,
      };
    }, top);

  const summariesShown = (page: Page) => page.locator('.dup-summary .dup-count').allTextContents();

  it.each(SIZES)('at %i x %i read whole, beside their chips', async (width, height) => {
    const page = await openGroups({ width, height });
    // Through the whole list, so that every group's summary is seen.
    const seen = new Set<string>();
    for (let top = 0; ;) {
      const { bottom, step } = await scrollList(page, top);
      expect(await faults(page), `scrolled to ${top}`).toEqual([]);
      for (const shown of await summariesShown(page)) seen.add(shown);
      if (bottom) break;
      top += step;
    }
    expect(seen.size).toBe(GROUPS.length);
  });

  it('at 600 x 400 the list can be scrolled into view whole', async () => {
    const page = await openGroups({ width: 600, height: 400 });
    const view = page.locator('.duplicates-view');
    await view.evaluate((element) => (element.scrollTop = element.scrollHeight));
    const [list, panel] = await Promise.all(
      [page.getByRole('list', { name: 'Duplicate groups' }), view].map((locator) =>
        locator.evaluate((element) => element.getBoundingClientRect().toJSON() as DOMRect),
      ),
    );
    expect(list.bottom).toBeLessThanOrEqual(panel.bottom);
  });

  it('follow the window as it narrows and widens again', async () => {
    const page = await openGroups({ width: 1280, height: 880 });
    for (const [width, height] of [
      [600, 400],
      [800, 700],
      [1280, 880],
    ]) {
      await page.setViewportSize({ width, height });
      await expect.poll(() => faults(page)).toEqual([]);
    }
  });
});

describe('the tab row', () => {
  /** Each tab's box and how far its label overruns the room inside its padding. */
  const tabBoxes = (page: Page) =>
    page.locator('.tab').evaluateAll((tabs) =>
      tabs.map((tab) => {
        const box = tab.getBoundingClientRect();
        const style = getComputedStyle(tab);
        const room =
          tab.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        const range = document.createRange();
        range.selectNodeContents(tab);
        return {
          label: tab.textContent,
          left: box.left,
          right: box.right,
          overrun: range.getBoundingClientRect().width - room,
        };
      }),
    );

  const MIN_GAP = 4;

  it.each([
    [600, 400],
    [700, 500],
    [800, 700],
  ])(
    `at %i x %i the tabs stand ${MIN_GAP} px apart with their labels whole, whichever is active`,
    async (width, height) => {
      const { page } = await harness.open({ viewport: { width, height } });
      const tabs = page.getByRole('navigation', { name: 'Main sections' }).locator('.tab');
      await tabs.first().waitFor();
      const first = await tabBoxes(page);
      for (const label of first.map((tab) => tab.label ?? '')) {
        const tab = page.getByRole('button', { name: label, exact: true });
        await tab.click();
        await expect.poll(() => tab.getAttribute('aria-current')).toBe('page');
        const boxes = await tabBoxes(page);
        const faults = boxes.flatMap((box, index) => {
          const next = boxes[index + 1];
          return [
            ...(next && next.left - box.right < MIN_GAP
              ? [`${box.label} and ${next.label} ${next.left - box.right} px apart`]
              : []),
            ...(box.overrun > 0.5 ? [`${box.label} overruns by ${box.overrun} px`] : []),
          ];
        });
        expect(faults, `with ${label} active`).toEqual([]);
        // Marking another tab moves none.
        const place = ({ left, right }: { left: number; right: number }) => [left, right];
        expect(boxes.map(place)).toEqual(first.map(place));
      }
    },
  );
});
