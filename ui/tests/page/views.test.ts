import { describe, expect, it } from 'vitest';
import { setUpHarness, type OpenPage } from './harness';

const harness = setUpHarness();

const rootTheme = (page: OpenPage['page']) =>
  page.evaluate(() => {
    const root = document.documentElement;
    return {
      mode: root.getAttribute('data-theme'),
      preset: root.getAttribute('data-theme-preset'),
      properties: root.style.length,
      bgDeep: root.style.getPropertyValue('--bg-deep'),
      toolbar: root.style.getPropertyValue('--surface-toolbar'),
      textMain: root.style.getPropertyValue('--text-main'),
    };
  });

const syncs = async (open: OpenPage) =>
  (await open.calls('sync_window_theme_command')).map((call) => call.args);

describe('preferences at start', () => {
  it('are read, normalised and written back at once', async () => {
    const open = await harness.open({
      storage: {
        kavosearch_theme_preset: 'graphite',
        kavosearch_search_limit: '7000',
        kavosearch_quick_results_pane_ratio: '9',
        kavosearch_show_previews: 'maybe',
      },
    });
    await expect
      .poll(() => open.storage())
      .toEqual({
        kavosearch_theme_mode: 'dark',
        kavosearch_theme_preset: 'slate-glass',
        kavosearch_show_previews: '1',
        kavosearch_search_metrics_hidden: '0',
        kavosearch_quick_results_pane_ratio: '0.8',
        kavosearch_include_folders: '0',
        kavosearch_include_all_drives: '0',
        kavosearch_include_installed_apps: '0',
        kavosearch_search_limit: '5000',
        kavosearch_recent_activity: '[]',
        kavosearch_recent_activity_enabled: '1',
      });
  });

  it('a store that refuses writes leaves the page working, the choice kept in memory', async () => {
    const open = await harness.open();
    const { page } = open;
    await page.evaluate(() => {
      Storage.prototype.setItem = () => {
        throw new DOMException('quota', 'QuotaExceededError');
      };
    });
    await page.getByRole('button', { name: 'Themes' }).click();
    await page.getByRole('button', { name: 'Ember' }).click();
    await expect.poll(async () => (await rootTheme(page)).preset).toBe('ember');
    await page.getByLabel('Include folders').click();
    await expect(page.getByLabel('Include folders').isChecked()).resolves.toBe(true);
  });
});

describe('theme', () => {
  it('applies the stored theme at start and syncs the window with it', async () => {
    const open = await harness.open({
      storage: { kavosearch_theme_mode: 'light', kavosearch_theme_preset: 'aurora' },
    });
    expect(await rootTheme(open.page)).toMatchObject({
      mode: 'light',
      preset: 'aurora',
      properties: 22,
      bgDeep: '#eef4ff',
    });
    await expect
      .poll(() => syncs(open))
      .toEqual([
        {
          themeMode: 'light',
          theme_mode: 'light',
          backgroundColor: '#eef4ff',
          background_color: '#eef4ff',
          titleBarColor: '#eef4ff',
          title_bar_color: '#eef4ff',
          titleBarTextColor: '#1b2c47',
          title_bar_text_color: '#1b2c47',
        },
      ]);
  });

  it('a preset change replaces every root property and keeps the mode; a mode change keeps the preset', async () => {
    const open = await harness.open({
      replies: { sync_window_theme_command: { error: 'Main window is not available' } },
    });
    const { page } = open;
    await page.getByRole('button', { name: 'Themes' }).click();
    await page.getByRole('button', { name: 'Metro' }).click();
    expect(await rootTheme(page)).toEqual({
      mode: 'dark',
      preset: 'metro',
      properties: 22,
      bgDeep: '#1c222b',
      toolbar: 'linear-gradient(180deg, rgba(44, 54, 68, 0.96), rgba(32, 40, 51, 0.9))',
      textMain: '#eef4fc',
    });
    expect(await page.getByRole('button', { name: 'Metro' }).getAttribute('aria-pressed')).toBe(
      'true',
    );
    await page.getByText('Current preset: Metro.', { exact: false }).waitFor();
    await page.getByRole('button', { name: 'Switch to light mode' }).click();
    expect(await rootTheme(page)).toMatchObject({
      mode: 'light',
      preset: 'metro',
      bgDeep: '#f3f7fb',
      textMain: '#1e2a3b',
    });
    await page.getByText('Light mode active').waitFor();
    await expect
      .poll(async () => (await syncs(open)).map((args) => [args.themeMode, args.titleBarColor]))
      .toEqual([
        ['dark', '#0b1117'],
        ['dark', '#1c222b'],
        ['light', '#f3f7fb'],
      ]);
    expect(await open.storage()).toMatchObject({
      kavosearch_theme_mode: 'light',
      kavosearch_theme_preset: 'metro',
    });
  });
});

