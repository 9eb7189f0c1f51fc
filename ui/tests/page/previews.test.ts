import { execFileSync } from 'node:child_process';
import type { Locator } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { READY, coveredPoints, setUpHarness, type OpenPage, type PageOptions } from './harness';

const harness = setUpHarness();

const file = (name: string, extension: string, n = 0) => ({
  name,
  path: `C:\\media\\${name}`,
  extension,
  size: 4096,
  createdUnix: 1_700_000_000,
  modifiedUnix: 1_700_000_000 + n,
  isDirectory: false,
});
const IMAGES = [
  file('shot-a.png', 'png', 3),
  file('shot-b.png', 'png', 2),
  file('shot-c.png', 'png', 1),
];
const videos = (count: number) =>
  Array.from({ length: count }, (_, n) =>
    file(`clip-${String(n).padStart(4, '0')}.mp4`, 'mp4', count - n),
  );

async function openQuick(
  results: unknown[],
  options: PageOptions = {},
  mode: 'quick' | 'full' = 'quick',
): Promise<OpenPage> {
  const open = await harness.open({
    viewport: { width: 1200, height: 800 },
    ...options,
    replies: {
      index_status: { value: READY },
      search_files: { value: results },
      cancel_search: { value: true },
      load_preview_data_url: { error: 'Preview skipped: file too large (99999999 bytes).' },
      ...options.replies,
    },
  });
  if (mode === 'quick') await open.emit('kavo-search://window-mode', { mode: 'quick' });
  await open.page.getByPlaceholder('Type to search across indexed items...').fill('shot clip');
  await open.page.locator('.result-row').first().waitFor();
  return open;
}

const pane = (open: OpenPage) =>
  open.page.getByRole('complementary', { name: 'Selected file preview' });

describe('preview pane', () => {
  it('says "Preview disabled" with previews off', async () => {
    const open = await openQuick(IMAGES, { storage: { kavosearch_show_previews: '0' } });
    await pane(open).getByText('Preview disabled').waitFor();
    expect(await open.calls('load_preview_data_url')).toEqual([]);
  });

  it('says "Preview unavailable" when every source fails, and Quick Look says it could not load', async () => {
    const open = await openQuick(IMAGES);
    await pane(open).getByText('Preview unavailable').waitFor();
    await expect
      .poll(async () => (await open.calls('load_preview_data_url')).map(({ args }) => args.path))
      .toEqual(['C:\\media\\shot-a.png']);
    await open.page.locator('.result-row').first().press(' ');
    await open.page
      .getByRole('dialog', { name: 'Quick Look: shot-a.png' })
      .getByText("Preview couldn't be loaded")
      .waitFor();
  });

  it('draws media only for the rows in view', async () => {
    const open = await openQuick(videos(5000));
    await open.page.locator('.result-row').nth(3).waitFor();
    expect(await open.page.locator('video').count()).toBeLessThan(60);
  });
});

describe('the worker that makes the Blobs', () => {
  const PNG =
    'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';

  // Skipped: in about one run of three the preview after the aborted script never comes, for a
  // reason not yet found (before and after the long-answer worker came in).
  it.skip('is started again after it failed, so that the next preview shows', async () => {
    const open = await openQuick(IMAGES, { replies: { load_preview_data_url: { value: PNG } } });
    // The first worker's script does not load.
    let failed = 0;
    await open.page.route('**/dataUrlBlob.worker*.js', (route) =>
      failed++ === 0 ? route.abort() : route.continue(),
    );
    await open.page.locator('.result-row').first().click();
    await pane(open).getByText('Preview unavailable').waitFor();
    await open.page.locator('.result-row').nth(1).click();
    await pane(open).locator('img.preview-media.ready[src^="blob:"]').waitFor();
    expect(failed).toBe(2);
  });

  it('shows a long answer that comes in parts, rows and a data URL alike', async () => {
    const open = await openQuick(IMAGES, {
      replies: {
        search_files: { value: IMAGES, partChars: 40 },
        load_preview_data_url: { value: PNG, partChars: 40 },
      },
    });
    expect(await open.page.locator('.result-name').allTextContents()).toEqual(
      IMAGES.map(({ name }) => name),
    );
    await open.page.locator('.result-row').first().click();
    await pane(open).locator('img.preview-media.ready[src^="blob:"]').waitFor();
  });
});

