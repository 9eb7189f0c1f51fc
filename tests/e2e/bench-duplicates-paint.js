// Benchmark, not part of the test run: in the real program, the time from the answer of
// find_duplicate_groups (250 groups of 40 listed files) reaching the page to the rows painted.
//   node bench-duplicates-paint.js [runs]
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { pollUntil, startApp } from './app.js';

const runs = Number(process.argv[2] ?? 7);
const GROUPS = 250;
const COPIES = 41;

const app = await startApp();
try {
  const drive = path.join(app.home.root, 'drive');
  // 250 contents of 200 bytes each, 41 copies of each: the page lists 40 and hides one.
  for (let g = 0; g < GROUPS; g += 1) {
    const folder = path.join(drive, `group-${g}`);
    mkdirSync(folder);
    const content = Buffer.alloc(200, `group ${g} `);
    for (let c = 0; c < COPIES; c += 1) writeFileSync(path.join(folder, `copy-${c}.bin`), content);
  }
  const { page } = app;
  await page.getByRole('button', { name: 'Reindex' }).click();
  await pollUntil('the fixture in the index', async () => {
    const status = await app.invoke('index_status');
    return status.value.ready && status.value.indexedCount >= GROUPS * COPIES;
  }, 120000);
  await page.getByRole('button', { name: 'Duplicates', exact: true }).click();
  // 0.0001 MB is 104 bytes.
  await page.getByRole('spinbutton', { name: 'Minimum duplicate file size in megabytes' }).fill('0.0001');

  const figures = [];
  for (let run = 0; run < runs; run += 1) {
    // The page's bridge hears the answer first; this listener runs right after it, before the
    // promise continuations that render.
    await page.evaluate(() => {
      window.__paint = new Promise((resolve) => {
        const kavo = window.__kavoProbe.kavo;
        const onAnswer = (_callId, _ok, payload) => {
          if (payload.length < 100000) return;
          kavo.answered.disconnect(onAnswer);
          const start = performance.now();
          const check = () => {
            if (!document.querySelector('.dup-summary')) return requestAnimationFrame(check);
            // The frame after the one that drew the rows has been painted.
            requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
          };
          requestAnimationFrame(check);
        };
        kavo.answered.connect(onAnswer);
      });
    });
    await page.getByRole('button', { name: 'Find duplicates' }).click();
    figures.push(await page.evaluate(() => window.__paint));
    await page.getByText('Last duplicate scan').waitFor();
    const groups = await page.locator('.dup-totals').textContent();
    if (!groups.startsWith(`${GROUPS} groups`)) throw new Error(`unexpected totals: ${groups}`);
    await page.getByRole('button', { name: 'Clear results' }).click();
  }
  figures.sort((a, b) => a - b);
  const median = figures[Math.floor(figures.length / 2)];
  console.log(`real program: answer to painted, ${runs} runs: median ${median.toFixed(1)} ms, ` +
    `min ${figures[0].toFixed(1)} ms, max ${figures.at(-1).toFixed(1)} ms`);
} finally {
  await app.stop();
}
