import { describe, expect, it } from 'vitest';
import { setUpHarness } from './harness';

const harness = setUpHarness();

const WM = 'kavo-search://window-mode';

describe('window mode', () => {
  it('the quick window has the quick header, no tab row and the query box focused', async () => {
    const { page, emit } = await harness.open();
    await page.getByRole('button', { name: 'Themes' }).click();
    await emit(WM, { mode: 'quick' });
    await page.getByText('Quick Window').waitFor();
    expect(await page.getByRole('navigation', { name: 'Main sections' }).count()).toBe(0);
    expect(await page.locator('.app-shell').getAttribute('class')).toContain('quick-window-mode');
    await expect
      .poll(() => page.evaluate(() => document.activeElement?.getAttribute('placeholder')))
      .toBe('Type to search across indexed items...');
    await expect(page.getByTitle('Current index scope: Index: C:').textContent()).resolves.toBe(
      'Index: C:',
    );
  });

  it.each([
    ['an unknown mode', { mode: 'tiny' }],
    ['a missing key', {}],
    ['no object', 'quick'],
  ])('%s means full', async (_name, payload) => {
    const { page, emit } = await harness.open();
    await emit(WM, { mode: 'quick' });
    await page.getByText('Quick Window').waitFor();
    await emit(WM, payload);
    await page.getByRole('navigation', { name: 'Main sections' }).waitFor();
  });

  it('"Full workspace" switches at once, and back with the failure beside it when the command fails', async () => {
    const { page, emit, calls } = await harness.open({
      replies: { open_full_window_command: { error: 'Main window is not available' } },
    });
    await emit(WM, { mode: 'quick' });
    await page.getByRole('button', { name: 'Full workspace' }).click();
    await page
      .getByText('Failed to open the full workspace: Main window is not available')
      .waitFor();
    await page.getByText('Quick Window').waitFor();
    expect(await calls('open_full_window_command')).toHaveLength(1);
  });
});

describe('compact layout', () => {
  it.each([
    ['full', 760, 700, true],
    ['full', 761, 561, false],
    ['full', 900, 560, true],
    ['quick', 1061, 661, false],
    ['quick', 1061, 660, true],
    ['quick', 1060, 700, true],
  ])('%s window at %i x %i: automatic %s', async (mode, width, height, automatic) => {
    const { page, emit } = await harness.open({ viewport: { width, height } });
    if (mode === 'quick') await emit(WM, { mode: 'quick' });
    else await page.getByRole('navigation', { name: 'Main sections' }).waitFor();
    const panel = page.getByRole('region', { name: 'Search files' });
    await expect
      .poll(async () => (await panel.getAttribute('class'))?.includes('compact-layout'))
      .toBe(automatic);
    if (mode === 'full') {
      const toggle = page.locator('.tab-row .icon-button');
      expect(await toggle.isDisabled()).toBe(automatic);
    }
  });

  it('a small window does not disable the toggle outside the Search view', async () => {
    const { page } = await harness.open({ viewport: { width: 700, height: 500 } });
    const toggle = page.locator('.tab-row .icon-button');
    expect(await toggle.isDisabled()).toBe(true);
    await page.getByRole('button', { name: 'Settings' }).click();
    expect(await toggle.isDisabled()).toBe(false);
    await toggle.click();
    expect(await toggle.getAttribute('aria-pressed')).toBe('true');
  });
});
