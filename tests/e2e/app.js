// Starting the real kavosearch in a private configuration, and reaching its page over the
// DevTools protocol through the relay.
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { spawnTied, stopAll } from './processes.js';
import { startRelay } from './relay.js';

const here = path.dirname(fileURLToPath(import.meta.url));
export const executable =
  process.env.KAVO_APP ?? path.resolve(here, '../../build/native/kavosearch');

export async function pollUntil(what, check, deadlineMs = 60000) {
  const end = Date.now() + deadlineMs;
  for (;;) {
    const value = await check().catch(() => undefined);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// A folder tree for one application: its configuration, runtime folder and one drive.
export function makeHome() {
  const root = mkdtempSync(path.join(os.tmpdir(), 'kavo-e2e-'));
  for (const dir of ['config', 'data', 'runtime', 'drive']) mkdirSync(path.join(root, dir), { mode: 0o700 });
  return { root, remove: () => rmSync(root, { recursive: true, force: true }) };
}

export function appEnvironment(home, debugPort) {
  const env = {
    ...process.env,
    QT_QPA_PLATFORM: 'offscreen',
    XDG_CONFIG_HOME: path.join(home.root, 'config'),
    XDG_DATA_HOME: path.join(home.root, 'data'),
    XDG_RUNTIME_DIR: path.join(home.root, 'runtime'),
    KAVO_DRIVES: `C=${path.join(home.root, 'drive')}`,
  };
  if (process.getuid?.() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
  if (debugPort) env.QTWEBENGINE_REMOTE_DEBUGGING = `127.0.0.1:${debugPort}`;
  return env;
}

// The lines of a run's output that are not the program's own: its own are the desktop shell's
// failure lines, and the DevTools line answers the remote debugging these tests switch on.
export function foreignLines(output) {
  return output
    .split('\n')
    .filter((line) => line && !line.startsWith('DevTools listening on ') && !line.startsWith('KavoSearch desktop action failed while trying to '));
}

export function launch(env, program = executable) {
  const child = spawnTied(program, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  child.output = '';
  child.stdout.on('data', (chunk) => (child.output += chunk));
  child.stderr.on('data', (chunk) => (child.output += chunk));
  child.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return child;
}

// The page script captures the page's own channel object as it connects, so a test can call
// the bridge on the channel the page uses, with call ids the page does not use.
const captureChannel = () => {
  let real;
  Object.defineProperty(window, 'QWebChannel', {
    configurable: true,
    get: () => real,
    set: (Channel) => {
      real = function (transport, ready) {
        return new Channel(transport, (channel) => {
          const kavo = channel.objects.kavo;
          const probe = { kavo, events: [], sent: [], answers: {}, answeredAt: {}, nextId: 1000000 };
          kavo.event.connect((name, payload) => probe.events.push({ name, payload: JSON.parse(payload) }));
          // Every call the page sends, and how it was answered.
          const invoke = kavo.invoke;
          kavo.invoke = (callId, command, argsJson) => {
            probe.sent.push({ callId, command, args: JSON.parse(argsJson) });
            return invoke.call(kavo, callId, command, argsJson);
          };
          // Connected before the page's own handlers: `answeredAt` is when an answer reached the
          // page, and `answers` holds it, a long one joined from its parts when it is read.
          const parts = {};
          // Optional: a program from before long answers came in parts has no such signal.
          kavo.answerPart?.connect((callId, part) => (parts[callId] ??= []).push(part));
          kavo.answered.connect((callId, ok, rest) => {
            probe.answeredAt[callId] = performance.now();
            const all = [...(parts[callId] ?? []), rest];
            probe.answers[callId] = { ok, get payload() { return all.join(''); } };
            delete parts[callId];
          });
          window.__kavoProbe = probe;
          ready(channel);
        });
      };
    },
  });
};

// `extraEnv` overrides the environment, e.g. to run on a real X display; `prepare(home)` runs
// before the program starts, e.g. to put files on its drive; `program` replaces the executable,
// e.g. to compare two builds.
export async function startApp(extraEnv = {}, { prepare, program } = {}) {
  const home = makeHome();
  prepare?.(home);
  const debugPort = await freePort();
  const env = { ...appEnvironment(home, debugPort), ...extraEnv };
  const child = launch(env, program);
  let relay;
  let browser;
  try {
    await pollUntil('the DevTools endpoint', async () => {
      if (child.exitCode !== null) throw new Error(`kavosearch ended early:\n${child.output}`);
      const answer = await fetch(`http://127.0.0.1:${debugPort}/json/version`);
      return answer.ok;
    });
    relay = await startRelay(debugPort);
    browser = await chromium.connectOverCDP(`http://127.0.0.1:${relay.port}`);
    const page = await pollUntil('the page', async () =>
      browser.contexts().flatMap((c) => c.pages()).find((p) => p.url() === 'kavo://app/index.html'),
    );
    // Console errors and uncaught exceptions of the page from the reload on.
    const pageErrors = [];
    page.on('console', (message) => {
      if (message.type() === 'error') pageErrors.push(message.text());
    });
    page.on('pageerror', (error) => pageErrors.push(String(error)));
    await page.addInitScript(captureChannel);
    await page.reload();
    await page.waitForFunction(() => window.__kavoProbe !== undefined, null, { timeout: 60000 });
    return {
      home,
      env,
      child,
      page,
      pageErrors,
      invoke: (command, args = {}) =>
        page.evaluate(
          ([command, args]) =>
            new Promise((resolve) => {
              const probe = window.__kavoProbe;
              const id = probe.nextId++;
              const onAnswer = (callId, ok) => {
                if (callId !== id) return;
                probe.kavo.answered.disconnect(onAnswer);
                const { payload } = probe.answers[id];
                // Forgotten once read, so that a long run does not keep every answer.
                delete probe.answers[id];
                resolve({ ok, value: JSON.parse(payload) });
              };
              probe.kavo.answered.connect(onAnswer);
              probe.kavo.invoke(id, command, JSON.stringify(args));
            }),
          [command, args],
        ),
      events: () => page.evaluate(() => window.__kavoProbe.events),
      // The calls the page itself sent, each with its answer once it came.
      pageCalls: () =>
        page.evaluate(() =>
          window.__kavoProbe.sent.map((call) => {
            const answer = window.__kavoProbe.answers[call.callId];
            return { ...call, answer: answer && { ok: answer.ok, value: JSON.parse(answer.payload) } };
          }),
        ),
      async stop() {
        await browser?.close().catch(() => {});
        await relay?.close();
        await stopAll([child]);
        home.remove();
      },
    };
  } catch (error) {
    await browser?.close().catch(() => {});
    await relay?.close();
    await stopAll([child], 0);
    home.remove();
    throw error;
  }
}
