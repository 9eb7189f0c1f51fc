import { describe, expect, it } from 'vitest';
import { coveredPoints, setUpHarness } from './harness';

const harness = setUpHarness();

const HIT = {
  name: 'notes.txt',
  path: 'C:\\Docs\\notes.txt',
  extension: 'txt',
  size: 12,
  createdUnix: 1_700_000_000,
  modifiedUnix: 1_700_000_000,
  isDirectory: false,
};

const storedList = async (storage: () => Promise<Record<string, string>>) =>
  JSON.parse((await storage()).kavosearch_recent_activity ?? '[]') as {
    kind: string;
    query?: string;
    usedAt: number;
  }[];

describe('recent activity', () => {
  it('records a query when the box is cleared, and the same query again as one newer entry', async () => {
    const { page, storage } = await harness.open({
      clock: true,
      replies: { search_files: { value: [] }, cancel_search: { value: true } },
    });
    page.setDefaultTimeout(10000);
    const box = page.getByRole('textbox', { name: 'Search' });
    const panel = page.getByRole('region', { name: 'Recent searches and files' });
    await panel.getByText('No recent activity yet').waitFor();

    await box.fill('notes');
    await page.clock.runFor(1000);
    expect(await panel.count()).toBe(0);
    await box.fill('');
    await panel.getByRole('button', { name: /^notes/ }).waitFor();
    const first = await storedList(storage);
    expect(first).toMatchObject([{ kind: 'query', query: 'notes' }]);

    await page.clock.runFor(60_000);
    await box.fill('notes');
    await box.fill('');
    await expect
      .poll(async () => (await storedList(storage))[0].usedAt)
      .toBeGreaterThan(first[0].usedAt);
    expect(await storedList(storage)).toHaveLength(1);
    expect(await panel.getByRole('button', { name: /^notes/ }).count()).toBe(1);

    // Using the card puts the query back into the box.
    await panel.getByRole('button', { name: /^notes/ }).click();
    await expect.poll(() => box.inputValue()).toBe('notes');
  });

  it('records an opened result, pins it first, and drops it on remove', async () => {
    const { page, storage } = await harness.open({
      replies: {
        search_files: { value: [HIT] },
        cancel_search: { value: true },
        open_file: { value: null },
      },
      storage: {
        kavosearch_recent_activity: JSON.stringify([
          { kind: 'query', query: 'older', usedAt: 5, pinned: false },
        ]),
      },
    });
    page.setDefaultTimeout(10000);
    const box = page.getByRole('textbox', { name: 'Search' });
    await box.fill('notes');
    await page.locator('[data-result-key]').first().dblclick();
    await box.fill('');
    const panel = page.getByRole('region', { name: 'Recent searches and files' });
    const cards = panel.locator('.recent-card .recent-title');
    await expect.poll(() => cards.allTextContents()).toEqual(['notes', 'notes.txt', 'older']);

    // The buttons show while the card is hovered or focused.
    await panel.locator('.recent-card', { hasText: 'older' }).hover();
    await panel.getByRole('button', { name: 'Pin recent search older', exact: true }).click();
    await expect.poll(() => cards.allTextContents()).toEqual(['older', 'notes', 'notes.txt']);
    await panel.locator('.recent-card', { hasText: 'notes.txt' }).hover();
    await panel.getByRole('button', { name: 'Remove recent item notes.txt', exact: true }).click();
    await expect.poll(() => cards.allTextContents()).toEqual(['older', 'notes']);
    expect((await storedList(storage)).map((entry) => entry.kind)).toEqual(['query', 'query']);
  });

  it('records nothing while history is off and shows no panel', async () => {
    const { page, storage } = await harness.open({
      replies: { search_files: { value: [] }, cancel_search: { value: true } },
      storage: { kavosearch_recent_activity_enabled: '0' },
    });
    const box = page.getByRole('textbox', { name: 'Search' });
    await box.fill('notes');
    await box.fill('');
    await page.waitForTimeout(300);
    expect(await page.getByRole('region', { name: 'Recent searches and files' }).count()).toBe(0);
    expect(await storedList(storage)).toEqual([]);
  });
});

describe('the Recent list', () => {
  // Two-line item cards and one-line query cards, as a user's history mixes them.
  const ENTRIES = [
    ...[1, 2, 3].map((i) => ({
      kind: 'item',
      ...HIT,
      name: `notes ${i}.txt`,
      path: `C:\\Docs\\notes ${i}.txt`,
      usedAt: 100 - i,
      pinned: false,
    })),
    { kind: 'query', query: 'budget', usedAt: 50, pinned: false },
    { kind: 'query', query: 'invoice', usedAt: 40, pinned: false },
  ];
  const TITLES = ['notes 1.txt', 'notes 2.txt', 'notes 3.txt', 'budget', 'invoice'];

  it.each([
    [600, 400],
    [761, 561],
    [800, 700],
  ])(
    'at %i x %i scrolls every card whole into view by wheel and by Tab, the query box in place',
    async (width, height) => {
      const { page } = await harness.open({
        viewport: { width, height },
        storage: { kavosearch_recent_activity: JSON.stringify(ENTRIES) },
      });
      page.setDefaultTimeout(10000);
      const box = page.getByRole('textbox', { name: 'Search' });
      const panel = page.getByRole('region', { name: 'Recent searches and files' });
      const card = (title: string) =>
        panel.getByRole('button').filter({ has: page.getByText(title, { exact: true }) });
      await card(TITLES[4]).waitFor({ state: 'attached' });
      const before = await box.boundingBox();
      const frames = () =>
        page.evaluate(
          () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))),
        );

      const middle = await panel.boundingBox();
      if (!middle || !before) throw new Error('the panel is not shown');
      await page.mouse.move(middle.x + middle.width / 2, middle.y + middle.height - 20);
      for (const title of TITLES) {
        for (let step = 0; step < 40 && (await coveredPoints(card(title))).length > 0; step++) {
          await page.mouse.wheel(0, 24);
          await frames();
        }
        expect(await coveredPoints(card(title)), title).toEqual([]);
      }
      expect(await box.boundingBox()).toEqual(before);

      // Back to the top by wheel, then from the query box to the last card by Tab alone.
      await page.mouse.wheel(0, -2000);
      await frames();
      await box.focus();
      const last = card(TITLES[4]);
      for (let step = 0; step < 60; step++) {
        if (await last.evaluate((element) => element === document.activeElement)) break;
        await page.keyboard.press('Tab');
      }
      await frames();
      expect(await last.evaluate((element) => element === document.activeElement)).toBe(true);
      expect(await coveredPoints(last)).toEqual([]);
      expect(await box.boundingBox()).toEqual(before);
      expect(await coveredPoints(box)).toEqual([]);
    },
  );
});