describe('syntax help', () => {
  it('an example replaces the query, switches to Search and focuses the box with the caret at the end', async () => {
    const { page } = await harness.open();
    const query = page.getByPlaceholder('Type to search across indexed items...');
    await query.fill('old text');
    await page.getByRole('button', { name: 'Syntax' }).click();
    await page.getByRole('button', { name: /^content:/ }).click();
    await page.getByRole('button', { name: /ext:txt content:"invoice number"/ }).click();
    await expect(query.inputValue()).resolves.toBe('ext:txt content:"invoice number"');
    await expect
      .poll(() =>
        page.evaluate(() => {
          const input = document.activeElement as HTMLInputElement;
          return [input.placeholder, input.selectionStart, input.value.length];
        }),
      )
      .toEqual(['Type to search across indexed items...', 32, 32]);
  });

  it.each([
    ['Basics', true, true],
    ['UTF-8', true, false],
    ['Speed', false, true],
  ])(
    '%s: syntax line %s, notes %s; the topic stays current across views',
    async (label, syntax, notes) => {
      const { page } = await harness.open();
      await page.getByRole('button', { name: 'Syntax' }).click();
      await page
        .getByRole('navigation', { name: 'Syntax topics' })
        .getByRole('button', { name: new RegExp(`^${label}`) })
        .click();
      await page.getByRole('button', { name: 'About' }).click();
      await page.getByRole('button', { name: 'Syntax' }).click();
      const body = page.locator('.syntax-body');
      expect(await body.locator('.syntax-line').count()).toBe(syntax ? 1 : 0);
      expect(await body.getByRole('region', { name: 'Notes' }).count()).toBe(notes ? 1 : 0);
    },
  );
});

describe('about', () => {
  it.each([
    ['the version', { value: '0.1.13' }, 'v0.1.13'],
    ['"vunknown" when the query fails', { error: 'no version' }, 'vunknown'],
  ])('shows "Loading..." and then %s', async (_name, reply, shown) => {
    const open = await harness.open({ replies: { 'app:version': { hold: true } } });
    await open.page.getByRole('button', { name: 'About' }).click();
    await open.page.getByText('Loading...').waitFor();
    await open.answer('app:version', 0, reply);
    await open.page.getByText(shown, { exact: true }).waitFor();
  });

  it('a link that fails to open says so beside the link; a later success clears it', async () => {
    const open = await harness.open({
      replies: { open_external_url: [{ error: 'No handler for https' }, { value: null }] },
    });
    await open.page.getByRole('button', { name: 'About' }).click();
    await open.page.getByRole('button', { name: 'GitHub' }).click();
    const developer = open.page.getByRole('region', { name: 'Developer' });
    await developer.getByText('Failed to open link: No handler for https').waitFor();
    await open.page.getByRole('button', { name: 'GitHub' }).click();
    await expect.poll(() => developer.getByRole('alert').count()).toBe(0);
    expect((await open.calls('open_external_url'))[0].args).toEqual({
      url: 'https://github.com/velde-onnika',
    });
  });
});

describe('frame', () => {
  it('fades in, offers no browser context menu and marks a scrolled panel active for 720 ms', async () => {
    const { page } = await harness.open({ clock: true, viewport: { width: 800, height: 420 } });
    await page.clock.runFor(50);
    await expect
      .poll(() => page.evaluate(() => document.body.classList.contains('app-boot-ready')))
      .toBe(true);
    const prevented = await page.evaluate(() => {
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      return !document.body.dispatchEvent(event);
    });
    expect(prevented).toBe(true);
    await page.getByRole('button', { name: 'Themes' }).click();
    const panel = page.getByRole('region', { name: 'Theme gallery' });
    expect(await panel.getAttribute('data-scroll-state')).toBe('idle');
    await panel.evaluate((element) => element.scrollBy(0, 120));
    await expect.poll(() => panel.getAttribute('data-scroll-state')).toBe('active');
    await page.clock.runFor(700);
    expect(await panel.getAttribute('data-scroll-state')).toBe('active');
    await page.clock.runFor(30);
    expect(await panel.getAttribute('data-scroll-state')).toBe('idle');
  });

  it('the hotkey button shows the saved shortcut and reports its failure beside it', async () => {
    const open = await harness.open({
      replies: {
        get_desktop_settings: {
          value: {
            backgroundModeEnabled: true,
            shortcutEnabled: true,
            shortcut: 'super+KeyK',
            rememberWindowBounds: true,
          },
        },
        open_quick_window_command: { error: 'Main window is not available' },
      },
    });
    await open.page.getByRole('button', { name: 'Hotkey: Win+K' }).click();
    await open.page
      .getByRole('navigation', { name: 'Main sections' })
      .getByText('Failed to open the quick window: Main window is not available')
      .waitFor();
  });
});
