// The Search view's layout as the program's web engine draws it, in the window's default size:
// the Recent list scrolls by wheel and focus with the query box in place, and the rows stay
// where they are while a search runs.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { pollUntil, startApp } from './app.js';

const REPORTS = Array.from({ length: 30 }, (_, i) => `report-${i}.txt`);
const QUERIES = ['alpha', 'beta', 'gamma', 'delta', 'epsilon'];

let app;
before(async () => {
  app = await startApp({}, {
    prepare(home) {
      for (const name of REPORTS) writeFileSync(path.join(home.root, 'drive', name), 'a needle in the hay\n');
    },
  });
  await pollUntil('the fixture in the index', async () => {
    const status = await app.invoke('index_status');
    return status.value.ready && status.value.indexedCount >= REPORTS.length;
  });
});
after(async () => {
  await app?.stop();
});

const queryBox = () => app.page.getByPlaceholder('Type to search across indexed items...');
const frames = () =>
  app.page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

// Whether an element is painted whole: inside the window and on top at points across its box.
const shownWhole = (locator) =>
  locator.evaluate((element) => {
    const box = element.getBoundingClientRect();
    for (const fx of [0.02, 0.5, 0.98])
      for (const fy of [0.1, 0.9]) {
        const [x, y] = [box.left + fx * box.width, box.top + fy * box.height];
        if (x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) return false;
        if (!element.contains(document.elementFromPoint(x, y))) return false;
      }
    return true;
  });

test('the Recent list brings every card whole into view by wheel and by Tab, the query box in place', async () => {
  const box = queryBox();
  const panel = app.page.getByRole('region', { name: 'Recent searches and files' });
  for (const query of QUERIES) {
    await box.fill(query);
    await box.fill('');
    await panel.getByText(query, { exact: true }).waitFor();
  }
  const place = await box.boundingBox();
  // The newest first: the first query is the last card.
  const cards = [...QUERIES].reverse().map((query) => panel.getByRole('button').filter({ has: app.page.getByText(query, { exact: true }) }));
  const { x, y, width, height } = await panel.boundingBox();
  await app.page.mouse.move(x + width / 2, y + height - 20);
  for (const [i, card] of cards.entries()) {
    for (let step = 0; step < 40 && !(await shownWhole(card)); step++) {
      await app.page.mouse.wheel(0, 24);
      await frames();
    }
    assert.equal(await shownWhole(card), true, `card ${i} by wheel`);
  }
  assert.deepEqual(await box.boundingBox(), place);

  await app.page.mouse.wheel(0, -2000);
  await box.focus();
  const last = cards.at(-1);
  for (let step = 0; step < 60 && !(await last.evaluate((element) => element === document.activeElement)); step++)
    await app.page.keyboard.press('Tab');
  await frames();
  assert.equal(await last.evaluate((element) => element === document.activeElement), true);
  assert.equal(await shownWhole(last), true, 'the last card by Tab');
  assert.deepEqual(await box.boundingBox(), place);
  assert.equal(await shownWhole(box), true, 'the query box');
  assert.deepEqual(app.pageErrors, []);
});

// Samples the first row's and the query box's tops at every frame and at every change of the
// document (a change laid out but never painted counts too), until the next search is answered
// and painted; answers the places seen and whether the searching line was seen.
async function placesWhileSearching(text) {
  const answeredBefore = await app.page.evaluate(() => Object.keys(window.__kavoProbe.answeredAt).length);
  await app.page.evaluate(() => {
    const probe = { places: new Set(), searchingSeen: false, on: true };
    const sample = () => {
      const row = document.querySelector('[data-result-key]');
      const box = document.querySelector('input[aria-label="Search"]');
      probe.places.add(`${row?.getBoundingClientRect().top} ${box?.getBoundingClientRect().top}`);
      if (/^Searching/m.test(document.querySelector('.search-view')?.innerText ?? '')) probe.searchingSeen = true;
    };
    const frame = () => {
      sample();
      if (probe.on) requestAnimationFrame(frame);
    };
    probe.observer = new MutationObserver(sample);
    probe.observer.observe(document.body, { childList: true, subtree: true, characterData: true });
    window.__layoutProbe = probe;
    frame();
  });
  await queryBox().fill(text);
  await pollUntil('the search answered', async () => {
    const calls = await app.pageCalls();
    const last = calls.filter((call) => call.command === 'search_files').at(-1);
    return last?.args.query === text && last.answer && Object.keys(await app.page.evaluate(() => window.__kavoProbe.answeredAt)).length > answeredBefore;
  });
  await frames();
  return app.page.evaluate(() => {
    const probe = window.__layoutProbe;
    probe.on = false;
    probe.observer.disconnect();
    return { places: [...probe.places], searchingSeen: probe.searchingSeen };
  });
}

test('the rows and the query box stay where they are while a name search and a content search run', async () => {
  for (const [first, next] of [
    ['report', 'report-'],
    ['content:needl', 'content:needle'],
  ]) {
    await queryBox().fill(first);
    await app.page.locator('[data-result-key]').first().waitFor();
    await pollUntil('the first search done', async () => !(await app.page.getByText(/^Searching/).count()));
    const { places, searchingSeen } = await placesWhileSearching(next);
    assert.equal(searchingSeen, true, `the searching line of ${next}`);
    assert.equal(places.length, 1, `${next}: ${places.join(', ')}`);
  }
  assert.deepEqual(app.pageErrors, []);
});
