// Where the focus goes, what the empty states claim while a search is still to answer, and how
// row thumbnails load.
import { describe, expect, it } from 'vitest';
import { READY, setUpHarness, type OpenPage, type PageOptions } from './harness';

const harness = setUpHarness();

const file = (name: string, extension: string, n = 0) => ({
  name,
  path: `C:\\work\\${name}`,
  extension,
  size: 4096,
  createdUnix: 1_700_000_000,
  modifiedUnix: 1_700_000_000 + n,
  isDirectory: false,
});
const keyOf = (row: ReturnType<typeof file>) => `${row.path}:${row.modifiedUnix}`;
const many = (count: number, extension: string) =>
  Array.from({ length: count }, (_, n) =>
    file(`item-${String(n).padStart(4, '0')}.${extension}`, extension, count - n),
  );

const QUERY = 'Type to search across indexed items...';

async function open(options: PageOptions & { quick?: boolean } = {}): Promise<OpenPage> {
  const opened = await harness.open({
    viewport: { width: 1200, height: 800 },
    ...options,
    replies: {
      index_status: { value: READY },
      cancel_search: { value: true },
      load_preview_data_url: { error: 'Preview skipped: file too large (99999999 bytes).' },
      ...options.replies,
    },
  });
  if (options.quick) await opened.emit('kavo-search://window-mode', { mode: 'quick' });
  return opened;
}

async function search(opened: OpenPage, text: string) {
  await opened.page.getByPlaceholder(QUERY).fill(text);
  await opened.page.locator('.result-row').first().waitFor();
}

const focused = (opened: OpenPage) =>
  opened.page.evaluate(() => {
    const element = document.activeElement;
    return (
      element?.getAttribute('data-result-key') ??
      element?.getAttribute('aria-label') ??
      element?.tagName
    );
  });

describe('focus', () => {
  it('Quick Look takes a key pressed right after the one that opened it, in the same frame', async () => {
    const opened = await open({ replies: { search_files: { value: many(3, 'txt') } } });
    await search(opened, 'item');
    await opened.page.locator('.result-row').first().focus();
    // Two key events with no frame between them; the page's updates settle in between.
    await opened.page.evaluate(async () => {
      const press = (key: string) =>
        document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
      press(' ');
      await Promise.resolve();
      press('ArrowDown');
    });
    await opened.page.getByRole('dialog', { name: 'Quick Look: item-0001.txt' }).waitFor();
  });

  it('goes back to the row Quick Look was opened from, after stepping to the last of 5,000 rows', async () => {
    const rows = many(5000, 'txt');
    const opened = await open({ quick: true, replies: { search_files: { value: rows } } });
    await search(opened, 'item');
    const first = opened.page.locator('.result-row').first();
    await first.focus();
    await first.press(' ');
    await opened.page.getByRole('dialog', { name: 'Quick Look: item-0000.txt' }).waitFor();
    await opened.page.keyboard.press('End');
    await opened.page.getByRole('dialog', { name: 'Quick Look: item-4999.txt' }).waitFor();
    // The list follows Quick Look to the last row, and lets the first one go.
    await expect
      .poll(() =>
        opened.page.locator(`[data-result-key="${keyOf(rows[0]).replace(/\\/g, '\\\\')}"]`).count(),
      )
      .toBe(0);
    await opened.page.keyboard.press('Escape');
    await expect.poll(() => focused(opened)).toBe(keyOf(rows[0]));
    const inView = await opened.page.evaluate(() => {
      const row = document.activeElement!.getBoundingClientRect();
      const list = document.querySelector('.results-list')!.getBoundingClientRect();
      return row.top >= list.top && row.bottom <= list.bottom;
    });
    expect(inView).toBe(true);
  });

  it('stays in the name field when a rename is refused, so that typing goes on there', async () => {
    const report = file('report.txt', 'txt');
    const opened = await open({
      replies: { search_files: { value: [report] }, rename_path: { hold: true } },
    });
    await search(opened, 'report');
    await opened.page.locator('.result-row').first().click({ button: 'right' });
    await opened.page.getByRole('menu').getByRole('menuitem', { name: 'Rename' }).click();
    const field = opened.page.getByRole('dialog', { name: 'Rename file' }).getByLabel('New name');
    await field.fill('taken.txt');
    await field.press('Enter');
    await expect.poll(() => field.isDisabled()).toBe(true);
    await opened.answer('rename_path', 0, { error: 'An item with that name already exists.' });
    await opened.page
      .getByRole('alert')
      .getByText('Failed to rename item: An item with that name already exists.')
      .waitFor();
    await expect.poll(() => focused(opened)).toBe('INPUT');
    await opened.page.keyboard.type('2');
    expect(await field.inputValue()).toBe('taken.txt2');
  });

  it('goes to the splitter when it is clicked', async () => {
    const opened = await open({
      quick: true,
      replies: { search_files: { value: [file('a.txt', 'txt')] } },
    });
    await search(opened, 'a');
    const splitter = opened.page.getByRole('separator', {
      name: 'Resize quick results and preview panels',
    });
    await splitter.click();
    expect(await focused(opened)).toBe('Resize quick results and preview panels');
    await opened.page.keyboard.press('End');
    expect((await opened.storage()).kavosearch_quick_results_pane_ratio).toBe('0.7');
  });
});

