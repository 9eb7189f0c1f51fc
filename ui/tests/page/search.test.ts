// The Search view and its result list, against the fake channel.
import type { Locator } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { READY, setUpHarness, type PageOptions, type Replies } from './harness';

const harness = setUpHarness();

const QUERY = 'Type to search across indexed items...';

function hit(name: string, changes: Record<string, unknown> = {}) {
  const dot = name.lastIndexOf('.');
  return {
    name,
    path: `C:\\data\\${name}`,
    extension: dot > 0 ? name.slice(dot + 1).toLowerCase() : '',
    size: 2048,
    createdUnix: 1_700_000_000,
    modifiedUnix: 1_700_000_000,
    isDirectory: false,
    ...changes,
  };
}

const older = (name: string, seconds: number) =>
  hit(name, { modifiedUnix: 1_700_000_000 + seconds });
const hits = (count: number, prefix = 'file') =>
  Array.from({ length: count }, (_, i) => hit(`${prefix}-${i}.txt`));

async function openSearch(options: PageOptions & { replies?: Replies } = {}) {
  const opened = await harness.open({
    ...options,
    replies: {
      index_status: { value: READY },
      start_indexing: { value: READY },
      cancel_search: { value: true },
      search_files: { value: [] },
      ...options.replies,
    },
  });
  const box = opened.page.getByPlaceholder(QUERY);
  const commands = async () =>
    (await opened.calls())
      .map((call) => call.command)
      .filter((c) => c === 'cancel_search' || c === 'search_files');
  const rowNames = () => opened.page.locator('.result-row .result-name').allTextContents();
  return { ...opened, box, commands, rowNames };
}

describe('when a search goes out', () => {
  it('sends nothing for 130 ms, then cancel_search and one search_files', async () => {
    const { page, box, commands, calls } = await openSearch({ clock: true });
    await box.pressSequentially('r');
    expect(await commands()).toEqual(['cancel_search']);
    await page.clock.runFor(129);
    expect(await commands()).toEqual(['cancel_search']);
    await page.clock.runFor(1);
    expect(await commands()).toEqual(['cancel_search', 'cancel_search', 'search_files']);
    expect((await calls('search_files'))[0].args).toEqual({
      query: 'r',
      extension: '',
      limit: 200,
    });
  });

  it('sends one search for ten keystrokes 50 ms apart, with the whole text', async () => {
    const { page, box, calls } = await openSearch({ clock: true });
    for (const letter of 'invoice-24') {
      await box.press(letter);
      await page.clock.runFor(50);
    }
    await page.clock.runFor(130);
    expect((await calls('search_files')).map((call) => call.args.query)).toEqual(['invoice-24']);
  });

  it('sends nothing at all for blanks, while the clear button shows', async () => {
    const { page, box, commands } = await openSearch({ clock: true });
    await box.pressSequentially('   ');
    await page.clock.runFor(1000);
    expect(await commands()).toEqual([]);
    await page.getByRole('button', { name: 'Clear search' }).waitFor();
  });

  it('searches only "Created after" after 320 ms, without a query or an upper bound', async () => {
    const { page, calls } = await openSearch({ clock: true });
    await page.getByLabel('Created after', { exact: true }).fill('2024-03-10');
    await page.clock.runFor(319);
    expect(await calls('search_files')).toEqual([]);
    await page.clock.runFor(1);
    const [{ args }] = await calls('search_files');
    const start = await page.evaluate(() => new Date(2024, 2, 10).getTime() / 1000);
    expect(args).toEqual({
      query: '',
      extension: '',
      minCreatedUnix: start,
      min_created_unix: start,
      limit: 200,
    });
  });

  it('waits 560 ms for a content operator and says what it does', async () => {
    const { page, box, calls } = await openSearch({
      clock: true,
      replies: { search_files: { hold: true } },
    });
    await box.fill('ext:txt content:"invoice number"');
    await page
      .getByText(
        'Content search reads matching files from disk. Pair it with ext:txt or other filters for the best speed.',
      )
      .waitFor();
    await page.clock.runFor(559);
    expect(await calls('search_files')).toEqual([]);
    await page.clock.runFor(1);
    expect(await calls('search_files')).toHaveLength(1);
    await page
      .getByText('Searching file contents... hold on tight, this can take a few seconds.')
      .waitFor();
  });

  it('drops a reply that arrives after the query changed, even the only one', async () => {
    const { page, box, answer, rowNames } = await openSearch({
      clock: true,
      replies: { search_files: { hold: true } },
    });
    await box.fill('old');
    await page.clock.runFor(130);
    await box.fill('new');
    await answer('search_files', 0, { value: [hit('old.txt')] });
    await page.getByText('Searching...').waitFor();
    expect(await rowNames()).toEqual([]);
    await page.clock.runFor(130);
    await answer('search_files', 1, { value: [hit('new.txt')] });
    await expect.poll(rowNames).toEqual(['new.txt']);
    expect(await page.getByText('Searching...').count()).toBe(0);
  });

  it('shows a failure as its text, with no rows', async () => {
    const { page, box, rowNames } = await openSearch({
      replies: { search_files: { error: 'Invalid search payload: x' } },
    });
    await box.fill('a');
    await page.getByText('Invalid search payload: x').waitFor();
    expect(await rowNames()).toEqual([]);
  });

  it('sends no request when only the kind tab or the sort changes', async () => {
    const { page, box, commands, rowNames } = await openSearch({
      replies: { search_files: { value: [hit('a.txt'), hit('b.mp4')] } },
    });
    await box.fill('a');
    await expect.poll(rowNames).toHaveLength(2);
    const before = await commands();
    await page.getByRole('button', { name: /^Media/ }).click();
    await page.getByLabel('Sort').selectOption('name');
    await expect.poll(rowNames).toEqual(['b.mp4']);
    expect(await commands()).toEqual(before);
  });
});

