// How long an answer takes from the call sent to its value in the page, for 5,000 search hits
// and for 250 duplicate groups of 40 files, in one or more builds side by side (alternating
// calls, one running program each). Not part of the test run:
//   node bench-answer.js [runs] [program ...]   (default: KAVO_APP or build/native)
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { executable, pollUntil, startApp } from './app.js';
import { load, median } from './bench.js';

const runs = Number(process.argv[2] ?? 15);
const programs = process.argv.length > 3 ? process.argv.slice(3) : [executable];
const HITS = 5000;
const GROUPS = 250;
const COPIES = 41;

const calls = {
  search: ['search_files', { query: 'result-', limit: HITS }, (value) => value.length === HITS],
  duplicates: [
    'find_duplicate_groups',
    { minSize: 104, maxGroups: GROUPS, maxFilesPerGroup: 40 },
    (value) => value.length === GROUPS && value.every((group) => group.files.length === 40),
  ],
};

function plant(home) {
  const drive = path.join(home.root, 'drive');
  // Search hits: tiny files whose paths, and only those, hold "result-".
  for (let folder = 0; folder < 50; folder += 1) {
    mkdirSync(path.join(drive, `bench-${folder}`));
    for (let i = 0; i < HITS / 50; i += 1) {
      writeFileSync(path.join(drive, `bench-${folder}`, `result-${folder}-${i}.txt`), `${i}`);
    }
  }
  // Duplicates: 250 contents of 200 bytes, 41 copies each.
  for (let g = 0; g < GROUPS; g += 1) {
    const folder = path.join(drive, `group-${g}`);
    mkdirSync(folder);
    const content = Buffer.alloc(200, `group ${g} `);
    for (let c = 0; c < COPIES; c += 1) writeFileSync(path.join(folder, `copy-${c}.bin`), content);
  }
}

// Times in the page: the call sent, its message reaching the channel, the channel's handler
// called, the value in hand (a payload carried as text is parsed as the page's bridge does).
async function timeCall(app, command, args) {
  return app.page.evaluate(
    ([command, args]) =>
      new Promise((resolve) => {
        const probe = window.__kavoProbe;
        const transport = window.qt.webChannelTransport;
        if (!transport.__timed) {
          const deliver = transport.onmessage;
          transport.onmessage = (message) => {
            transport.lastArrival = performance.now();
            deliver(message);
          };
          transport.__timed = true;
        }
        const id = probe.nextId++;
        let sent;
        const onAnswer = (callId, ok, payload) => {
          if (callId !== id) return;
          const handled = performance.now();
          probe.kavo.answered.disconnect(onAnswer);
          const value = typeof payload === 'string' ? JSON.parse(payload) : payload;
          const done = performance.now();
          resolve({ ok, value, sent, arrived: transport.lastArrival, handled, done });
        };
        probe.kavo.answered.connect(onAnswer);
        sent = performance.now();
        probe.kavo.invoke(id, command, JSON.stringify(args));
      }),
    [command, args],
  );
}


const apps = [];
try {
  for (const program of programs) {
    const app = await startApp({}, { prepare: plant, program });
    apps.push(app);
    await pollUntil('the fixture in the index', async () => {
      const status = await app.invoke('index_status');
      return status.value.ready && !status.value.indexing && status.value.indexedCount >= HITS + GROUPS * COPIES;
    }, 180000);
  }
  console.log(`before: load average ${load()}`);
  const samples = programs.map(() => ({ search: [], duplicates: [] }));
  for (let run = 0; run < runs; run += 1) {
    for (const [name, [command, args, expected]] of Object.entries(calls)) {
      for (const [i, app] of apps.entries()) {
        const t = await timeCall(app, command, args);
        if (!t.ok || !expected(t.value)) throw new Error(`${programs[i]}: unexpected answer to ${command}`);
        samples[i][name].push(t);
      }
    }
  }
  console.log(`after:  load average ${load()}`);
  for (const name of Object.keys(calls)) {
    console.log(`\n${name}, ${runs} runs each, medians in ms (min-max of the total):`);
    for (const [i, program] of programs.entries()) {
      const s = samples[i][name];
      const phase = (from, to) => median(s.map((t) => t[to] - t[from])).toFixed(1);
      const totals = s.map((t) => t.done - t.sent);
      console.log(
        `  ${program}\n    sent → value ${median(totals).toFixed(1)} ` +
          `(${Math.min(...totals).toFixed(1)}-${Math.max(...totals).toFixed(1)}); ` +
          `sent → message ${phase('sent', 'arrived')}, channel parse ${phase('arrived', 'handled')}, ` +
          `payload parse ${phase('handled', 'done')}`,
      );
    }
  }
} finally {
  for (const app of apps) await app.stop();
}
