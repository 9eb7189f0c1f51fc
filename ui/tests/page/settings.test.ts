import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { coveredPoints, setUpHarness, type PageOptions, type Replies } from './harness';

const harness = setUpHarness();

const SAVED = {
  backgroundModeEnabled: true,
  shortcutEnabled: true,
  shortcut: 'shift+alt+KeyS',
  rememberWindowBounds: true,
};

async function openSettings(
  replies: Replies = {},
  storage: Record<string, string> = {},
  viewport?: PageOptions['viewport'],
) {
  const opened = await harness.open({
    replies: { get_desktop_settings: { value: SAVED }, ...replies },
    storage,
    viewport,
  });
  // A step that cannot happen fails with its own message, well within the test's time.
  opened.page.setDefaultTimeout(10000);
  await opened.page.getByRole('button', { name: 'Settings', exact: true }).click();
  await opened.page.getByRole('heading', { name: 'Settings' }).waitFor();
  return opened;
}

const updateArgs = (shortcut: string, change: Partial<typeof SAVED> = {}) => {
  const s = { ...SAVED, ...change };
  return {
    backgroundModeEnabled: s.backgroundModeEnabled,
    background_mode_enabled: s.backgroundModeEnabled,
    shortcutEnabled: s.shortcutEnabled,
    shortcut_enabled: s.shortcutEnabled,
    rememberWindowBounds: s.rememberWindowBounds,
    remember_window_bounds: s.rememberWindowBounds,
    shortcut,
  };
};

describe('desktop settings', () => {
  it('a saved shortcut of blanks shows and is sent as Alt+Shift+S', async () => {
    const { page, calls } = await openSettings({
      get_desktop_settings: { value: { ...SAVED, shortcut: '   ' } },
      update_desktop_settings: { value: { ...SAVED, backgroundModeEnabled: false } },
    });
    await page.getByText('Shortcut: Alt+Shift+S').waitFor();
    const field = page.getByLabel('Shortcut', { exact: true });
    expect(await field.inputValue()).toBe('Alt+Shift+S');
    await field.fill('  ');
    await page.getByRole('switch', { name: /Keep app running in the background/ }).click();
    await page
      .getByText('Pending desktop setting changes. Click Save desktop settings to apply them.')
      .waitFor();
    await page.getByRole('button', { name: 'Save desktop settings' }).click();
    // The reply's shortcut through the label form.
    await page.getByText('Saved. Shift+Alt+S is active immediately.').waitFor();
    expect(await calls('update_desktop_settings')).toEqual([
      {
        command: 'update_desktop_settings',
        args: updateArgs('Alt+Shift+S', { backgroundModeEnabled: false }),
      },
    ]);
  });

  it('a refused save shows the failure and keeps the working copy', async () => {
    const refusal = "Invalid shortcut 'ctrl+': missing key";
    const { page } = await openSettings({ update_desktop_settings: { error: refusal } });
    const field = page.getByLabel('Shortcut', { exact: true });
    await field.fill('ctrl+');
    await page.getByRole('button', { name: 'Save desktop settings' }).click();
    await page.getByText(`Failed to save desktop settings: ${refusal}`).waitFor();
    expect(await field.inputValue()).toBe('ctrl+');
    await page.getByText('Shortcut: Shift+Alt+S').waitFor();
    await page.getByRole('button', { name: 'Reset changes' }).click();
    expect(await field.inputValue()).toBe('shift+alt+KeyS');
    expect(await page.getByText(/^Failed to save/).count()).toBe(0);
  });

  // Clicked where the click brings the button into view, or with the button at the panel's
  // bottom edge, the failure is read whole in the window and the button stays in view.
  it.each([
    [800, 700, 'in view'],
    [600, 400, 'in view'],
    [800, 700, 'at the bottom edge'],
    [600, 400, 'at the bottom edge'],
  ] as const)('at %i x %i, Save %s shows its failure in view', async (width, height, where) => {
    const refusal = 'The shortcut is held by another program';
    const { page } = await openSettings(
      { update_desktop_settings: { error: refusal } },
      {},
      {
        width,
        height,
      },
    );
    await page.getByLabel('Shortcut', { exact: true }).fill('Ctrl+Alt+K');
    const save = page.getByRole('button', { name: 'Save desktop settings' });
    if (where === 'at the bottom edge')
      await save.evaluate((button) => button.scrollIntoView({ block: 'end' }));
    else await save.scrollIntoViewIfNeeded();
    const before = await save.boundingBox();
    await save.click();
    const line = page.getByText(`Failed to save desktop settings: ${refusal}`);
    await line.waitFor();
    await expect.poll(() => coveredPoints(line)).toEqual([]);
    expect(await coveredPoints(save)).toEqual([]);
    if (where === 'in view') expect(await save.boundingBox()).toEqual(before);
  });

  it('a failed load falls back to the defaults and says so', async () => {
    const { page } = await openSettings({
      get_desktop_settings: { error: 'Failed to lock desktop settings' },
    });
    await page
      .getByText('Failed to load desktop settings: Failed to lock desktop settings')
      .waitFor();
    await page.getByText('Shortcut: Alt+Shift+S').waitFor();
  });

  it('turning the shortcut off saves and says it is disabled', async () => {
    const { page } = await openSettings({
      update_desktop_settings: { value: { ...SAVED, shortcutEnabled: false } },
    });
    await page.getByRole('switch', { name: /Enable global shortcut/ }).click();
    await page.getByRole('button', { name: 'Save desktop settings' }).click();
    await page.getByText('Saved. The global shortcut is now disabled.').waitFor();
    await page.getByText('Shortcut disabled').waitFor();
    await page.getByRole('button', { name: 'Hotkey off' }).waitFor();
  });
});

