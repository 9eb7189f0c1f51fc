// How the page looks: element boxes and computed colours in chromium, at the window sizes the
// page allows and in every palette.
import type { Locator, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { THEME_PRESETS, type Palette } from '../../src/themes/presets';
import {
  IDLE,
  coveredPoints,
  startHarness,
  type Harness,
  type OpenPage,
  type PageOptions,
} from './harness';

let harness: Harness;
beforeAll(async () => {
  harness = await startHarness();
});
afterEach(async () => {
  await harness.closePages();
});
afterAll(async () => {
  await harness?.close();
});

const READY = { ...IDLE, ready: true, indexedCount: 412 };
const QUERY = 'Type to search across indexed items...';
const CONTENT_WARNING =
  'Content search reads matching files from disk. Pair it with ext:txt or other filters for the best speed.';
const LONG_FOLDER =
  'C:\\Users\\someone\\Documents\\Projects\\Client work\\2024\\Quarterly planning\\Drafts for review';

function hit(name: string, folder = 'C:\\Users\\someone\\Documents') {
  const dot = name.lastIndexOf('.');
  return {
    name,
    path: `${folder}\\${name}`,
    extension: dot > 0 ? name.slice(dot + 1).toLowerCase() : '',
    size: 2_200_000,
    createdUnix: 1_700_000_000,
    modifiedUnix: 1_700_000_000,
    isDirectory: false,
  };
}

const HITS = Array.from({ length: 40 }, (_, i) => hit(`Quarterly report ${i}.pdf`, LONG_FOLDER));

async function openSearch(options: PageOptions = {}, results: unknown[] = HITS): Promise<OpenPage> {
  const open = await harness.open({
    ...options,
    replies: {
      index_status: { value: READY },
      start_indexing: { value: READY },
      cancel_search: { value: true },
      search_files: { value: results },
      ...options.replies,
    },
  });
  open.page.setDefaultTimeout(10000);
  return open;
}

async function search(page: Page, query = 'report') {
  await page.getByPlaceholder(QUERY).fill(query);
  await page.locator('.result-row').first().waitFor();
}

/** Sets a palette on the root as the theme does, so one open page is seen in every palette. */
const applyPalette = (page: Page, mode: string, palette: Palette) =>
  page.evaluate(
    ([mode, palette]) => {
      const root = document.documentElement;
      root.setAttribute('data-theme', mode);
      for (const [property, value] of Object.entries(palette))
        root.style.setProperty(property, value);
    },
    [mode, palette] as const,
  );

const PALETTES = THEME_PRESETS.flatMap((preset) =>
  (['dark', 'light'] as const).map((mode) => ({
    name: `${preset.id} ${mode}`,
    mode,
    palette: preset[mode],
  })),
);

type Rgba = [number, number, number, number];

function parseColour(text: string): Rgba {
  const parts = text.match(/[\d.]+/g)?.map(Number) ?? [];
  return [parts[0], parts[1], parts[2], parts[3] ?? 1];
}

function luminance([r, g, b]: Rgba): number {
  const channel = (value: number) => {
    const c = value / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

/** The contrast ratio of text over an opaque background. */
function contrast(text: Rgba, background: Rgba): number {
  const [light, dark] = [luminance(text), luminance(background)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

const style = (locator: Locator, ...properties: string[]) =>
  locator.evaluate(
    (element, names) => names.map((name) => getComputedStyle(element).getPropertyValue(name)),
    properties,
  );

async function openRowDelete(page: Page) {
  await page.locator('.result-row').first().click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Delete' }).click();
  return page.getByRole('dialog', { name: 'Delete file?' });
}

async function openDuplicateDelete(page: Page) {
  await page.getByRole('button', { name: 'Duplicates', exact: true }).click();
  const find = page.getByRole('button', { name: 'Find duplicates' });
  await expect.poll(() => find.isEnabled()).toBe(true);
  await find.click();
  await page.getByRole('button', { name: 'Delete duplicate', exact: true }).first().click();
  return page.getByRole('dialog', { name: 'Delete duplicate?' });
}

const DUPLICATES = {
  find_duplicate_groups: {
    value: [
      {
        groupId: 'g',
        size: 4096,
        totalBytes: 8192,
        fileCount: 2,
        files: [
          {
            name: 'a.bin',
            path: `${LONG_FOLDER}\\a.bin`,
            size: 4096,
            createdUnix: 0,
            modifiedUnix: 0,
          },
          { name: 'b.bin', path: 'C:\\b.bin', size: 4096, createdUnix: 0, modifiedUnix: 0 },
        ],
      },
    ],
  },
  duplicate_scan_status: {
    value: {
      running: false,
      cancelRequested: false,
      scannedFiles: 2,
      totalFiles: 2,
      groupsFound: 1,
      progressPercent: 100,
    },
  },
};

describe('destructive buttons', () => {
  it.each([
    ['the row delete dialog', openRowDelete],
    ['the duplicate delete dialog', openDuplicateDelete],
  ])(
    '%s confirms with the danger button, its text at least 4.5:1 in every palette',
    async (_name, openDialog) => {
      const { page } = await openSearch({ replies: DUPLICATES });
      await search(page);
      const dialog = await openDialog(page);
      const confirm = dialog.getByRole('button', { name: 'Delete', exact: true });
      const failures: string[] = [];
      for (const { name, mode, palette } of PALETTES) {
        await applyPalette(page, mode, palette);
        const [background, text] = await style(confirm, 'background-color', 'color');
        const danger = await page.evaluate(() =>
          getComputedStyle(document.body).getPropertyValue('--danger').trim(),
        );
        const expected = await page.evaluate((colour) => {
          const probe = document.createElement('span');
          probe.style.color = colour;
          document.body.append(probe);
          const value = getComputedStyle(probe).color;
          probe.remove();
          return value;
        }, danger);
        const ratio = contrast(parseColour(text), parseColour(background));
        if (background !== expected || ratio < 4.5)
          failures.push(`${name}: ${text} on ${background}, ${ratio.toFixed(2)}:1`);
      }
      expect(failures).toEqual([]);
    },
  );
});

describe('disabled buttons', () => {
  /**
   * Every disabled button in view with each of its texts whose contrast over the button's own
   * face is below `least`, and each disabled accent or danger button that keeps its enabled
   * fill. Colours are composited as painted: backgrounds from the root down over the deepest
   * background, then the opacity of the button and what holds it.
   */
  const unreadableDisabled = (page: Page, least: number) =>
    page.evaluate((least) => {
      type Rgb = [number, number, number];
      const parse = (text: string): [Rgb, number] => {
        const parts = text.match(/[\d.]+/g)?.map(Number) ?? [0, 0, 0, 0];
        return [[parts[0], parts[1], parts[2]], parts[3] ?? 1];
      };
      const over = ([top, alpha]: [Rgb, number], under: Rgb): Rgb =>
        top.map((c, i) => c * alpha + under[i] * (1 - alpha)) as Rgb;
      const luminance = (rgb: Rgb) => {
        const [r, g, b] = rgb.map((value) => {
          const c = value / 255;
          return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const ratio = (a: Rgb, b: Rgb) => {
        const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
        return (light + 0.05) / (dark + 0.05);
      };
      const probe = document.createElement('span');
      document.body.append(probe);
      const resolved = (property: string) => {
        probe.style.color = `var(${property})`;
        return getComputedStyle(probe).color;
      };
      const deepest = parse(resolved('--bg-deep'))[0];
      const fills = [resolved('--accent'), resolved('--danger')];
      probe.remove();
      /** What an element paints under its content, and the opacity it is painted with. */
      const chain = (element: Element) => {
        const line: Element[] = [];
        for (let at: Element | null = element; at; at = at.parentElement) line.unshift(at);
        let face = deepest;
        let under = deepest;
        let opacity = 1;
        for (const at of line) {
          const style = getComputedStyle(at);
          opacity *= Number(style.opacity);
          if (opacity === 1) under = face;
          face = over(parse(style.backgroundColor), face);
        }
        return { face, under, opacity };
      };
      const failures: string[] = [];
      for (const button of Array.from(document.querySelectorAll('button:disabled'))) {
        const box = button.getBoundingClientRect();
        if (box.width === 0 || box.bottom < 0 || box.top > innerHeight) continue;
        const name = button.getAttribute('aria-label') ?? button.textContent ?? '';
        const own = getComputedStyle(button).backgroundColor;
        if (fills.includes(own)) failures.push(`${name}: keeps its enabled fill ${own}`);
        const texts = [button, ...Array.from(button.querySelectorAll('*'))].filter((element) =>
          Array.from(element.childNodes).some(
            (node) => node.nodeType === 3 && node.textContent?.trim(),
          ),
        );
        for (const element of texts) {
          const { face, under, opacity } = chain(element);
          const label = over(parse(getComputedStyle(element).color), face);
          const seen = (rgb: Rgb) => over([rgb, opacity], under);
          const value = ratio(seen(label), seen(face));
          if (value < least)
            failures.push(`${name} / ${element.textContent}: ${value.toFixed(2)}:1`);
        }
      }
      return failures;
    }, least);

  const DELETE_HELD = { delete_path: { hold: true as const } };

  it.each([
    [
      'the Settings view while the desktop settings load',
      { get_desktop_settings: { hold: true as const } },
      async (page: Page) => {
        await page.getByRole('button', { name: 'Settings', exact: true }).click();
        await page.getByRole('button', { name: 'Save desktop settings' }).waitFor();
      },
    ],
    [
      'the Duplicates view before the index is ready',
      { index_status: { value: IDLE }, start_indexing: { value: IDLE } },
      async (page: Page) => {
        await page.getByRole('button', { name: 'Duplicates', exact: true }).click();
        await page.getByRole('button', { name: 'Find duplicates' }).waitFor();
      },
    ],
    [
      'a delete dialog while it deletes',
      DELETE_HELD,
      async (page: Page) => {
        await search(page);
        const dialog = await openRowDelete(page);
        await dialog.getByRole('button', { name: 'Delete', exact: true }).click();
        await dialog.getByRole('button', { name: 'Deleting...' }).waitFor();
      },
    ],
  ])('%s: labels read at least 3:1 on their faces in every palette', async (_, replies, show) => {
    const { page } = await openSearch({ replies });
    await show(page);
    expect(await page.locator('button:disabled').count()).toBeGreaterThan(0);
    const failures: string[] = [];
    for (const { name, mode, palette } of PALETTES) {
      await applyPalette(page, mode, palette);
      for (const failure of await unreadableDisabled(page, 3)) failures.push(`${name}: ${failure}`);
    }
    expect(failures).toEqual([]);
  });
});

describe('overlays', () => {
  /** A layer is solid when an opaque colour lies under it or the backdrop behind it is blurred. */
  const solid = async (locator: Locator) => {
    const [background, filter] = await style(locator, 'background-color', 'backdrop-filter');
    return parseColour(background)[3] === 1 || filter.includes('blur');
  };

  it('the context menu and Quick Look show nothing through them, in every palette', async () => {
    const { page } = await openSearch();
    await search(page);
    const row = page.locator('.result-row').first();
    await row.click({ button: 'right' });
    const menu = page.getByRole('menu');
    await menu.waitFor();
    const seeThrough: string[] = [];
    for (const { name, mode, palette } of PALETTES) {
      await applyPalette(page, mode, palette);
      if (!(await solid(menu))) seeThrough.push(`menu in ${name}`);
    }
    await page.keyboard.press('Escape');
    await row.focus();
    await page.keyboard.press(' ');
    const quickLook = page.getByRole('dialog', { name: /^Quick Look/ });
    for (const { name, mode, palette } of PALETTES) {
      await applyPalette(page, mode, palette);
      if (!(await solid(quickLook))) seeThrough.push(`Quick Look in ${name}`);
    }
    expect(seeThrough).toEqual([]);
  });
});

/** Whether an element shows all of its text: nothing cut off at its right edge. */
const showsWhole = (locator: Locator) =>
  locator.evaluate((element) => element.scrollWidth <= element.clientWidth);

describe('what is acted on is shown whole', () => {
  it('the delete dialogs and the Quick Look path card wrap a long path instead of cutting it', async () => {
    const { page } = await openSearch({ replies: DUPLICATES });
    await search(page);
    const path = HITS[0].path;
    const row = page.locator('.result-row').first();

    await row.focus();
    await page.keyboard.press(' ');
    const card = page
      .getByRole('dialog', { name: /^Quick Look/ })
      .locator('.detail-card.wide dd > span');
    await expect(card.textContent()).resolves.toBe(path);
    expect(await showsWhole(card)).toBe(true);
    await page.keyboard.press('Escape');

    const rowDialog = await openRowDelete(page);
    const rowPath = rowDialog.getByText(path, { exact: true });
    expect(await showsWhole(rowPath)).toBe(true);
    await rowDialog.getByRole('button', { name: 'Cancel' }).click();

    const duplicateDialog = await openDuplicateDelete(page);
    expect(
      await showsWhole(duplicateDialog.getByText(`${LONG_FOLDER}\\a.bin`, { exact: true })),
    ).toBe(true);
  });
});

const box = async (locator: Locator) => {
  const found = await locator.boundingBox();
  if (!found) throw new Error('the element is not shown');
  return found;
};

describe('polish', () => {
  it('the duplicate size field stands as tall as the button beside it', async () => {
    const { page } = await openSearch({ replies: DUPLICATES });
    await page.getByRole('button', { name: 'Duplicates', exact: true }).click();
    const field = await box(
      page.getByRole('spinbutton', { name: 'Minimum duplicate file size in megabytes' }),
    );
    const button = await box(page.getByRole('button', { name: 'Find duplicates' }));
    expect(field.height).toBe(button.height);
    expect(field.y).toBe(button.y);
  });

  it('the theme cards of one row have their tags at one height', async () => {
    const { page } = await harness.open({ viewport: { width: 1280, height: 880 } });
    await page.getByRole('button', { name: 'Themes', exact: true }).click();
    const cards = page.locator('.theme-card');
    await cards.first().waitFor();
    const tags = new Map<number, Set<number>>();
    for (const card of await cards.all()) {
      const top = Math.round((await box(card)).y);
      const tag = Math.round((await box(card.locator('.theme-card-tag'))).y);
      tags.set(top, (tags.get(top) ?? new Set()).add(tag));
    }
    expect([...tags.values()].map((heights) => heights.size)).toEqual(
      [...tags.keys()].map(() => 1),
    );
  });

  it('the summary of a search without rows ends at its limit', async () => {
    const { page } = await openSearch({}, []);
    await page.getByPlaceholder(QUERY).fill('nothing');
    await page.getByText('No items match the current filters.').waitFor();
    await expect(page.locator('.results-summary').textContent()).resolves.toBe(
      '0 shown (limit 200)',
    );
  });

  it('Quick Look takes the focus without a ring around its frame', async () => {
    const { page } = await openSearch();
    await search(page);
    await page.locator('.result-row').first().focus();
    await page.keyboard.press(' ');
    const dialog = page.getByRole('dialog', { name: /^Quick Look/ });
    await expect
      .poll(() => dialog.evaluate((element) => element === document.activeElement))
      .toBe(true);
    expect(await style(dialog, 'outline-style')).toEqual(['none']);
  });
});

/** The rows lying wholly inside the result list's box. */
const wholeRows = (page: Page) =>
  page.locator('.results-list').evaluate((list) => {
    const frame = list.getBoundingClientRect();
    return Array.from(list.querySelectorAll('.result-row')).filter((row) => {
      const { top, bottom } = row.getBoundingClientRect();
      return top >= frame.top - 0.5 && bottom <= frame.bottom + 0.5;
    }).length;
  });

/** Whether every element of a set shares one line: their vertical middles agree. */
const oneLine = (locator: Locator) =>
  locator.evaluateAll((elements) => {
    const middles = elements.map((element) => {
      const { top, height } = element.getBoundingClientRect();
      return top + height / 2;
    });
    return Math.max(...middles) - Math.min(...middles) < 2;
  });

describe('small windows', () => {
  it.each([
    [600, 400, 4, false],
    [700, 500, 3, false],
    [800, 700, 6, true],
  ])(
    'at %i x %i the header and tab row take a line each and %i rows show',
    async (width, height, rows, fullLayout) => {
      const { page } = await openSearch({ viewport: { width, height } });
      await search(page);
      expect(await oneLine(page.locator('.app-header > *, .header-controls > *'))).toBe(true);
      const tabRow = page.getByRole('navigation', { name: 'Main sections' });
      expect(await oneLine(tabRow.locator('.tab, .icon-button, .button'))).toBe(true);
      expect(
        await tabRow.locator('.tabs').evaluate((tabs) => tabs.scrollWidth <= tabs.clientWidth),
      ).toBe(true);
      // The hotkey button ends the row, inside the window.
      const row = await box(tabRow);
      const hotkey = await box(tabRow.getByTitle('Open quick window'));
      expect(row.x + row.width - (hotkey.x + hotkey.width)).toBeLessThanOrEqual(16);
      expect(await page.locator('.filter-grid').count()).toBe(fullLayout ? 1 : 0);
      if (fullLayout) {
        expect(await oneLine(page.locator('.filter-field input'))).toBe(true);
        expect(await oneLine(page.locator('.results-toolbar > *'))).toBe(true);
      }
      expect(await wholeRows(page)).toBeGreaterThanOrEqual(rows);
    },
  );
});

describe('the quick window', () => {
  it.each([
    [960, 620],
    [1140, 730],
  ])(
    "at %i x %i shows five rows whole and the selected file's name and buttons",
    async (width, height) => {
      const { page, emit } = await openSearch({
        viewport: { width, height },
        replies: { load_preview_data_url: { error: 'Preview skipped.' } },
      });
      await emit('kavo-search://window-mode', { mode: 'quick' });
      await search(page);
      await page.locator('.result-row').first().click();
      const pane = page.getByRole('complementary', { name: 'Selected file preview' });
      const name = pane.locator('.preview-name');
      await name.waitFor();
      const inWindow = await page
        .locator('.results-list')
        .evaluate((list) => list.getBoundingClientRect().bottom <= innerHeight);
      expect(inWindow).toBe(true);
      expect(await wholeRows(page)).toBeGreaterThanOrEqual(5);
      for (const part of [
        name,
        pane.getByRole('button', { name: 'Open file' }),
        pane.getByRole('button', { name: 'Reveal folder' }),
      ])
        expect(await coveredPoints(part)).toEqual([]);
    },
  );
});

describe('names in narrow lists', () => {
  const nameWidths = (page: Page) =>
    page
      .locator('.result-row .result-name')
      .evaluateAll((names) => names.map((name) => name.getBoundingClientRect().width));

  it.each([
    ['at the stored split', '0.42'],
    ['with the results column at its narrowest', '0.2'],
    ['with the results column at its widest', '0.8'],
  ])('the quick window keeps a readable name %s', async (_name, ratio) => {
    const { page, emit } = await openSearch({
      viewport: { width: 1140, height: 730 },
      storage: { kavosearch_quick_results_pane_ratio: ratio },
    });
    await emit('kavo-search://window-mode', { mode: 'quick' });
    await search(page);
    await page.getByRole('separator').waitFor();
    expect(Math.min(...(await nameWidths(page)))).toBeGreaterThanOrEqual(140);
  });

  it.each([600, 800])('the full workspace keeps a readable name at %i px', async (width) => {
    const { page } = await openSearch({ viewport: { width, height: 700 } });
    await search(page);
    expect(Math.min(...(await nameWidths(page)))).toBeGreaterThanOrEqual(140);
  });
});

describe('nothing jumps', () => {
  it.each([600, 800])('the content-search warning reads whole at %i px wide', async (width) => {
    const { page } = await openSearch({ viewport: { width, height: 700 } });
    await page.getByPlaceholder(QUERY).fill('content:invoice');
    const warning = page.getByText(CONTENT_WARNING, { exact: true });
    await warning.waitFor();
    // Every line of its text lies inside its box, and the box inside the window, uncovered.
    const outside = await warning.evaluate((element) => {
      const frame = element.getBoundingClientRect();
      const range = document.createRange();
      range.selectNodeContents(element);
      return Array.from(range.getClientRects())
        .filter(
          (line) =>
            line.left < frame.left - 0.5 ||
            line.right > frame.right + 0.5 ||
            line.top < frame.top - 0.5 ||
            line.bottom > frame.bottom + 0.5,
        )
        .map((line) => `${line.left}-${line.right} x ${line.top}-${line.bottom}`)
        .concat(element.scrollWidth > element.clientWidth ? ['cut at its right edge'] : []);
    });
    expect(outside).toEqual([]);
    expect(await coveredPoints(warning)).toEqual([]);
  });

  it.each([
    ['a name search', 'report', 'reports', 'Searching...'],
    [
      'a content search',
      'content:report',
      'content:reports',
      'Searching file contents... hold on tight, this can take a few seconds.',
    ],
  ])(
    '%s moves neither the rows nor the query box from the keystroke to the painted answer',
    async (_name, first, next, pending) => {
      const NEXT = Array.from({ length: 40 }, (_, i) => hit(`Next report ${i}.pdf`, LONG_FOLDER));
      const { page, answer } = await openSearch({
        viewport: { width: 800, height: 700 },
        replies: { search_files: [{ value: HITS }, { hold: true }] },
      });
      await search(page, first);
      const searching = page.getByText(pending, { exact: true });
      await expect.poll(() => searching.count()).toBe(0);
      // Every frame's tops, and each layout the pending line is laid out in, frame or not.
      await page.evaluate(() => {
        const probe = window as unknown as { tops: string[]; sampling: boolean };
        const sample = () => {
          const row = document.querySelector('[data-result-key]');
          const box = document.querySelector('input[aria-label="Search"]');
          probe.tops.push(
            `${row?.getBoundingClientRect().top} ${box?.getBoundingClientRect().top} ${row?.textContent?.slice(0, 12)}`,
          );
        };
        probe.tops = [];
        probe.sampling = true;
        const frame = () => {
          sample();
          if (probe.sampling) requestAnimationFrame(frame);
        };
        frame();
        new MutationObserver(sample).observe(document.body, { childList: true, subtree: true });
      });
      await page.getByPlaceholder(QUERY).fill(next);
      await searching.waitFor();
      await answer('search_files', 1, { value: NEXT });
      await expect.poll(() => searching.count()).toBe(0);
      await page.getByText('Next report 0.pdf', { exact: true }).waitFor();
      const tops = await page.evaluate(() => {
        const probe = window as unknown as { tops: string[]; sampling: boolean };
        probe.sampling = false;
        return probe.tops;
      });
      const places = new Set(tops.map((line) => line.split(' ').slice(0, 2).join(' ')));
      expect([...places]).toHaveLength(1);
      expect(tops.some((line) => line.includes('Next report'))).toBe(true);
    },
  );

  it.each([
    ['full', 600, 400],
    ['full', 800, 700],
    ['quick', 1140, 730],
  ])(
    'in the %s window at %i x %i the searching line covers no text or control, on top, solid and readable in every palette',
    async (mode, width, height) => {
      const { page, emit } = await openSearch({
        viewport: { width, height },
        replies: { search_files: [{ value: HITS }, { hold: true }] },
      });
      if (mode === 'quick') await emit('kavo-search://window-mode', { mode: 'quick' });
      await search(page);
      await page.getByPlaceholder(QUERY).fill('reports');
      const line = page.getByText('Searching...', { exact: true });
      await line.waitFor();
      expect(await coveredPoints(line)).toEqual([]);
      // What lies under it: the lines of every other text, and every control but text fields,
      // whose own box is mostly padding around the text.
      const under = await line.evaluate((pending) => {
        const frame = pending.getBoundingClientRect();
        const meets = (box: DOMRect) =>
          box.width > 0 &&
          box.left < frame.right &&
          frame.left < box.right &&
          box.top < frame.bottom &&
          frame.top < box.bottom;
        const found: string[] = [];
        const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          if (pending.contains(node) || !node.textContent?.trim()) continue;
          const range = document.createRange();
          range.selectNodeContents(node);
          if (Array.from(range.getClientRects()).some(meets)) found.push(node.textContent);
        }
        for (const control of Array.from(
          document.querySelectorAll('button, select, input:not([type="text"])'),
        ))
          if (meets(control.getBoundingClientRect()))
            found.push(control.getAttribute('aria-label') ?? control.outerHTML.slice(0, 60));
        return found;
      });
      expect(under).toEqual([]);
      const unreadable: string[] = [];
      for (const { name, mode, palette } of PALETTES) {
        await applyPalette(page, mode, palette);
        const [color, background, layer] = await style(
          line,
          'color',
          'background-color',
          'background-image',
        );
        const base = parseColour(background);
        const top = parseColour(layer.match(/rgba?\([^)]*\)/)?.[0] ?? 'rgba(0, 0, 0, 0)');
        const face = [0, 1, 2].map((i) => top[i] * top[3] + base[i] * (1 - top[3]));
        const ratio = contrast(parseColour(color), [...face, 1] as Rgba);
        if (base[3] !== 1 || ratio < 4.5) unreadable.push(`${name}: ${ratio.toFixed(2)}:1`);
      }
      expect(unreadable).toEqual([]);
    },
  );

  it.each([
    // A content search shows its warning from the first query on, so only the pill comes next.
    ['full', 600, 400, 'report', 'reports'],
    ['full', 600, 400, 'content:report', 'content:reports'],
    ['full', 800, 700, 'report', 'reports'],
    ['full', 1280, 880, 'report', 'reports'],
    ['quick', 1140, 730, 'report', 'reports'],
    ['quick', 960, 620, 'content:report', 'content:reports'],
  ])(
    'in the %s window at %i x %i the searching line for %s then %s meets no row, button or field and moves no row',
    async (mode, width, height, first, next) => {
      const { page, emit } = await openSearch({
        viewport: { width, height },
        replies: { search_files: [{ value: HITS }, { hold: true }] },
      });
      if (mode === 'quick') await emit('kavo-search://window-mode', { mode: 'quick' });
      await search(page, first);
      const firstRow = page.locator('[data-result-key]').first();
      const before = await firstRow.boundingBox();
      await page.getByPlaceholder(QUERY).fill(next);
      const line = page.locator('.search-pending');
      await line.waitFor();
      const met = await line.evaluate((pending) => {
        const frame = pending.getBoundingClientRect();
        const found: string[] = [];
        if (frame.width === 0 || frame.right > innerWidth || frame.bottom > innerHeight)
          found.push('itself, outside the window');
        for (const other of Array.from(
          document.querySelectorAll('[data-result-key], button, input, select, textarea'),
        )) {
          const box = other.getBoundingClientRect();
          if (
            box.width > 0 &&
            box.left < frame.right &&
            frame.left < box.right &&
            box.top < frame.bottom &&
            frame.top < box.bottom
          )
            found.push(other.getAttribute('aria-label') ?? other.outerHTML.slice(0, 60));
        }
        return found;
      });
      expect(met).toEqual([]);
      expect(await firstRow.boundingBox()).toEqual(before);
    },
  );

  it('switching tabs moves no tab', async () => {
    const { page } = await harness.open();
    const tabs = page.locator('.tab');
    await tabs.first().waitFor();
    const boxes = () =>
      tabs.evaluateAll((all) => all.map((tab) => tab.getBoundingClientRect().toJSON()));
    const before = await boxes();
    await page.getByRole('button', { name: 'Duplicates', exact: true }).click();
    await expect
      .poll(() =>
        page.getByRole('button', { name: 'Duplicates', exact: true }).getAttribute('aria-current'),
      )
      .toBe('page');
    expect(await boxes()).toEqual(before);
  });

  it('the result list and the quick preview pane have the thin scroll bar that lights while scrolling', async () => {
    const { page, emit } = await openSearch({ viewport: { width: 1140, height: 730 } });
    await emit('kavo-search://window-mode', { mode: 'quick' });
    await search(page);
    for (const panel of [
      page.locator('.results-list'),
      page.getByRole('complementary', { name: 'Selected file preview' }),
    ]) {
      expect(await panel.getAttribute('data-scroll-panel')).toBe('');
    }
    const list = page.locator('.results-list');
    await list.evaluate((element) => element.scrollBy(0, 120));
    await expect.poll(() => list.getAttribute('data-scroll-state')).toBe('active');
  });
});

type Box = { left: number; top: number; right: number; bottom: number };
const overlaps = (a: Box, b: Box) =>
  a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

describe('"Load more"', () => {
  const FULL = Array.from({ length: 200 }, (_, i) => hit(`Quarterly report ${i}.pdf`, LONG_FOLDER));

  /** The results area's box, the button's, and the rows in view, with the index of each. */
  const boxes = (page: Page) =>
    page.locator('.results-column').evaluate((column) => {
      const plain = (element: Element) => {
        const { left, top, right, bottom } = element.getBoundingClientRect();
        return { left, top, right, bottom };
      };
      const list = column.querySelector('.results-list')!;
      const frame = plain(list);
      const button = column.querySelector('.load-more');
      const rows = Array.from(list.querySelectorAll<HTMLElement>('.result-row'), (row) => ({
        offset: new DOMMatrix(getComputedStyle(row).transform).m42,
        ...plain(row),
      }))
        .filter((row) => row.bottom > frame.top && row.top < frame.bottom)
        .sort((a, b) => a.offset - b.offset);
      return { area: plain(column), frame, button: button && plain(button), rows };
    });

  it.each([
    ['full', 600, 400],
    ['full', 800, 700],
    ['full', 1280, 880],
    ['quick', 600, 400],
    ['quick', 800, 700],
    ['quick', 1280, 880],
  ])(
    'in the %s window at %i x %i it shows without scrolling, centred 8 px above the bottom of the results, and no row stays under it at the end',
    async (mode, width, height) => {
      const { page, emit } = await openSearch({ viewport: { width, height } }, FULL);
      if (mode === 'quick') await emit('kavo-search://window-mode', { mode: 'quick' });
      await search(page);
      const more = page.getByRole('button', { name: 'Load more (+200)' });
      await more.waitFor();
      expect(await coveredPoints(more)).toEqual([]);
      const start = await boxes(page);
      const button = start.button!;
      expect(
        Math.abs((button.left + button.right) / 2 - (start.area.left + start.area.right) / 2),
      ).toBeLessThanOrEqual(1);
      expect(Math.abs(start.area.bottom - button.bottom - 8)).toBeLessThanOrEqual(1);

      const list = page.locator('.results-list');
      await list.evaluate((element) => element.scrollTo(0, element.scrollHeight));
      const pitch = start.rows[1].offset - start.rows[0].offset;
      await expect
        .poll(async () => (await boxes(page)).rows.at(-1)?.offset)
        .toBe((FULL.length - 1) * pitch);
      const end = await boxes(page);
      expect(end.button).toEqual(button);
      expect(end.rows.filter((row) => overlaps(row, button))).toEqual([]);
      expect(end.rows.at(-1)!.bottom).toBeLessThanOrEqual(button.top);
      expect(await coveredPoints(more)).toEqual([]);
    },
  );
});

describe('highlights cut by an ellipsis', () => {
  // Matches side by side the whole length: wherever the ellipsis cuts, a match is cut with it.
  // Each prefix moves the cut to another point in a match.
  const TILED = ['', 'a', 'ab', 'abc', 'abcd', 'abcde'].map((prefix) =>
    hit(`${prefix}${'txt'.repeat(60)}`, `C:\\${'txt'.repeat(80)}`),
  );
  const TEXT = 'rgb(0, 0, 255)';
  const MARK = 'rgb(255, 0, 0)';

  /**
   * An element's screenshot read back through a canvas in the page: its width, its last column
   * with a text pixel (the ellipsis, when cut) and the columns right of it that hold a highlight
   * pixel.
   */
  async function paintedColumns(page: Page, element: Locator) {
    const png = (await element.screenshot()).toString('base64');
    return page.evaluate(async (data) => {
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d')!;
      context.drawImage(image, 0, 0);
      const { data: pixels, width, height } = context.getImageData(0, 0, image.width, image.height);
      const at = (x: number, y: number) =>
        pixels.slice((y * width + x) * 4, (y * width + x) * 4 + 3);
      const columns = (test: (r: number, g: number, b: number) => boolean) =>
        Array.from({ length: width }, (_, x) => x).filter((x) =>
          Array.from({ length: height }, (_, y) => at(x, y)).some(([r, g, b]) => test(r, g, b)),
        );
      const text = columns((r, g, b) => b - Math.max(r, g) > 80);
      const mark = columns((r, g, b) => r - Math.max(g, b) > 80);
      const end = Math.max(-1, ...text);
      return { width, textEnd: end, past: mark.filter((x) => x > end) };
    }, png);
  }

  /** Colours that tell text, highlight and row apart in every pixel. */
  const paintApart = (page: Page) =>
    page.evaluate(
      ([text, mark]) => {
        const root = document.documentElement.style;
        for (const name of ['--text-main', '--text-muted', '--highlight-text'])
          root.setProperty(name, text);
        root.setProperty('--highlight-bg', mark);
      },
      [TEXT, MARK],
    );

  /** The names and paths of the rows found for `query` in a window of the mode and size given. */
  async function rowTexts(
    [mode, width, height]: [string, number, number],
    rows: unknown[],
    query: string,
  ) {
    const { page, emit } = await openSearch({ viewport: { width, height } }, rows);
    if (mode === 'quick') await emit('kavo-search://window-mode', { mode: 'quick' });
    await search(page, query);
    await paintApart(page);
    const texts = page.locator('.result-row .result-name, .result-row .result-path');
    expect(await texts.count()).toBe(rows.length * 2);
    return { page, texts: await texts.all() };
  }

  it.each([
    ['full', 600, 400],
    ['full', 800, 700],
    ['full', 1280, 880],
    ['quick', 1140, 730],
  ])(
    'in the %s window at %i x %i nothing of a match paints after the ellipsis',
    async (mode, width, height) => {
      const { page, texts } = await rowTexts([mode, width, height], TILED, 'txt');
      const failures: string[] = [];
      // Each is scrolled into view for its screenshot.
      for (const text of texts) {
        const found = await paintedColumns(page, text);
        expect(found.textEnd).toBeGreaterThan(0);
        if (found.past.length)
          failures.push(`${await text.textContent()}: ${found.past.join(',')}`);
      }
      expect(failures).toEqual([]);
    },
  );

  // One long match that starts early, and a short one followed by more text: both are cut where
  // the room ends, the part of the match before the ellipsis still highlighted.
  const LONG_MATCH = 'quarterly planning review draft for the client meeting in spring';
  const CUT_INSIDE = [
    hit(`memo ${LONG_MATCH}.txt`),
    hit(`final FINAL report draft txt ${LONG_MATCH} copy 15 and what follows.txt`),
  ];
  // Less than the widest letter: the ellipsis follows the last letter that fits whole.
  const SLACK = 14;

  it.each([
    ['full', 600, 400],
    ['full', 800, 700],
    ['quick', 1140, 730],
    ['quick', 960, 620],
  ])(
    'in the %s window at %i x %i a name cut inside its match paints up to the end of its room',
    async (mode, width, height) => {
      const { page, texts } = await rowTexts([mode, width, height], CUT_INSIDE, LONG_MATCH);
      const failures: string[] = [];
      for (const text of texts) {
        const cut = await text.evaluate((element) => element.scrollWidth > element.clientWidth);
        const found = await paintedColumns(page, text);
        const gap = found.width - 1 - found.textEnd;
        if (!cut || gap > SLACK || found.past.length)
          failures.push(
            `${await text.textContent()}: cut ${cut}, ${gap} px left, highlight past at ${found.past.join(',')}`,
          );
      }
      expect(failures).toEqual([]);
    },
  );
});

describe('matches marked in right-to-left names', () => {
  const FOLDER = 'C:\\ארכיון\\דוחות שנתיים';
  // Latin inside right-to-left text, right-to-left inside Latin, digits, and a right-to-left
  // match just before the extension.
  const CASES: [string, string][] = [
    ['דוח התקציב zqcutmarker השנתי של המחלקה.txt', 'zqcutmarker'],
    ['تقرير الميزانية الختامي.txt', 'الختامي'],
    ['דוח התקציב הסופי.txt', 'הסופי'],
    ['Budget report הסופי final.txt', 'הסופי'],
    ['דוח 2024 השנתי.txt', '2024'],
    ['סיכום 1,250 שקלים.txt', '250'],
  ];

  /**
   * The letters of each row's name and path in the order they are painted, beside those of the
   * same text drawn unmarked in the same place.
   */
  const paintedOrders = (page: Page) =>
    page.evaluate(() => {
      const painted = (element: Element) => {
        const letters: { x: number; letter: string }[] = [];
        const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          let at = 0;
          for (const letter of node.textContent ?? '') {
            const range = document.createRange();
            range.setStart(node, at);
            range.setEnd(node, at + letter.length);
            const box = range.getBoundingClientRect();
            if (letter.trim()) letters.push({ x: box.left + box.width / 2, letter });
            at += letter.length;
          }
        }
        return letters
          .sort((a, b) => a.x - b.x)
          .map((each) => each.letter)
          .join('');
      };
      const texts = document.querySelectorAll('.result-row .result-name, .result-row .result-path');
      return Array.from(texts, (element) => {
        const plain = element.cloneNode(false) as Element;
        plain.textContent = element.textContent;
        element.after(plain);
        const order = { marked: painted(element), unmarked: painted(plain) };
        plain.remove();
        return order;
      });
    });

  it.each([
    ['full', 600, 400],
    ['full', 1280, 880],
    ['quick', 1140, 730],
    ['quick', 960, 620],
  ])(
    'in the %s window at %i x %i a marked name reads as it does unmarked',
    async (mode, width, height) => {
      const rows = CASES.map(([name]) => hit(name, FOLDER));
      const { page, emit } = await openSearch({ viewport: { width, height } }, rows);
      if (mode === 'quick') await emit('kavo-search://window-mode', { mode: 'quick' });
      const failures: string[] = [];
      for (const [name, query] of CASES) {
        await search(page, query);
        // Both the name and the path of its own row show the match.
        const marks = page.locator('.result-row').filter({ hasText: name }).locator('mark');
        await expect.poll(() => marks.allTextContents()).toEqual([query, query]);
        for (const { marked, unmarked } of await paintedOrders(page))
          if (marked !== unmarked) failures.push(`${query}: drawn ${marked}, unmarked ${unmarked}`);
      }
      expect(failures).toEqual([]);
    },
  );
});

describe('contrast', () => {
  /**
   * Every text in view that reads below its least contrast (4.5:1, or 3:1 for large text: 24 px,
   * or 18.66 px bold), and every match band that neither stands out from its row by 3:1 nor has
   * letters that differ from the rest of their line by 1.5:1. Colours are composited as painted:
   * each box's background colour and the colours of its gradients (either end of each, the
   * window's glows present or not) over what lies under it, from the root down; the text itself
   * over each face so found, the worst counting.
   */
  const unreadable = (page: Page) =>
    page.evaluate(() => {
      type Rgb = [number, number, number];
      type Rgba = [number, number, number, number];
      const colours = (text: string): Rgba[] =>
        Array.from(text.matchAll(/rgba?\(([^)]*)\)/g), (match) => {
          const parts = match[1].split(',').map(Number);
          return [parts[0], parts[1], parts[2], parts[3] ?? 1];
        });
      const over = ([r, g, b, a]: Rgba, under: Rgb): Rgb =>
        [r, g, b].map((c, i) => c * a + under[i] * (1 - a)) as Rgb;
      const luminance = (rgb: Rgb) => {
        const [r, g, b] = rgb.map((value) => {
          const c = value / 255;
          return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const ratio = (a: Rgb, b: Rgb) => {
        const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
        return (light + 0.05) / (dark + 0.05);
      };
      const key = (rgb: Rgb) => rgb.map(Math.round).join(',');
      const faceCache = new Map<Element, Rgb[]>();
      /** The colours an element's box may show under its text. */
      const faces = (element: Element): Rgb[] => {
        const known = faceCache.get(element);
        if (known) return known;
        const under = element.parentElement
          ? faces(element.parentElement)
          : [[255, 255, 255] as Rgb];
        const style = getComputedStyle(element);
        let found = under;
        const layers = colours(style.backgroundImage);
        if (layers.length > 0) {
          const next = new Map<string, Rgb>();
          for (const face of found) {
            next.set(key(face), face);
            for (const layer of layers) {
              const seen = over(layer, face);
              next.set(key(seen), seen);
            }
          }
          found = [...next.values()];
        }
        const [fill] = colours(style.backgroundColor);
        if (fill && fill[3] > 0) found = found.map((face) => over(fill, face));
        faceCache.set(element, found);
        return found;
      };
      const worst = (text: Rgba, element: Element) =>
        Math.min(...faces(element).map((face) => ratio(over(text, face), face)));
      const failures: string[] = [];
      const texts = Array.from(document.querySelectorAll('body *')).filter((element) =>
        Array.from(element.childNodes).some(
          (node) => node.nodeType === 3 && node.textContent?.trim(),
        ),
      );
      for (const element of texts) {
        const box = element.getBoundingClientRect();
        if (!box.width || !box.height || box.bottom < 0 || box.top > innerHeight) continue;
        if (!element.checkVisibility({ visibilityProperty: true, opacityProperty: true })) continue;
        if (element.closest('button:disabled, option, [aria-hidden="true"]')) continue;
        const style = getComputedStyle(element);
        const size = parseFloat(style.fontSize);
        const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
        const least = large ? 3 : 4.5;
        const value = worst(colours(style.color)[0], element);
        const name = `${element.tagName.toLowerCase()}.${element.className || '-'} "${element.textContent?.trim().slice(0, 24)}"`;
        if (value < least) failures.push(`${name}: ${value.toFixed(2)}:1`);
        if (element.classList.contains('match-highlight')) {
          const row = element.parentElement!;
          const band = colours(style.textDecorationColor)[0];
          const stand = Math.min(...faces(row).map((face) => ratio(over(band, face), face)));
          const rest = colours(getComputedStyle(row).color)[0];
          const differ = Math.min(
            ...faces(row).map((face) =>
              ratio(over(colours(style.color)[0], face), over(rest, face)),
            ),
          );
          const onBand = Math.min(
            ...faces(row).map((face) =>
              ratio(over(colours(style.color)[0], over(band, face)), over(band, face)),
            ),
          );
          if (stand < 3 && differ < 1.5)
            failures.push(`${name}: band ${stand.toFixed(2)}:1, letters ${differ.toFixed(2)}:1`);
          if (onBand < least) failures.push(`${name} on its band: ${onBand.toFixed(2)}:1`);
        }
      }
      return [...new Set(failures)];
    });

  const openTab = (name: string) => async (page: Page) => {
    await page.getByRole('button', { name, exact: true }).click();
  };

  it.each([
    ['the Search view', 'full', undefined],
    ['the quick window with a row selected', 'quick', undefined],
    ['the Duplicates view', 'full', openTab('Duplicates')],
    ['the Settings view', 'full', openTab('Settings')],
    ['the Themes view', 'full', openTab('Themes')],
    ['the Syntax view', 'full', openTab('Syntax')],
    ['the About view', 'full', openTab('About')],
    [
      'Quick Look',
      'full',
      async (page: Page) => {
        await page.locator('.result-row').first().press(' ');
        await page.getByRole('dialog', { name: /^Quick Look/ }).waitFor();
      },
    ],
  ] as const)('%s reads in every palette', async (_scene, mode, show) => {
    const { page, emit } = await openSearch({
      viewport: { width: 1280, height: 880 },
      replies: { ...DUPLICATES, load_preview_data_url: { error: 'Preview skipped.' } },
    });
    if (mode === 'quick') await emit('kavo-search://window-mode', { mode: 'quick' });
    await search(page);
    if (mode === 'quick') await page.locator('.result-row').first().click();
    await page.locator('.match-highlight').first().waitFor();
    await show?.(page);
    await page.mouse.move(0, 0);
    const failures: string[] = [];
    for (const { name, mode, palette } of PALETTES) {
      await applyPalette(page, mode, palette);
      for (const failure of await unreadable(page)) failures.push(`${name}: ${failure}`);
    }
    expect(failures).toEqual([]);
  });
});