describe('Load more', () => {
  it('adds the default twice, and the next letter searches with the default again', async () => {
    // Each reply as long as its limit, so the button stays.
    const { page, box, calls } = await openSearch({
      replies: {
        search_files: [
          { value: hits(200) },
          { value: hits(400) },
          { value: hits(600) },
          { value: hits(200) },
        ],
      },
    });
    await box.fill('file');
    const more = page.getByRole('button', { name: 'Load more (+200)' });
    await more.click();
    await expect.poll(async () => (await calls('search_files')).length).toBe(2);
    await more.click();
    await expect.poll(async () => (await calls('search_files')).length).toBe(3);
    await box.press('s');
    await expect.poll(async () => (await calls('search_files')).length).toBe(4);
    expect((await calls('search_files')).map((call) => call.args.limit)).toEqual([
      200, 400, 600, 200,
    ]);
  });

  it.each([
    [
      'one letter more, then Backspace',
      async (box: Locator) => {
        await box.press('s');
        await box.press('Backspace');
      },
    ],
    [
      'cleared and typed again',
      async (box: Locator) => {
        await box.fill('');
        await box.pressSequentially('file');
      },
    ],
  ])('after a raise, the same query %s searches with the default', async (_name, goBack) => {
    const { page, box, calls } = await openSearch({
      replies: { search_files: [{ value: hits(200) }, { value: hits(400) }, { value: hits(200) }] },
    });
    await box.fill('file');
    await page.getByRole('button', { name: 'Load more (+200)' }).click();
    await page.getByText('400 shown (limit 400)').waitFor();
    await goBack(box);
    const searches = async () => (await calls('search_files')).map((call) => call.args);
    await expect
      .poll(async () => (await searches()).slice(2).some((args) => args.query === 'file'))
      .toBe(true);
    expect((await searches()).slice(2).at(-1)).toMatchObject({ query: 'file', limit: 200 });
    await page.getByText('200 shown (limit 200)').waitFor();
  });

  it('never shows with a default of 5000', async () => {
    const { page, box, rowNames } = await openSearch({
      storage: { kavosearch_search_limit: '5000' },
      replies: { search_files: { value: hits(5000) } },
    });
    await box.fill('file');
    await expect.poll(async () => (await rowNames()).length).toBeGreaterThan(0);
    await page.getByText('5,000 shown (limit 5,000)').waitFor();
    expect(await page.getByRole('button', { name: /^Load more/ }).count()).toBe(0);
  });
});