describe('empty states while the first word is typed', () => {
  it.each([
    ['the full workspace', false, 'No items match the current filters.'],
    ['the quick window', true, 'No results match the current filters'],
  ])('%s says nothing matches only once the search has answered', async (_, quick, line) => {
    const opened = await open({ quick, clock: true, replies: { search_files: { hold: true } } });
    await opened.page.getByPlaceholder(QUERY).fill('q');
    await opened.page.getByRole('button', { name: 'Clear search' }).waitFor();
    expect(await opened.page.getByText(line).count()).toBe(0);
    await opened.page.clock.runFor(130);
    await expect.poll(async () => (await opened.calls('search_files')).length).toBe(1);
    await opened.page.getByText('Searching...').waitFor();
    expect(await opened.page.getByText(line).count()).toBe(0);
    await opened.answer('search_files', 0, { value: [] });
    await opened.page.getByText(line).waitFor();
  });
});

describe('row thumbnails', () => {
  it('are decoded off the main thread, lazily, at the size of their square', async () => {
    const opened = await open({ replies: { search_files: { value: many(40, 'png') } } });
    // Every thumbnail as it enters the list: asset URLs fail here, and a failed one leaves.
    await opened.page.evaluate(() => {
      const seen: {
        decoding: string;
        loading: string;
        width: string | null;
        height: string | null;
        box: number[];
      }[] = [];
      (window as unknown as { thumbnails: typeof seen }).thumbnails = seen;
      new MutationObserver((changes) => {
        for (const change of changes)
          for (const node of Array.from(change.addedNodes)) {
            const image =
              node instanceof Element
                ? (node.querySelector('img.preview-media') ??
                  (node.matches('img.preview-media') ? node : null))
                : null;
            if (!image) continue;
            const box = image.getBoundingClientRect();
            seen.push({
              decoding: image.getAttribute('decoding') ?? '',
              loading: image.getAttribute('loading') ?? '',
              width: image.getAttribute('width'),
              height: image.getAttribute('height'),
              box: [box.width, box.height],
            });
          }
      }).observe(document.body, { childList: true, subtree: true });
    });
    await search(opened, 'item');
    const seen = await opened.page.evaluate(
      () => (window as unknown as { thumbnails: { box: number[] }[] }).thumbnails,
    );
    expect(seen.length).toBeGreaterThan(0);
    for (const image of seen) {
      expect(image).toMatchObject({
        decoding: 'async',
        loading: 'lazy',
        width: String(image.box[0]),
        height: String(image.box[1]),
      });
    }
  });
});
