// Benchmark, not part of the test run: the built page in chromium with the fake channel, from the
// answer of find_duplicate_groups (250 groups of 40 listed files) to the rows painted.
//   npx vitest run --config vitest.bench.config.ts tests/bench/duplicates-paint.bench.test.ts
import { it } from 'vitest';
import { IDLE, setUpHarness } from '../page/harness';

const RUNS = 9;
const MiB = 1_048_576;

const reply = Array.from({ length: 250 }, (_, g) => ({
  groupId: `g${g}`,
  size: 3 * MiB,
  totalBytes: 41 * 3 * MiB,
  fileCount: 41,
  files: Array.from({ length: 40 }, (_, f) => ({
    name: `copy-${f}.bin`,
    path: `C:\\Users\\ana\\Pictures\\group-${g}\\copy-${f}.bin`,
    size: 3 * MiB,
    createdUnix: 1_700_000_000,
    modifiedUnix: 1_700_000_000 + f,
  })),
}));

const harness = setUpHarness();

it('answer to painted', async () => {
  const ready = { ...IDLE, ready: true, indexedCount: 10_000 };
  const { page } = await harness.open({
    replies: {
      start_indexing: { value: ready },
      index_status: { value: ready },
      find_duplicate_groups: { hold: true },
      duplicate_scan_status: {
        value: {
          running: false,
          cancelRequested: false,
          scannedFiles: 1,
          totalFiles: 1,
          groupsFound: 250,
          progressPercent: 100,
        },
      },
    },
  });
  await page.evaluate((value) => {
    (window as unknown as { __reply: unknown }).__reply = value;
  }, reply);
  await page.getByRole('button', { name: 'Duplicates', exact: true }).click();
  const figures: number[] = [];
  const jsonTimes: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    await page.getByRole('button', { name: 'Find duplicates' }).click();
    await page.evaluate(() => {
      const w = window as unknown as { __paint: Promise<number>; __start: number };
      w.__paint = new Promise((resolve) => {
        const check = () => {
          if (!document.querySelector('.dup-summary')) return requestAnimationFrame(check);
          requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - w.__start), 0));
        };
        requestAnimationFrame(check);
      });
    });
    // The answer is handed over inside the page, with the clock read just before; the fake
    // channel then writes and the bridge parses its JSON, as with a real answer.
    await page.evaluate((index) => {
      const w = window as unknown as {
        __start: number;
        __reply: unknown;
        __fake: { answer(command: string, index: number, reply: unknown): void };
      };
      w.__start = performance.now();
      w.__fake.answer('find_duplicate_groups', index, { value: w.__reply });
    }, run);
    figures.push(
      await page.evaluate(() => (window as unknown as { __paint: Promise<number> }).__paint),
    );
    // The share of the channel's JSON: writing and reading the same answer once more.
    jsonTimes.push(
      await page.evaluate(() => {
        const start = performance.now();
        JSON.parse(JSON.stringify((window as unknown as { __reply: unknown }).__reply));
        return performance.now() - start;
      }),
    );
    await page.getByRole('button', { name: 'Clear results' }).click();
  }
  const summary = (values: number[]) => {
    const sorted = [...values].sort((a, b) => a - b);
    const at = (i: number) => sorted[i].toFixed(1);
    return `median ${at(Math.floor(RUNS / 2))} ms, min ${at(0)} ms, max ${at(RUNS - 1)} ms`;
  };
  console.log(`chromium, fake channel, ${RUNS} runs: answer to painted ${summary(figures)}`);
  console.log(`  of which the channel's JSON (written and read again): ${summary(jsonTimes)}`);
});