describe('rows', () => {
  it('Enter on a row opens it; Enter on its "Folder" button only reveals it', async () => {
    const { page, box, calls } = await openSearch({
      replies: {
        search_files: { value: [hit('report.txt')] },
        open_file: { value: null },
        reveal_in_folder: { value: null },
      },
    });
    await box.fill('report');
    const row = page.locator('[data-result-key="C:\\\\data\\\\report.txt:1700000000"]');
    await row.focus();
    await page.keyboard.press('Enter');
    await expect
      .poll(() => calls('open_file'))
      .toEqual([{ command: 'open_file', args: { path: 'C:\\data\\report.txt' } }]);
    await row.getByRole('button', { name: 'Folder' }).focus();
    await page.keyboard.press('Enter');
    await expect.poll(() => calls('reveal_in_folder')).toHaveLength(1);
    expect(await calls('open_file')).toHaveLength(1);
  });

  it('shows a name made of markup as text', async () => {
    const name = '<img src=x onerror=alert(1)>.txt';
    const { page, box, rowNames } = await openSearch({
      replies: { search_files: { value: [hit(name)] } },
    });
    await box.fill('img');
    await expect.poll(rowNames).toEqual([name]);
    expect(await page.locator('.result-row img').count()).toBe(0);
    expect(await page.locator('.result-row .result-name mark').allTextContents()).toEqual(['img']);
  });

  it('draws the bytes a Windows name cannot hold readably, and opens the path as received', async () => {
    const [backslash, badByte] = [hit('back\uf05cslash.txt'), hit('bad\uf0ffname.txt')];
    const { page, box, calls, emit } = await openSearch({
      replies: { search_files: { value: [backslash, badByte] }, open_file: { value: null } },
    });
    // The quick window's pane draws the selected row's name and path too.
    await emit('kavo-search://window-mode', { mode: 'quick' });
    await box.fill('slash');
    const drawn = page.locator('.result-row', { hasText: 'back' });
    await expect(drawn.locator('.result-name').textContent()).resolves.toBe('back\\slash.txt');
    // The match, found in the raw name, marks the same units of the drawn one.
    expect(await drawn.locator('.result-name mark').allTextContents()).toEqual(['slash']);
    const bad = page.locator('.result-row', { hasText: 'bad' });
    expect(await bad.locator('.result-name').textContent()).toBe('bad\ufffdname.txt');
    expect(await bad.locator('.result-path').textContent()).toBe('C:\\data\\bad\ufffdname.txt');
    await bad.click();
    const pane = page.getByRole('complementary', { name: 'Selected file preview' });
    await expect
      .poll(() => pane.locator('.preview-path').textContent())
      .toBe('C:\\data\\bad\ufffdname.txt');
    await bad.dblclick();
    await expect
      .poll(() => calls('open_file'))
      .toEqual([{ command: 'open_file', args: { path: badByte.path } }]);
  });

  it('keeps the selection on its row across a re-sort, and passes it to the first row when it goes', async () => {
    const { page, box, emit, rowNames } = await openSearch({
      replies: {
        search_files: [
          { value: [older('b.txt', 100), older('a.txt', 0)] },
          { value: [older('c.txt', 200), older('b.txt', 100)] },
        ],
      },
    });
    // The quick window draws the selection.
    await emit('kavo-search://window-mode', { mode: 'quick' });
    // No name holds the query: "Best match" goes by time.
    await box.fill('q');
    await expect.poll(rowNames).toEqual(['b.txt', 'a.txt']);
    const selected = () => page.locator('.result-row.is-selected .result-name').allTextContents();
    await expect.poll(selected).toEqual(['b.txt']);
    await page.locator('.result-row', { hasText: 'a.txt' }).click();
    await page.getByLabel('Sort').selectOption('name');
    await expect.poll(rowNames).toEqual(['a.txt', 'b.txt']);
    expect(await selected()).toEqual(['a.txt']);
    await page.getByLabel('Sort').selectOption('relevance');
    await box.fill('qq');
    await expect.poll(rowNames).toEqual(['c.txt', 'b.txt']);
    await expect.poll(selected).toEqual(['c.txt']);
  });
});

describe('installed applications', () => {
  const app = (name: string) => ({
    id: `C:\\Apps\\${name}.lnk`,
    name,
    launchTarget: `C:\\Apps\\${name}.lnk`,
    isFileSystem: true,
    revealPath: `C:\\Apps\\${name}.lnk`,
    displayPath: `C:\\Apps\\${name}.lnk`,
    size: 1000,
    createdUnix: 1_600_000_000,
    modifiedUnix: 1_600_000_000,
  });
  const png =
    'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';

  it('come first, best match on top, and load their icons one at a time without retrying a failure', async () => {
    const { page, box, calls, answer, rowNames } = await openSearch({
      storage: { kavosearch_include_installed_apps: '1' },
      replies: {
        list_installed_apps: { value: [app('Report Viewer'), app('Paint'), app('Report Builder')] },
        search_files: { value: [hit('report.txt')] },
        load_installed_app_icon_data_url: { hold: true },
      },
    });
    await box.fill('report');
    await expect.poll(rowNames).toEqual(['Report Viewer', 'Report Builder', 'report.txt']);
    const icons = () => calls('load_installed_app_icon_data_url');
    await expect.poll(icons).toHaveLength(1);
    expect((await icons())[0].args).toMatchObject({
      launchTarget: 'C:\\Apps\\Report Viewer.lnk',
      isFileSystem: true,
    });
    await answer('load_installed_app_icon_data_url', 0, {
      error: 'Failed to render the installed app icon: x',
    });
    await expect.poll(icons).toHaveLength(2);
    expect((await icons())[1].args.launchTarget).toBe('C:\\Apps\\Report Builder.lnk');
    await answer('load_installed_app_icon_data_url', 1, { value: png });
    await expect.poll(() => page.locator('.result-row img').count()).toBe(1);
    // Nothing is asked again: the failed icon waits for a refresh, the loaded one is kept.
    await box.fill('repor');
    await expect.poll(rowNames).toHaveLength(3);
    expect(await icons()).toHaveLength(2);
  });

  it('are left out of a content search', async () => {
    const { box, rowNames } = await openSearch({
      storage: { kavosearch_include_installed_apps: '1' },
      replies: {
        list_installed_apps: { value: [app('Report Viewer')] },
        search_files: { value: [hit('report.txt')] },
      },
    });
    await box.fill('report content:x');
    await expect.poll(rowNames).toEqual(['report.txt']);
  });
});
