// Resident memory of the running program under a steady mixed load, then idle: a search every
// 20 ms, file churn of about 1,400 operations a second, a content search every 5 s, a duplicate
// scan every 20 s, a window resize every 2 s and, once a minute, a 10 MB argument. Prints the
// main process's resident size every 10 s, its growth over the second half of the load, and how
// far it came back after 30 s idle. The programs named run side by side, each on its own drive
// and window, under the same load. Not part of the test run:
//   node bench-memory.js [minutes] [program ...]   (default: 10, KAVO_APP or build/native)
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { executable, pollUntil, startApp } from './app.js';
import { load } from './bench.js';
import { startDisplay } from './x11.js';

const minutes = Number(process.argv[2] ?? 10);
const programs = process.argv.length > 3 ? process.argv.slice(3) : [executable];
const SAMPLE_MS = 10000;
const IDLE_MS = 30000;

// The resident size in MiB, and its anonymous, file and shared-memory parts.
const resident = (pid) => {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const kib = (key) => Number(status.match(new RegExp(`^${key}:\\s+(\\d+) kB`, 'm'))[1]);
  return { total: kib('VmRSS') / 1024, anon: kib('RssAnon') / 1024, file: kib('RssFile') / 1024, shmem: kib('RssShmem') / 1024 };
};

// 20,000 named files in 100 folders, 200 groups of copies, and some text for content search.
function plant(home) {
  const drive = path.join(home.root, 'drive');
  for (let folder = 0; folder < 100; folder += 1) {
    const dir = path.join(drive, `tree-${folder}`);
    mkdirSync(dir);
    for (let i = 0; i < 200; i += 1) writeFileSync(path.join(dir, `note-${folder}-${i}.txt`), `line ${i} of ${folder}\n`);
  }
  for (let g = 0; g < 200; g += 1) {
    const dir = path.join(drive, `copies-${g}`);
    mkdirSync(dir);
    for (let c = 0; c < 4; c += 1) writeFileSync(path.join(dir, `copy-${c}.bin`), Buffer.alloc(4096, `group ${g} `));
  }
  mkdirSync(path.join(drive, 'churn'));
}

// Runs `step` every `ms` until `until`, one at a time.
async function every(ms, until, step) {
  while (Date.now() < until) {
    const next = Date.now() + ms;
    await step().catch(() => {});
    await new Promise((resolve) => setTimeout(resolve, Math.max(0, next - Date.now())));
  }
}

const x = await startDisplay();
const apps = [];
try {
  for (const program of programs) {
    apps.push(await startApp({ QT_QPA_PLATFORM: 'xcb', DISPLAY: x.display }, { prepare: plant, program }));
  }
  for (const app of apps) {
    await pollUntil('the index', async () => (await app.invoke('search_files', { query: 'note-99-199' })).value.length === 1, 120000);
    app.window = (await x.xdotool('search', '--onlyvisible', '--pid', String(app.child.pid), '--name', '^KavoSearch$'))
      .trim()
      .split('\n')
      .at(-1);
  }
  const samples = apps.map(() => []);
  const sample = () => apps.forEach((app, i) => samples[i].push(resident(app.child.pid)));
  sample();
  console.log(`load ${load()}; ${minutes} min of mixed load, then ${IDLE_MS / 1000} s idle`);
  const until = Date.now() + minutes * 60000;
  let churned = 0;
  const loops = apps.flatMap((app) => {
    const churn = path.join(app.home.root, 'drive', 'churn');
    let n = 0;
    return [
      every(20, until, () => app.invoke('search_files', { query: `note-${n++ % 100}`, limit: 500 })),
      every(5000, until, () => app.invoke('search_files', { query: `content:line ${n % 200} of`, limit: 100 })),
      every(20000, until, () => app.invoke('find_duplicate_groups', { minSize: 1024, maxGroups: 100 })),
      every(60000, until, () => app.invoke('search_files', { query: 'x'.repeat(10 * 1024 * 1024), limit: 10 })),
      every(2000, until, () => x.xdotool('windowsize', app.window, String(700 + (n % 5) * 80), String(500 + (n % 4) * 60))),
      // About 1,400 operations a second: 70 creates and 70 deletes every 100 ms.
      every(100, until, async () => {
        for (let i = 0; i < 70; i += 1) writeFileSync(path.join(churn, `c-${churned + i}.tmp`), 'x');
        for (let i = 0; i < 70; i += 1) rmSync(path.join(churn, `c-${churned + i - 700}.tmp`), { force: true });
        churned += 70;
      }),
    ];
  });
  const sampler = every(SAMPLE_MS, until, async () => sample());
  await Promise.all([...loops, sampler]);
  sample();
  const loaded = samples.map((s) => s.at(-1));
  await new Promise((resolve) => setTimeout(resolve, IDLE_MS));
  sample();
  const half = Math.floor(samples[0].length / 2);
  console.log(`load ${load()}`);
  const mib = (value) => value.toFixed(1);
  programs.forEach((program, i) => {
    const s = samples[i];
    const end = loaded[i];
    console.log(`${program}`);
    for (const part of ['total', 'anon', 'file', 'shmem']) {
      console.log(`  ${part.padEnd(5)} MiB every ${SAMPLE_MS / 1000} s: ${s.map((v) => v[part].toFixed(0)).join(' ')}`);
    }
    console.log(
      `  start ${mib(s[0].total)}, end of load ${mib(end.total)}, growth over the last half ` +
        `${mib(end.total - s[half].total)}, after ${IDLE_MS / 1000} s idle ${mib(s.at(-1).total)} ` +
        `(${mib(s.at(-1).total - end.total)})`,
    );
  });
} finally {
  for (const app of apps) await app.stop();
  await x.stop();
}
