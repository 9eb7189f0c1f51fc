// Benchmark, not part of the test run: in the real program, the time from the answer of
// find_duplicate_groups (250 groups of 40 listed files) reaching the page to the rows painted,
// and from a click on the Duplicates tab, with those groups held, to the view painted.
//   node bench-duplicates-paint.js [runs] [program ...]
// With no program, KAVO_APP's (or the build's). With several, they take turns in one run (each in
// two halves, ordered A B B A, so that a load that drifts falls on all of them alike).
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { executable, pollUntil, startApp } from './app.js';
import { load, median } from './bench.js';

const [runsArgument, ...programs] = process.argv.slice(2);
const runs = Number(runsArgument ?? 7);
const GROUPS = 250;
const COPIES = 41;
// A child of a comparison prints its figures on one line after this mark.
const FIGURES = 'figures: ';

function summary(figures) {
  const sorted = [...figures].sort((a, b) => a - b);
  return `median ${median(sorted).toFixed(1)} ms, min ${sorted[0].toFixed(1)} ms, max ${sorted.at(-1).toFixed(1)} ms (${sorted.length} runs)`;
}

async function measure(count) {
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
    for (let run = 0; run < count; run += 1) {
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
      if (run < count - 1) await page.getByRole('button', { name: 'Clear results' }).click();
    }

    const switches = [];
    const search = await page.getByRole('button', { name: 'Search', exact: true }).elementHandle();
    const duplicates = await page.getByRole('button', { name: 'Duplicates', exact: true }).elementHandle();
    for (let run = 0; run < count; run += 1) {
      await search.click();
      await page.locator('.dup-summary').waitFor({ state: 'detached' });
      switches.push(
        await duplicates.evaluate(
          (tab) =>
            new Promise((resolve) => {
              const start = performance.now();
              tab.click();
              const check = () => {
                if (!document.querySelector('.dup-summary')) return requestAnimationFrame(check);
                requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
              };
              requestAnimationFrame(check);
            }),
        ),
      );
    }
    return { paint: figures, viewSwitch: switches };
  } finally {
    await app.stop();
  }
}

// One program's figures from a child process of this script.
function measureIn(program, count) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [fileURLToPath(import.meta.url), String(count)], {
      env: { ...process.env, KAVO_APP: path.resolve(program), KAVO_BENCH_CHILD: '1' },
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    let output = '';
    child.stdout.on('data', (chunk) => (output += chunk));
    child.on('error', reject);
    child.on('exit', (code) => {
      const line = output.split('\n').find((text) => text.startsWith(FIGURES));
      if (code !== 0 || !line) reject(new Error(`${program} ended with ${code}:\n${output}`));
      else resolve(JSON.parse(line.slice(FIGURES.length)));
    });
  });
}

if (process.env.KAVO_BENCH_CHILD) {
  console.log(FIGURES + JSON.stringify(await measure(runs)));
} else if (programs.length === 0) {
  console.log(`load ${load()}`);
  const figures = await measure(runs);
  console.log(`${executable}: answer to painted, ${summary(figures.paint)}`);
  console.log(`${executable}: view switch to painted, ${summary(figures.viewSwitch)}, load ${load()}`);
} else {
  console.log(`load ${load()}`);
  const first = Math.ceil(runs / 2);
  const figures = new Map(programs.map((program) => [program, { paint: [], viewSwitch: [] }]));
  const order = [...programs, ...[...programs].reverse()];
  for (const [turn, program] of order.entries()) {
    const count = turn < programs.length ? first : runs - first;
    if (count > 0) {
      const measured = await measureIn(program, count);
      for (const [name, values] of Object.entries(measured)) figures.get(program)[name].push(...values);
    }
    console.log(`  ${program}: turn ${turn + 1} of ${order.length} done, load ${load()}`);
  }
  for (const [program, { paint, viewSwitch }] of figures) {
    console.log(`${program}: answer to painted, ${summary(paint)}`);
    console.log(`${program}: view switch to painted, ${summary(viewSwitch)}`);
  }
}
