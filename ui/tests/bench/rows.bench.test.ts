// How long 5,000 results take to show, and to switch tab or sort, in Chromium with the fake
// channel. Not part of the test run: npx vitest run -c vitest.bench.config.ts
import { expect, it } from 'vitest';
import { IDLE, setUpHarness } from '../page/harness';

const ROWS = 5000;
const RUNS = 12;
const KINDS = ['txt', 'mp4', 'zip', 'pdf', 'bin'];

const rows = Array.from({ length: ROWS }, (_, i) => {
  const extension = KINDS[i % KINDS.length];
  const name = `result-${String(i).padStart(4, '0')}-${(i * 7919) % 10007}.${extension}`;
  return {
    name,
    path: `C:\\bench\\folder-${i % 97}\\${name}`,
    extension,
    size: (i * 104729) % 50_000_000,
    createdUnix: 1_600_000_000 + i * 60,
    modifiedUnix: 1_700_000_000 - ((i * 7919) % 100_000),
    isDirectory: false,
  };
});

const harness = setUpHarness();

function figures(name: string, values: number[]) {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  console.log(
    `${name}: median ${median.toFixed(1)} ms, min ${sorted[0].toFixed(1)}, max ${sorted.at(-1)!.toFixed(1)} (${values.length} runs)`,
  );
  return median;
}

it('5,000 rows: reply to painted, tab switch, sort change', async () => {
  const { page, calls } = await harness.open({
    storage: { kavosearch_search_limit: '5000' },
    replies: {
      index_status: { value: { ...IDLE, ready: true, indexedCount: ROWS } },
      start_indexing: { value: IDLE },
      cancel_search: { value: true },
      search_files: { hold: true },
    },
  });
  const box = page.getByPlaceholder('Type to search across indexed items...');
  // After the next frame has been painted.
  await page.evaluate(() => {
    (window as unknown as { painted: () => Promise<void> }).painted = () =>
      new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  });

  const replies: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    await box.fill(`result ${run}`);
    await expect.poll(async () => (await calls('search_files')).length).toBe(run + 1);
    replies.push(
      await page.evaluate(
        async ([index, value]) => {
          const w = window as unknown as {
            __fake: { answer(command: string, index: number, reply: { value: unknown }): void };
            painted: () => Promise<void>;
          };
          const start = performance.now();
          w.__fake.answer('search_files', index, { value });
          while (!document.querySelector('.result-row'))
            await new Promise((resolve) => setTimeout(resolve, 0));
          await w.painted();
          return performance.now() - start;
        },
        [run, rows] as const,
      ),
    );
  }
  const rowElements = await page.locator('.result-row').count();

  const timed = (act: string) =>
    page.evaluate(async (act) => {
      const w = window as unknown as { painted: () => Promise<void> };
      const start = performance.now();
      const [kind, value] = act.split(':');
      if (kind === 'tab') {
        Array.from(document.querySelectorAll<HTMLButtonElement>('.kind-tab'))
          .find((b) => b.textContent?.startsWith(value))!
          .click();
      } else {
        const select = document.querySelector<HTMLSelectElement>('.sort-choice select')!;
        select.value = value;
        select.dispatchEvent(new Event('change', { bubbles: true }));
      }
      await w.painted();
      return performance.now() - start;
    }, act);

  const tabs: number[] = [];
  const sorts: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    for (const tab of ['Docs', 'Media', 'Archives', 'All']) tabs.push(await timed(`tab:${tab}`));
    for (const sort of ['name', 'newest', 'largest', 'relevance'])
      sorts.push(await timed(`sort:${sort}`));
  }

  console.log(`row elements in the document: ${rowElements}`);
  figures('reply to painted', replies);
  figures('tab switch to painted', tabs);
  figures('sort change to painted', sorts);
  expect(rowElements).toBeLessThanOrEqual(100);
}, 300_000);