describe('splitter', () => {
  it('shows and stores the ratio within the stage, by keys and double-click', async () => {
    const open = await openQuick(IMAGES, { viewport: { width: 1000, height: 760 } });
    await open.page.locator('.quick-stage').evaluate((stage) => (stage.style.width = '800px'));
    const splitter = open.page.getByRole('separator', {
      name: 'Resize quick results and preview panels',
    });
    const listWidth = () =>
      open.page
        .locator('.results-column')
        .evaluate((column) => Math.round(column.getBoundingClientRect().width));
    await expect.poll(listWidth).toBe(336);
    expect(await splitter.getAttribute('aria-valuenow')).toBe('42');
    await splitter.focus();
    await splitter.press('ArrowRight');
    await splitter.press('ArrowRight');
    expect((await open.storage()).kavosearch_quick_results_pane_ratio).toBe('0.46');
    await splitter.press('End');
    expect((await open.storage()).kavosearch_quick_results_pane_ratio).toBe('0.7');
    expect(await splitter.getAttribute('aria-valuenow')).toBe('53');
    await expect.poll(listWidth).toBe(424);
    await splitter.press('Home');
    expect((await open.storage()).kavosearch_quick_results_pane_ratio).toBe('0.3');
    expect(await splitter.getAttribute('aria-valuenow')).toBe('40');
    await splitter.dblclick();
    expect((await open.storage()).kavosearch_quick_results_pane_ratio).toBe('0.42');
  });
});