describe('the background switch', () => {
  const TRAY =
    'When enabled, clicking the window X button hides KavoSearch to the tray instead of quitting.';
  const NO_TRAY =
    'This desktop has no system tray, so clicking the window X button quits KavoSearch. The choice is kept for a desktop that has one.';
  const card = (page: Page) =>
    page.getByRole('switch', { name: /Keep app running in the background/ });

  it.each([
    ['no tray', { value: false }, NO_TRAY],
    ['a tray', { value: true }, TRAY],
    // A failed query is not shown: the tray is assumed.
    ['a failed query', { error: 'Tray query failed' }, TRAY],
  ])('with %s reads its note and keeps its saved state', async (_name, reply, note) => {
    const { page } = await openSettings({ has_system_tray: reply });
    await card(page).getByText(note, { exact: true }).waitFor();
    expect(await card(page).getAttribute('aria-checked')).toBe('true');
    expect(await card(page).getByText('On', { exact: true }).count()).toBe(1);
    expect(await card(page).isDisabled()).toBe(false);
  });

  it('asks again each time Settings is shown', async () => {
    const { page, calls } = await openSettings({
      has_system_tray: [{ value: true }, { value: false }],
    });
    await card(page).getByText(TRAY, { exact: true }).waitFor();
    await page.getByRole('button', { name: 'About', exact: true }).click();
    await page.getByRole('button', { name: 'Settings', exact: true }).click();
    await card(page).getByText(NO_TRAY, { exact: true }).waitFor();
    expect(await calls('has_system_tray')).toHaveLength(2);
  });
});

describe('results per search', () => {
  it('250.7 is offered for normalising and applied as 250, stored and made active', async () => {
    const { page, storage } = await openSettings();
    const field = page.getByRole('spinbutton', { name: 'Results per search' });
    await field.fill('250.7');
    await page
      .getByText('Pending update. Click Apply update to normalize this value to 250.')
      .waitFor();
    await page.getByRole('button', { name: 'Apply update' }).click();
    await page.getByText('Saved. Adjusted to 250 to keep the allowed range.').waitFor();
    await page.getByText('Current default: 250 | Current active limit: 250').waitFor();
    expect(await field.inputValue()).toBe('250');
    expect((await storage()).kavosearch_search_limit).toBe('250');
    expect(await page.getByRole('button', { name: 'Updated' }).isDisabled()).toBe(true);

    await page.getByRole('button', { name: 'Reset default (200)' }).click();
    await page.getByText('Reset to default: 200 results.').waitFor();
    expect(await page.getByRole('button', { name: 'Reset default (200)' }).isDisabled()).toBe(true);
  });

  it('letters give the error line and change nothing', async () => {
    const { page, storage } = await openSettings({}, { kavosearch_search_limit: '1000' });
    const field = page.getByRole('spinbutton', { name: 'Results per search' });
    await field.fill('');
    await page.getByRole('button', { name: 'Apply update' }).click();
    await page.getByText('Enter a valid number between 200 and 5000.').waitFor();
    expect((await storage()).kavosearch_search_limit).toBe('1000');
  });
});

it('the history switch is stored at once', async () => {
  const { page, storage } = await openSettings();
  await page.getByRole('switch', { name: /Show recent searches in the empty search area/ }).click();
  await page.getByText('History off').waitFor();
  expect((await storage()).kavosearch_recent_activity_enabled).toBe('0');
});

it('the app switch is stored at once and loads the list', async () => {
  const { page, storage, calls } = await openSettings({ list_installed_apps: { value: [] } });
  await page.getByText('App search off').waitFor();
  await page.getByRole('switch', { name: /Include installed apps in search results/ }).click();
  await page.getByText('0 apps ready').waitFor();
  expect((await storage()).kavosearch_include_installed_apps).toBe('1');
  expect(await calls('list_installed_apps')).toHaveLength(1);
});
