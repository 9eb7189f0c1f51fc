// Start-up of the real program: from process start to the page's first paint and to the first
// status line taken from the engine. Not a test; run it on a quiet machine:
//   node bench-startup.js [runs]   (KAVO_APP names the executable)
// Each run starts a fresh program in its own configuration on a small drive, reads the page's
// paint timing over the DevTools protocol and polls the status line every 10 ms (so the status
// figure is late by at most one poll).
import { mkdirSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import WebSocket from 'ws';
import { appEnvironment, executable, launch, makeHome, pollUntil } from './app.js';

const runs = Number(process.argv[2] ?? 7);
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

const PROBE = `(() => {
  const line = document.querySelector('.index-status-line');
  const paint = performance.getEntriesByName('first-paint')[0];
  return {
    now: performance.timeOrigin + performance.now(),
    firstPaint: paint ? performance.timeOrigin + paint.startTime : null,
    status: line ? line.textContent : null,
  };
})()`;

async function once() {
  const home = makeHome();
  for (let i = 0; i < 200; i++) {
    const file = path.join(home.root, 'drive', `d${i % 10}`, `f${i}.txt`);
    mkdirSync(path.dirname(file), { recursive: true });
    writeFileSync(file, String(i));
  }
  const env = appEnvironment(home, port);
  const started = Date.now();
  const child = launch(env);
  try {
    const target = await pollUntil('the page target', async () => {
      const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
      return list.find((t) => t.type === 'page' && t.url === 'kavo://app/index.html');
    }, 30000);
    const page = await cdp(target.webSocketDebuggerUrl);
    let firstPaint = null;
    let firstStatus = null;
    while (firstStatus === null) {
      const seen = await page.evaluate(PROBE);
      if (seen?.firstPaint) firstPaint = seen.firstPaint;
      if (seen?.status && seen.status !== 'Indexer idle') firstStatus = seen.now;
      else await new Promise((r) => setTimeout(r, 10));
      if (Date.now() - started > 30000) throw new Error('no status line within 30 s');
    }
    page.close();
    return { paint: firstPaint - started, status: firstStatus - started };
  } finally {
    child.kill('SIGKILL');
    await child.exited;
    home.remove();
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const results = [];
await once(); // warms the file cache; not counted
for (let i = 0; i < runs; i++) results.push(await once());
const paint = median(results.map((r) => r.paint));
const status = median(results.map((r) => r.status));
console.log(`kavosearch start-up, ${runs} runs (${executable}), load ${os.loadavg().map((l) => l.toFixed(2)).join(' ')}`);
console.log(`  first paint        median ${paint.toFixed(0)} ms (goal 1000)  runs ${results.map((r) => r.paint.toFixed(0)).join(' ')}`);
console.log(`  first status line  median ${status.toFixed(0)} ms (goal 1500)  runs ${results.map((r) => r.status.toFixed(0)).join(' ')}`);