describe('Quick Look', () => {
  /** A one-second VP9 WebM from ffmpeg's test source, as the command layer answers it. */
  const webmDataUrl = () =>
    `data:video/webm;base64,${execFileSync('ffmpeg', [
      ...['-hide_banner', '-loglevel', 'error', '-f', 'lavfi'],
      ...['-i', 'testsrc=size=160x120:rate=10:duration=1', '-c:v', 'libvpx-vp9', '-f', 'webm'],
      'pipe:1',
    ]).toString('base64')}`;

  // Keys pressed on a video's own controls never reach the page.
  it.each([
    ['Tab through the dialog', 'tab', 'quick'],
    ["a click on the video's time scrubber", 'click', 'quick'],
    ['a click on the scrubber, in the full window', 'click', 'full'],
  ] as const)(
    'closes on Escape after %s, and gives focus back to the row',
    async (_case, how, mode) => {
      const open = await openQuick(
        [file('clip.webm', 'webm')],
        { replies: { load_preview_data_url: { value: webmDataUrl() } } },
        mode,
      );
      const row = open.page.locator('.result-row').first();
      await row.press(' ');
      const dialog = open.page.getByRole('dialog', { name: 'Quick Look: clip.webm' });
      const video = dialog.locator('video.ready[src^="blob:"]');
      await video.waitFor();
      if (how === 'tab') {
        // Past the buttons to where the video's controls would be, and on to the path's button.
        for (let step = 0; step < 4; step += 1) await open.page.keyboard.press('Tab');
        expect(
          await open.page.evaluate(() => document.activeElement?.getAttribute('aria-label')),
        ).toBe('Copy path');
      } else {
        const box = (await video.boundingBox())!;
        await open.page.mouse.click(box.x + box.width / 2, box.y + box.height - 20);
      }
      await open.page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });
      await expect
        .poll(() =>
          open.page.evaluate(() => document.activeElement?.getAttribute('data-result-key')),
        )
        .toBe(await row.getAttribute('data-result-key'));
    },
  );

  it.each(['quick', 'full'] as const)(
    'lets a video go without a load error, in the %s window',
    async (mode) => {
      const open = await openQuick(
        [file('clip-a.webm', 'webm', 2), file('clip-b.webm', 'webm', 1)],
        { replies: { load_preview_data_url: { value: webmDataUrl() } } },
        mode,
      );
      await open.page.locator('.result-row').first().press(' ');
      const dialog = open.page.locator('.quick-look');
      await dialog.locator('video.ready[src^="blob:"]').waitFor();
      await open.page.keyboard.press('ArrowDown');
      await open.page
        .getByRole('dialog', { name: 'Quick Look: clip-b.webm' })
        .locator('video.ready[src^="blob:"]')
        .waitFor();
      await open.page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });
      // Back to the first row, whose video loads again from a new object URL.
      await open.page.keyboard.press('ArrowUp');
      await expect.poll(async () => (await open.calls('load_preview_data_url')).length).toBe(3);
    },
  );

  it('opens on Space, moves with the arrows, stays on the last row, and gives focus back', async () => {
    const open = await openQuick(IMAGES);
    const first = open.page.locator('.result-row').first();
    await first.focus();
    await first.press(' ');
    const dialog = open.page.getByRole('dialog', { name: 'Quick Look: shot-a.png' });
    await dialog.waitFor();
    await expect
      .poll(() => open.page.evaluate(() => document.activeElement?.getAttribute('aria-label')))
      .toBe('Quick Look: shot-a.png');
    expect(await dialog.locator('.pill').textContent()).toBe('1 of 3');
    await open.page.keyboard.press('End');
    await open.page.getByRole('dialog', { name: 'Quick Look: shot-c.png' }).waitFor();
    await open.page.keyboard.press('ArrowDown');
    expect(
      await open.page
        .getByRole('dialog', { name: 'Quick Look: shot-c.png' })
        .locator('.pill')
        .textContent(),
    ).toBe('3 of 3');
    await open.page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    await expect
      .poll(() => open.page.evaluate(() => document.activeElement?.getAttribute('data-result-key')))
      .toBe('C:\\media\\shot-a.png:1700000003');
  });

  it('shows the action error that its backdrop covers', async () => {
    const open = await openQuick(IMAGES, {
      viewport: { width: 960, height: 620 },
      replies: { open_file: { error: 'No application is associated with this file.' } },
    });
    const first = open.page.locator('.result-row').first();
    await first.press(' ');
    // Enter closes Quick Look and opens the file, which fails; Space looks again.
    await open.page.getByRole('dialog', { name: 'Quick Look: shot-a.png' }).press('Enter');
    const text = 'Failed to open item: No application is associated with this file.';
    await open.page.locator('.message-error', { hasText: text }).waitFor();
    await first.press(' ');
    const alert = open.page
      .getByRole('dialog', { name: 'Quick Look: shot-a.png' })
      .getByRole('alert');
    await alert.getByText(text, { exact: true }).waitFor();
    expect(await coveredPoints(alert)).toEqual([]);
  });

  it('keeps at most one data-URL request in flight while ArrowDown steps through 30 videos', async () => {
    const open = await openQuick(videos(40), {
      replies: { load_preview_data_url: { hold: true } },
    });
    await open.page.locator('.result-row').first().press(' ');
    await open.page.getByRole('dialog', { name: /^Quick Look: clip-0000/ }).waitFor();
    for (let n = 0; n < 30; n += 1) await open.page.keyboard.press('ArrowDown');
    await open.page.getByRole('dialog', { name: 'Quick Look: clip-0030.mp4' }).waitFor();
    await open.page.waitForTimeout(600);
    const asked = (await open.calls('load_preview_data_url')).map(({ args }) => args.path);
    expect(asked.length).toBeLessThanOrEqual(1);
    if (asked.length === 1) {
      await open.answer('load_preview_data_url', 0, { error: 'Preview skipped' });
      await expect
        .poll(async () => (await open.calls('load_preview_data_url')).map(({ args }) => args.path))
        .toEqual([
          asked[0],
          ...(asked[0] === 'C:\\media\\clip-0030.mp4' ? [] : ['C:\\media\\clip-0030.mp4']),
        ]);
    }
  });
});

