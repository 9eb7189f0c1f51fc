// The Search view's speed in the real program, over the DevTools protocol: a keystroke to its
// rows painted for 1, 1,000 and 5,000 rows, split into its phases (key to search sent, sent to
// the answer in the page, answer to rows painted); long tasks while typing 8 keys over 5,000
// rows; a tab and a sort switch. Not a test:
//   node bench-typing.js [runs] [program ...]
// Without a program it runs KAVO_APP (or build/native/kavosearch). With several, say a build
// before and after a change, each program runs twice in turn (A B A B) and the figures are
// pooled per program and printed side by side with the load.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { executable, pollUntil, startApp } from './app.js';
import { load, median } from './bench.js';

const LIMIT = 5000;
const KINDS = ['txt', 'mp4', 'zip', 'pdf', 'bin'];
// Two sets of files a size, "<stem>a-…" and "<stem>b-…", so that each measured keystroke turns
// one set into the other and the rows must change on screen.
const SIZES = [
  { rows: 1, stem: 'solo' },
  { rows: 1000, stem: 'kilo' },
  { rows: LIMIT, stem: 'wide' },
];
const INFIX = '-typingbench-';
// Typed after "widea": every prefix still matches the same 5,000 rows.
const EIGHT_KEYS = INFIX.slice(0, 8);
// Within the pause (only the last key's search goes out) and beyond it (every key's does).
const PACES = [60, 200];


function prepare(home) {
  const drive = path.join(home.root, 'drive');
  let n = 0;
  for (const { rows, stem } of SIZES) {
    for (const set of ['a', 'b']) {
      for (let i = 0; i < rows; i += 1, n += 1) {
        const folder = path.join(drive, `f${n % 100}`);
        mkdirSync(folder, { recursive: true });
        writeFileSync(path.join(folder, `${stem}${set}${INFIX}${i}.${KINDS[i % KINDS.length]}`), `${i}`);
      }
    }
  }
  return n;
}

// Installed in the page: when each call went out, the last keydown, long tasks, and a wait for
// the rows of a query to be painted.
const PAGE_HELPERS = () => {
  const probe = window.__kavoProbe;
  const bench = { sentAt: {}, keyAt: 0, longTasks: [] };
  const invoke = probe.kavo.invoke;
  probe.kavo.invoke = (callId, command, argsJson) => {
    bench.sentAt[callId] = performance.now();
    return invoke.call(probe.kavo, callId, command, argsJson);
  };
  document.addEventListener('keydown', (event) => (bench.keyAt = event.timeStamp), true);
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) bench.longTasks.push({ at: entry.startTime, ms: entry.duration });
  }).observe({ entryTypes: ['longtask'] });
  // Resolves once the answer to the last `search_files` for `query` sent after call number
  // `before` has reached the page and a frame holding its rows (every mounted name starting
  // with `prefix`, the summary counting `shown`) has been painted.
  bench.painted = (before, query, prefix, shown) =>
    new Promise((resolve) => {
      const summary = `${shown.toLocaleString('en-US')} shown`;
      let call;
      const ready = () => {
        call = probe.sent
          .slice(before)
          .findLast((sent) => sent.command === 'search_files' && sent.args.query === query);
        const names = [...document.querySelectorAll('.result-row .result-name')];
        return (
          call &&
          probe.answeredAt[call.callId] &&
          names.length > 0 &&
          names.every((name) => name.textContent.startsWith(prefix)) &&
          document.querySelector('.results-summary')?.textContent.startsWith(summary)
        );
      };
      // The rows are in the document as the mutation that put them there is observed, before
      // any frame; they are painted in the next frame.
      let committedAt;
      const commit = new MutationObserver(() => {
        if (committedAt === undefined && ready()) committedAt = performance.now();
      });
      commit.observe(document.body, { childList: true, subtree: true, characterData: true });
      const check = () => {
        if (!ready()) return requestAnimationFrame(check);
        commit.disconnect();
        committedAt ??= performance.now();
        requestAnimationFrame(() =>
          setTimeout(() => {
            const answeredAt = probe.answeredAt[call.callId];
            resolve({ sentAt: bench.sentAt[call.callId], answeredAt, committedAt, paintedAt: performance.now() });
          }, 0),
        );
      };
      check();
    });
  window.__bench = bench;
};

