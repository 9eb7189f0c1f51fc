// Start-up of the real program: from process start to the page's first paint, its first
// contentful paint and the first status line taken from the engine, with the page's phases on
// the way. Not a test:
//   node bench-startup.js [runs] [--offscreen] [executable ...]
// Runs on a private X display with a window manager and a tray host (xcb), or offscreen with
// --offscreen. Without executables it times KAVO_APP (or build/native/kavosearch); with several
// it runs them in turn, run by run, so that they share the machine's load. Each run starts a
// fresh program in its own configuration on a drive of a few hundred files; the page is reached
// over the DevTools protocol as soon as it is listed, and an observer in the page notes when the
// status line first shows the engine's status.
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import WebSocket from 'ws';
import { appEnvironment, executable as defaultExecutable, makeHome } from './app.js';
import { load, median } from './bench.js';
import { spawnTied, stopAll } from './processes.js';
import { startDisplay } from './x11.js';

const args = process.argv.slice(2);
const offscreen = args.includes('--offscreen');
const positional = args.filter((arg) => !arg.startsWith('--'));
const runs = /^\d+$/.test(positional[0] ?? '') ? Number(positional.shift()) : 7;
const executables = positional.length ? positional.map((file) => path.resolve(file)) : [defaultExecutable];
const FILES = 300;
const DEADLINE_MS = 30000;
const port = 29300 + (process.pid % 500);

function cdp(url) {
  const socket = new WebSocket(url, { perMessageDeflate: false });
  let nextId = 1;
  const waiting = new Map();
  socket.on('message', (data) => {
    const message = JSON.parse(data.toString());
    waiting.get(message.id)?.(message);
    waiting.delete(message.id);
  });
  return new Promise((resolve, reject) => {
    socket.on('error', reject);
    socket.on('open', () =>
      resolve({
        evaluate(expression) {
          const id = nextId++;
          socket.send(JSON.stringify({ id, method: 'Runtime.evaluate', params: { expression, returnByValue: true } }));
          return new Promise((done) => waiting.set(id, (m) => done(m.result?.result?.value)));
        },
        close: () => socket.close(),
      }),
    );
  });
}

// Notes, from the moment it is installed, when the status line first shows something other
// than the page's own initial status; one already shown counts from the installation.
const OBSERVE = `(() => {
  if (window.__startupStatus) return;
  const seen = () => {
    const line = document.querySelector('.index-status-line');
    return line && line.textContent !== 'Indexer idle';
  };
  window.__startupStatus = { at: null };
  const note = () => {
    if (window.__startupStatus.at === null && seen()) window.__startupStatus.at = performance.now();
  };
  note();
  new MutationObserver(note).observe(document, { subtree: true, childList: true, characterData: true });
})()`;

// The page's phases as epoch milliseconds, null for those that have not happened yet.
const PROBE = `(() => {
  const origin = performance.timeOrigin;
  const at = (ms) => (ms ? origin + ms : null);
  const navigation = performance.getEntriesByType('navigation')[0];
  const paint = (name) => performance.getEntriesByName(name)[0]?.startTime;
  return {
    navigation: origin,
    document: at(navigation?.responseEnd),
    parsed: at(navigation?.domContentLoadedEventEnd),
    firstPaint: at(paint('first-paint')),
    contentful: at(paint('first-contentful-paint')),
    status: window.__startupStatus ? at(window.__startupStatus.at) : null,
  };
})()`;

const PHASES = [
  ['navigation', 'load started'],
  ['document', 'index.html read'],
  ['parsed', 'DOMContentLoaded'],
  ['firstPaint', 'first paint'],
  ['contentful', 'first contentful paint'],
  ['status', 'first status line'],
];

async function once(program, extraEnv) {
  const home = makeHome();
  for (let i = 0; i < FILES; i++) {
    const file = path.join(home.root, 'drive', `d${i % 10}`, `f${i}.txt`);
    mkdirSync(path.dirname(file), { recursive: true });
    writeFileSync(file, String(i));
  }
  const env = { ...appEnvironment(home, port), ...extraEnv };
  const started = Date.now();
  const child = spawnTied(program, [], { env, stdio: 'ignore' });
  let page;
  try {
    let target;
    while (!target) {
      if (child.exitCode !== null || child.signalCode !== null) throw new Error(`${program} ended early`);
      if (Date.now() - started > DEADLINE_MS) throw new Error('no page target within 30 s');
      const list = await fetch(`http://127.0.0.1:${port}/json/list`).then((r) => r.json(), () => []);
      target = list.find((t) => t.type === 'page' && t.url === 'kavo://app/index.html');
      if (!target) await new Promise((resolve) => setTimeout(resolve, 5));
    }
    page = await cdp(target.webSocketDebuggerUrl);
    for (;;) {
      await page.evaluate(OBSERVE);
      const seen = await page.evaluate(PROBE);
      if (seen?.status && seen.contentful) {
        return Object.fromEntries(PHASES.map(([key]) => [key, seen[key] === null ? NaN : seen[key] - started]));
      }
      if (Date.now() - started > DEADLINE_MS) throw new Error('no status line within 30 s');
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  } finally {
    page?.close();
    await stopAll([child], 0);
    home.remove();
  }
}


const display = offscreen ? null : await startDisplay();
const stopDisplay = () => display?.stop();
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.once(signal, async () => {
    await stopDisplay();
    process.exit(130);
  });
}
try {
  const extraEnv = display ? { QT_QPA_PLATFORM: 'xcb', DISPLAY: display.display } : {};
  const loadBefore = load();
  const results = executables.map(() => []);
  for (const program of executables) await once(program, extraEnv); // warms the file cache; not counted
  for (let i = 0; i < runs; i++) {
    for (const [index, program] of executables.entries()) results[index].push(await once(program, extraEnv));
  }
  console.log(
    `kavosearch start-up on ${display ? `xcb (Xvfb ${display.display}, openbox, trayer)` : 'offscreen'}, ` +
      `${runs} runs each, ${FILES} files; load before ${loadBefore}, after ${load()}`,
  );
  console.log('ms from process start, median (runs)');
  for (const [index, program] of executables.entries()) {
    console.log(`${program}`);
    for (const [key, name] of PHASES) {
      const values = results[index].map((r) => r[key]);
      console.log(`  ${name.padEnd(24)} ${median(values).toFixed(0).padStart(5)}   (${values.map((v) => v.toFixed(0)).join(' ')})`);
    }
  }
} finally {
  await stopDisplay();
}
