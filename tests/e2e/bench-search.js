// How long the real program takes to show 5,000 search results, and to switch their tab or
// sort. Not part of the test run: node bench-search.js (KAVO_APP names the program).
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { pollUntil, startApp } from './app.js';

const ROWS = 5000;
const RUNS = 10;
const KINDS = ['txt', 'mp4', 'zip', 'pdf', 'bin'];

function figures(name, values) {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  console.log(`${name}: median ${median.toFixed(1)} ms, min ${sorted[0].toFixed(1)}, max ${sorted.at(-1).toFixed(1)} (${values.length} runs)`);
}

const app = await startApp({}, {
  prepare(home) {
    const drive = path.join(home.root, 'drive');
    for (let folder = 0; folder < 50; folder += 1) {
      mkdirSync(path.join(drive, `bench-${folder}`));
      for (let i = 0; i < ROWS / 50; i += 1) {
        writeFileSync(path.join(drive, `bench-${folder}`, `result-${folder}-${i}.${KINDS[i % KINDS.length]}`), `${i}`);
      }
    }
  },
});
try {
  const { page } = app;
  await page.evaluate(() => localStorage.setItem('kavosearch_search_limit', '5000'));
  await page.reload();
  await page.waitForFunction(() => window.__kavoProbe !== undefined);
  await pollUntil('the fixture in the index', async () => {
    const status = await app.invoke('index_status');
    return status.value.ready && !status.value.indexing && status.value.indexedCount >= ROWS;
  });
  await page.evaluate(() => {
    window.painted = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  });

  const box = page.getByPlaceholder('Type to search across indexed items...');
  const replies = [];
  const rounds = [];
  for (let run = 0; run < RUNS; run += 1) {
    await box.fill('');
    await page.waitForTimeout(300);
    const before = await page.evaluate(() => window.__kavoProbe.sent.length);
    // Every planted file, and only those, has "result-" in its path; alternate the text so
    // each run is a new search.
    const typedAt = await page.evaluate(() => performance.now());
    await box.fill(run % 2 ? 'result-' : 'bench-');
    const [answerAt, paintedAt] = await page.evaluate(async (before) => {
      const probe = window.__kavoProbe;
      // The answer to this run's search, as it reached the page.
      const answeredAt = () => {
        const call = probe.sent.slice(before).find((sent) => sent.command === 'search_files');
        return call && probe.answeredAt[call.callId];
      };
      while (!answeredAt() || document.querySelectorAll('.result-row').length === 0) {
        await new Promise((resolve) => setTimeout(resolve, 1));
      }
      const at = answeredAt();
      await window.painted();
      return [at, performance.now()];
    }, before);
    replies.push(paintedAt - answerAt);
    rounds.push(paintedAt - typedAt);
  }
  await page.getByText(`${ROWS.toLocaleString('en-US')} shown (limit ${ROWS.toLocaleString('en-US')})`).waitFor();
  const rowElements = await page.locator('.result-row').count();

  const timed = (act) =>
    page.evaluate(async (act) => {
      const start = performance.now();
      const [kind, value] = act.split(':');
      if (kind === 'tab') {
        [...document.querySelectorAll('.kind-tab')].find((b) => b.textContent.startsWith(value)).click();
      } else {
        const select = document.querySelector('.sort-choice select');
        select.value = value;
        select.dispatchEvent(new Event('change', { bubbles: true }));
      }
      await window.painted();
      return performance.now() - start;
    }, act);
  const tabs = [];
  const sorts = [];
  for (let run = 0; run < RUNS; run += 1) {
    for (const tab of ['Docs', 'Media', 'Archives', 'All']) tabs.push(await timed(`tab:${tab}`));
    for (const sort of ['name', 'newest', 'largest', 'relevance']) sorts.push(await timed(`sort:${sort}`));
  }

  console.log(`row elements in the document: ${rowElements}`);
  figures('reply to painted', replies);
  figures('keystroke to painted (130 ms pause and the engine included)', rounds);
  figures('tab switch to painted', tabs);
  figures('sort change to painted', sorts);
} finally {
  await app.stop();
}