async function measure(runs) {
  let files = 0;
  const app = await startApp({}, { prepare: (home) => (files = prepare(home)) });
  try {
    const { page } = app;
    await page.evaluate((limit) => localStorage.setItem('kavosearch_search_limit', String(limit)), LIMIT);
    await page.reload();
    await page.waitForFunction(() => window.__kavoProbe !== undefined);
    await pollUntil('the fixture in the index', async () => {
      const status = await app.invoke('index_status');
      return status.value.ready && !status.value.indexing && status.value.indexedCount >= files;
    }, 120000);
    await page.evaluate(PAGE_HELPERS);
    const box = page.getByPlaceholder('Type to search across indexed items...');
    const sent = () => page.evaluate(() => window.__kavoProbe.sent.length);
    const painted = (before, query, shown, prefix = query) =>
      page.evaluate(([before, query, prefix, shown]) => window.__bench.painted(before, query, prefix, shown), [
        before,
        query,
        prefix,
        shown,
      ]);
    const show = async (query, shown) => {
      if ((await box.inputValue()) === query) return;
      const before = await sent();
      await box.fill(query);
      return painted(before, query, shown);
    };

    const samples = {};
    const add = (name, value) => (samples[name] ??= []).push(value);
    for (const { rows, stem } of SIZES) {
      await show(`${stem}b`, rows);
      for (let run = 0; run < runs; run += 1) {
        const query = `${stem}${run % 2 ? 'b' : 'a'}`;
        const before = await sent();
        // Mending the last letter: the search of the first key is dropped within the pause.
        await box.press('Backspace');
        await box.press(query.at(-1));
        const at = await painted(before, query, rows);
        const keyAt = await page.evaluate(() => window.__bench.keyAt);
        add(`${rows} rows: keystroke to painted`, at.paintedAt - keyAt);
        add(`${rows} rows:   key to search sent`, at.sentAt - keyAt);
        add(`${rows} rows:   sent to answer in page`, at.answeredAt - at.sentAt);
        add(`${rows} rows:   answer to rows in the document`, at.committedAt - at.answeredAt);
        add(`${rows} rows:   answer to painted`, at.paintedAt - at.answeredAt);
      }
    }

    for (const pace of PACES) {
      for (let run = 0; run < Math.max(1, Math.floor(runs / 3)); run += 1) {
        await show('widea', LIMIT);
        const before = await sent();
        const start = await page.evaluate(() => performance.now());
        await box.pressSequentially(EIGHT_KEYS, { delay: pace });
        await painted(before, `widea${EIGHT_KEYS}`, LIMIT, 'widea');
        // Long tasks are reported after they end; give the last one a frame.
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 50))));
        const tasks = await page.evaluate((start) => window.__bench.longTasks.filter((t) => t.at >= start), start);
        const name = `typing 8 keys, ${pace} ms apart, over ${LIMIT} rows`;
        add(`${name}: long tasks`, tasks.length);
        add(`${name}: longest task`, Math.max(0, ...tasks.map((t) => t.ms)));
      }
    }

    await show('widea', LIMIT);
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
        await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
        return performance.now() - start;
      }, act);
    for (let run = 0; run < runs; run += 1) {
      for (const tab of ['Docs', 'Media', 'Archives', 'All']) add('tab switch to painted', await timed(`tab:${tab}`));
      for (const sort of ['name', 'newest', 'largest', 'relevance']) add('sort change to painted', await timed(`sort:${sort}`));
    }
    const mounted = await page.locator('.result-row').count();
    if (mounted === 0 || mounted > 200) throw new Error(`${mounted} row elements in the document`);
    return samples;
  } finally {
    await app.stop();
  }
}

function figure(values) {
  if (!values) return '-';
  const sorted = [...values].sort((a, b) => a - b);
  const f = (v) => (Number.isInteger(v) ? String(v) : v.toFixed(1));
  return `${f(median(sorted))} (${f(sorted[0])}–${f(sorted.at(-1))})`;
}

const runs = Number(process.argv[2] ?? 9);
if (process.env.KAVO_BENCH_ONE) {
  // One program, its samples as JSON for the parent.
  console.log(JSON.stringify(await measure(runs)));
} else {
  const programs = process.argv.length > 3 ? process.argv.slice(3).map((p) => path.resolve(p)) : [executable];
  const script = fileURLToPath(import.meta.url);
  const pooled = programs.map(() => ({}));
  const loads = [load()];
  for (let pass = 0; pass < (programs.length > 1 ? 2 : 1); pass += 1) {
    programs.forEach((program, index) => {
      const output = execFileSync(process.execPath, [script, String(runs)], {
        env: { ...process.env, KAVO_APP: program, KAVO_BENCH_ONE: '1' },
        encoding: 'utf8',
        stdio: ['ignore', 'pipe', 'inherit'],
        maxBuffer: 1 << 24,
      });
      const samples = JSON.parse(output.trim().split('\n').at(-1));
      for (const [name, values] of Object.entries(samples)) (pooled[index][name] ??= []).push(...values);
      loads.push(load());
    });
  }
  console.log(`Search view in the real program, ${runs} runs a figure; load (1/5/15 min) ${loads.join(' → ')}`);
  console.log('median (min–max), ms unless counted');
  programs.forEach((program, index) => console.log(`  [${index + 1}] ${program}`));
  const names = Object.keys(pooled[0]);
  const width = Math.max(...names.map((n) => n.length));
  console.log(`${''.padEnd(width)}  ${programs.map((_, i) => `[${i + 1}]`.padEnd(22)).join('')}`);
  for (const name of names) {
    console.log(`${name.padEnd(width)}  ${pooled.map((p) => figure(p[name]).padEnd(22)).join('')}`);
  }
}
