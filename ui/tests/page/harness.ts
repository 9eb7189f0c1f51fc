// Page tests: the built page (where build/outDir.ts says) served from a loopback server with the
// program's content policy, in Debian's chromium driven by playwright-core, talking to the fake
// channel.
import { readFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type Locator, type Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll } from 'vitest';
import { pageOutDir as dist } from '../../build/outDir';

const here = path.dirname(fileURLToPath(import.meta.url));

/** `partChars` sends the answer in parts of that many characters, as a long one comes. */
export type Reply = ({ value: unknown } | { error: string } | { hold: true }) & {
  partChars?: number;
};
export type Replies = Record<string, Reply | Reply[]>;

export interface Call {
  command: string;
  args: Record<string, unknown>;
}

export const IDLE = { indexing: false, ready: false, indexedCount: 0, lastError: null };
export const READY = { ...IDLE, ready: true, indexedCount: 42 };

export const NTFS_C = {
  letter: 'C',
  path: 'C:\\',
  filesystem: 'NTFS',
  driveType: 'fixed',
  isNtfs: true,
  canOpenVolume: true,
};

/** What the fake answers unless a test says otherwise. */
export const DEFAULT_REPLIES: Replies = {
  'app:version': { value: '0.1.13' },
  list_drives: { value: [NTFS_C] },
  index_status: { value: IDLE },
  start_indexing: { value: { ...IDLE, indexing: true } },
  get_desktop_settings: {
    value: {
      backgroundModeEnabled: true,
      shortcutEnabled: true,
      shortcut: 'Alt+Shift+S',
      rememberWindowBounds: true,
    },
  },
  sync_window_theme_command: { value: null },
  open_full_window_command: { value: null },
  open_quick_window_command: { value: null },
  open_external_url: { value: null },
  has_system_tray: { value: true },
};

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
};

/** The content policy the program gives the page, over the hashes the build wrote. */
function contentPolicy(): string {
  const hashes = JSON.parse(readFileSync(path.join(dist, 'csp-hashes.json'), 'utf8')) as Record<
    string,
    string[]
  >;
  return [
    `default-src 'self'`,
    `script-src 'self' ${hashes['script-src'].join(' ')}`,
    `style-src 'self' ${hashes['style-src'].join(' ')}`,
    // Media as the program allows it; asset: URLs have no server here, so they fail to load.
    `img-src 'self' asset: data: blob:`,
    `media-src 'self' asset: data: blob:`,
    `frame-src 'self' asset: data: blob:`,
    `base-uri 'none'`,
    `form-action 'none'`,
  ].join('; ');
}