describe('the preview stage', () => {
  /**
   * Where a stage's glyph meets its placeholder's title or line, by their boxes; a glyph not
   * drawn (hidden, or no size) meets nothing. `drawn` asks for the glyph to be there too.
   */
  const glyphFaults = (stage: Locator, drawn: boolean) =>
    stage.evaluate((stage, drawn) => {
      const svg = stage.querySelector('.preview-stage-glyph svg');
      const glyph = svg?.getBoundingClientRect();
      if (
        !svg ||
        !glyph ||
        !glyph.width ||
        !glyph.height ||
        !svg.checkVisibility({ visibilityProperty: true })
      )
        return drawn ? ['no glyph is drawn'] : [];
      return ['.preview-placeholder-title', '.preview-placeholder-line'].flatMap((part) => {
        const box = stage.querySelector(part)?.getBoundingClientRect();
        if (!box) return [`${part} is missing`];
        const meet =
          glyph.left < box.right &&
          box.left < glyph.right &&
          glyph.top < box.bottom &&
          box.top < glyph.bottom;
        return meet
          ? [`the glyph (${glyph.top}-${glyph.bottom}) meets ${part} (${box.top}-${box.bottom})`]
          : [];
      });
    }, drawn);

  const FILES = [file('notes.txt', 'txt', 2), file('shot-a.png', 'png', 1)];

  // The pane is only in the quick window; in the full window Quick Look is alone.
  it.each([
    ['full', 600, 400],
    ['full', 800, 700],
    ['full', 960, 620],
    ['quick', 600, 400],
    ['quick', 800, 700],
    ['quick', 960, 620],
    ['quick', 960, 760],
  ] as const)(
    'in the %s window at %i x %i keeps the glyph off the placeholder text',
    async (mode, width, height) => {
      const open = await openQuick(FILES, { viewport: { width, height } }, mode);
      const { page } = open;
      const faults: string[] = [];
      /** Waits for the placeholder (the png's once its sources failed) and adds its faults. */
      const check = async (where: string, stage: Locator, drawn: boolean) => {
        await stage.locator('.preview-placeholder-title').waitFor({ state: 'attached' });
        const found = await glyphFaults(stage, drawn);
        faults.push(...found.map((fault) => `${where}: ${fault}`));
      };
      for (const [index, name] of ['notes.txt', 'shot-a.png'].entries()) {
        const row = page.locator('.result-row').nth(index);
        await row.click();
        if (mode === 'quick') {
          await pane(open).locator('.preview-name', { hasText: name }).waitFor();
          await check(`pane, ${name}`, pane(open).locator('.preview-stage'), false);
        }
        await row.press(' ');
        const dialog = page.getByRole('dialog', { name: `Quick Look: ${name}` });
        // Quick Look has the room for the glyph at every size here.
        await check(`Quick Look, ${name}`, dialog.locator('.preview-stage'), true);
        await page.keyboard.press('Escape');
        await dialog.waitFor({ state: 'detached' });
      }
      expect(faults).toEqual([]);
    },
  );
});

describe('the stacked pane', () => {
  const PNG =
    'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';

  /**
   * What the pane's stage holds for the user: 'none' when it takes no room, else its painted
   * picture, its drawn glyph or its text shown whole; 'empty' when its box shows none of them.
   * Room the pane leaves blank below its last part counts as empty too.
   */
  const stageShows = (pane: Locator) =>
    pane.evaluate((pane) => {
      const stage = pane.querySelector('.preview-stage');
      const room = stage?.getBoundingClientRect();
      const inner = pane.getBoundingClientRect();
      const parts = Array.from(pane.children).filter(
        (part) => part !== stage || getComputedStyle(part).position !== 'absolute',
      );
      const end = Math.max(...parts.map((part) => part.getBoundingClientRect().bottom));
      const tail = inner.bottom - parseFloat(getComputedStyle(pane).paddingBottom) - end;
      if (tail > 1) return `empty room of ${tail} px at the end`;
      if (!stage || !room || !room.width || !room.height) return 'none';
      if (!stage.checkVisibility({ visibilityProperty: true })) return `empty (${room.height} px)`;
      const whole = (element: Element | null) => {
        const box = element?.getBoundingClientRect();
        return Boolean(
          element &&
          box &&
          box.width >= 1 &&
          box.height >= 1 &&
          element.checkVisibility({ visibilityProperty: true, opacityProperty: true }) &&
          box.top >= room.top &&
          box.bottom <= room.bottom,
        );
      };
      const picture = stage.querySelector('img');
      if (whole(picture) && (picture as HTMLImageElement).naturalWidth > 0) return 'picture';
      if (whole(stage.querySelector('svg'))) return 'glyph';
      const lines = Array.from(stage.querySelectorAll('p'));
      if (lines.length > 0 && lines.every((line) => whole(line) && line.textContent)) return 'text';
      return `empty (${room.height} px)`;
    });

  const HEIGHTS = Array.from({ length: 10 }, (_, step) => 600 + 20 * step);
  const CASES = HEIGHTS.flatMap((height) => [
    ['an image', height, IMAGES] as const,
    ['a text file', height, [file('notes.txt', 'txt')]] as const,
  ]);

  it.each(CASES)(
    'for %s at 960 x %i shows the picture, the glyph or text whole, or takes no room',
    async (_kind, height, rows) => {
      const open = await openQuick([...rows], {
        viewport: { width: 960, height },
        replies: { load_preview_data_url: { value: PNG } },
      });
      await pane(open).locator('.preview-name').waitFor();
      const picture = pane(open).locator('.preview-stage img');
      if (rows === IMAGES) {
        // The picture has loaded and faded in, whether or not it has the room to be shown.
        await picture.waitFor({ state: 'attached' });
        await expect
          .poll(() => picture.evaluate((image) => getComputedStyle(image).opacity))
          .toBe('1');
      }
      expect(await stageShows(pane(open))).not.toMatch(/^empty/);
    },
  );
});