function serve(): Promise<Server> {
  const policy = contentPolicy();
  const server = createServer((request, response) => {
    const url = new URL(request.url ?? '/', 'http://localhost');
    const file = path.join(
      dist,
      url.pathname === '/' ? 'index.html' : path.normalize(url.pathname),
    );
    if (!file.startsWith(dist)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = readFileSync(file);
      response.writeHead(200, {
        'content-type': TYPES[path.extname(file)] ?? 'application/octet-stream',
        'content-security-policy': policy,
      });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

interface Fake {
  ready: boolean;
  calls: (Call & { callId: number })[];
  answer(command: string, index: number, reply: Reply): void;
  emit(event: string, payload: unknown): void;
}
type FakeWindow = Window & { __fake: Fake; __fakeScenario: unknown };

export interface PageOptions {
  replies?: Replies;
  viewport?: { width: number; height: number };
  /** Local storage as the page finds it. */
  storage?: Record<string, string>;
  /** Installs a paused fake clock before the page loads: timers run only as the test runs them. */
  clock?: boolean;
}

export interface OpenPage {
  page: Page;
  calls(command?: string): Promise<Call[]>;
  answer(command: string, index: number, reply: Reply): Promise<void>;
  emit(event: string, payload: unknown): Promise<void>;
  storage(): Promise<Record<string, string>>;
}

export interface Harness {
  open(options?: PageOptions): Promise<OpenPage>;
  /** Closes every page; fails when any page logged a console error or threw. */
  closePages(): Promise<void>;
  close(): Promise<void>;
}

export async function startHarness(): Promise<Harness> {
  const server = await serve();
  const base = `http://127.0.0.1:${(server.address() as AddressInfo).port}/`;
  const browser: Browser = await chromium.launch({
    executablePath: process.env.KAVO_CHROMIUM ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu'],
  });
  const open: { close(): Promise<void> }[] = [];
  let errors: string[] = [];

  return {
    async open(options = {}) {
      const context = await browser.newContext({
        viewport: options.viewport ?? { width: 1100, height: 760 },
      });
      open.push(context);
      const page = await context.newPage();
      page.on('console', (message) => {
        // A failed asset: load stands for a file the program would refuse; the page falls back.
        if (message.type() === 'error' && !message.location().url.startsWith('asset:'))
          errors.push(message.text());
      });
      page.on('pageerror', (error) => errors.push(String(error)));
      const scenario = { replies: { ...DEFAULT_REPLIES, ...options.replies } };
      await page.addInitScript(
        ({ scenario, storage }) => {
          (window as unknown as FakeWindow).__fakeScenario = scenario;
          for (const [key, value] of Object.entries(storage)) localStorage.setItem(key, value);
        },
        { scenario, storage: options.storage ?? {} },
      );
      await page.addInitScript({ path: path.join(here, 'fakeChannel.js') });
      if (options.clock) {
        await page.clock.install({ time: 0 });
        await page.clock.pauseAt(1000);
      }
      await page.goto(base);
      await page.waitForFunction(() => (window as unknown as FakeWindow).__fake.ready);
      // The root slides in once it has rendered; what tests measure is the page at rest.
      if (!options.clock)
        await page.waitForFunction(
          () =>
            document.body.classList.contains('app-boot-ready') &&
            document.getElementById('root')?.getAnimations().length === 0,
        );
      return {
        page,
        async calls(command) {
          const all = await page.evaluate(() =>
            (window as unknown as FakeWindow).__fake.calls.map(({ command, args }) => ({
              command,
              args,
            })),
          );
          return command ? all.filter((call) => call.command === command) : all;
        },
        answer: (command, index, reply) =>
          page.evaluate(([c, i, r]) => (window as unknown as FakeWindow).__fake.answer(c, i, r), [
            command,
            index,
            reply,
          ] as const),
        emit: (event, payload) =>
          page.evaluate(([e, p]) => (window as unknown as FakeWindow).__fake.emit(e, p), [
            event,
            payload,
          ] as const),
        storage: () => page.evaluate(() => ({ ...localStorage })),
      };
    },
    async closePages() {
      for (const context of open.splice(0)) await context.close();
      const seen = errors;
      errors = [];
      if (seen.length) throw new Error(`the page logged errors:\n${seen.join('\n')}`);
    },
    async close() {
      for (const context of open.splice(0)) await context.close();
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

/**
 * The harness of one test file: started before its tests, its pages closed (and their errors
 * reported) after each test, stopped after all.
 */
export function setUpHarness(): Harness {
  let harness: Harness | undefined;
  const started = () => {
    if (!harness) throw new Error('the harness is used before the tests start');
    return harness;
  };
  beforeAll(async () => {
    harness = await startHarness();
  });
  afterEach(async () => {
    await harness?.closePages();
  });
  afterAll(async () => {
    await harness?.close();
  });
  return {
    open: (options) => started().open(options),
    closePages: () => started().closePages(),
    close: () => started().close(),
  };
}

/**
 * Points across an element's box (a grid inset from its edges) where it is not what the user
 * sees: outside the window, or under another element. Empty when it is readable whole.
 */
export function coveredPoints(element: Locator): Promise<string[]> {
  return element.evaluate((target) => {
    const box = target.getBoundingClientRect();
    const covered: string[] = [];
    for (const fx of [0.02, 0.25, 0.5, 0.75, 0.98])
      for (const fy of [0.1, 0.5, 0.9]) {
        const x = Math.round(box.left + fx * box.width);
        const y = Math.round(box.top + fy * box.height);
        const inWindow = x >= 0 && y >= 0 && x < innerWidth && y < innerHeight;
        const top = inWindow ? document.elementFromPoint(x, y) : null;
        if (!top || !target.contains(top))
          covered.push(`${x},${y}: ${top?.className ?? 'outside'}`);
      }
    return covered;
  });
}