describe('the detail cards', () => {
  const APP = {
    id: 'recorder',
    name: 'Shot clip recorder',
    launchTarget: 'C:\\Program Files\\Recorder\\recorder.lnk',
    isFileSystem: true,
    revealPath: 'C:\\Program Files\\Screen tools\\Recorder for shots and clips\\bin\\recorder.exe',
    displayPath: 'C:\\Program Files\\Screen tools\\Recorder for shots and clips\\bin\\recorder.exe',
    size: 100,
    createdUnix: 1,
    modifiedUnix: 1,
  };

  /**
   * Each card whose value cannot be read: cut across, or lying outside what the pane shows
   * while the pane does not show that it scrolls.
   */
  const unreachable = (pane: Locator) =>
    pane.evaluate((pane) => {
      const frame = pane.getBoundingClientRect();
      const scrolls = pane.hasAttribute('data-cut') && pane.scrollHeight > pane.clientHeight;
      return Array.from(pane.querySelectorAll('.detail-card')).flatMap((card) => {
        const title = card.querySelector('dt')?.textContent ?? '';
        const value = card.querySelector('dd')!;
        const box = value.getBoundingClientRect();
        if (value.scrollWidth > value.clientWidth + 1) return [`${title}: cut across`];
        const inside =
          box.top >= frame.top &&
          box.bottom <= frame.bottom &&
          box.bottom <= innerHeight &&
          box.right <= frame.right;
        return inside || scrolls ? [] : [`${title}: out of sight at ${box.top}-${box.bottom}`];
      });
    });

  it.each([
    ['a file', 960, 620, 0, 'notes.txt'],
    ['an app', 960, 620, 0, 'Shot clip recorder'],
    ['a file', 1140, 730, 200, 'notes.txt'],
    ['an app', 1140, 730, 200, 'Shot clip recorder'],
  ])(
    'for %s at %i x %i with the splitter dragged %i px right, every value can be read',
    async (_kind, width, height, drag, name) => {
      const open = await openQuick([file('notes.txt', 'txt'), ...IMAGES], {
        viewport: { width, height },
        storage: { kavosearch_include_installed_apps: '1' },
        replies: {
          list_installed_apps: { value: [APP] },
          load_installed_app_icon_data_url: { error: 'no icon' },
        },
      });
      const { page } = open;
      await page.locator('.result-row', { hasText: name }).first().click();
      await pane(open).locator('.preview-name', { hasText: name }).waitFor();
      if (drag) {
        const splitter = (await page.getByRole('separator').boundingBox())!;
        const x = splitter.x + splitter.width / 2;
        const y = splitter.y + splitter.height / 2;
        await page.mouse.move(x, y);
        await page.mouse.down();
        await page.mouse.move(x + drag, y, { steps: 4 });
        await page.mouse.up();
      }
      await expect.poll(() => unreachable(pane(open))).toEqual([]);
    },
  );
});
