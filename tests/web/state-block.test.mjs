// Plug-in mode with the state read in place, as the plug-in's web view gives it to the page (a
// stand-in `zumbakState` here): a cycle whose change number has not moved and that has no edit
// pending takes and applies nothing; a pending edit still applies, once the plug-in has handled
// every text posted; a new number reaches the panel within a cycle or two; and without the
// functions, or before they have a block, the page fetches "state" as ever.

import assert from 'node:assert/strict';
import { after, afterEach, before, describe, test } from 'node:test';
import { StateRoute, bitsOf, knob, litSteps, openPanel, sentTexts, startBrowser, stateDoc } from './harness.mjs';

let env;
let page;
let state;

before(async () => {
  env = await startBrowser();
});
after(() => env?.close());

afterEach(async () => {
  assert.deepEqual(page.errors, []);
  await page.close();
});

/**
 * The stand-in block, starting with `initial`: the test sets `window.__block`'s change, heard and
 * text; calls are counted.
 */
function standInBlock(initial) {
  const block = { change: null, heard: 0, text: null, changeCalls: 0, textCalls: 0, ...initial };
  Object.defineProperty(window, '__block', { value: block });
  Object.defineProperty(window, 'zumbakState', {
    value: Object.freeze({
      change: () => {
        block.changeCalls++;
        return block.change;
      },
      heard: () => block.heard,
      text: () => {
        block.textCalls++;
        return block.text;
      },
    }),
    writable: false,
    configurable: false,
  });
}

/** Opens the panel with the stand-in block holding `change` and `doc` from the start. */
async function openWithBlock({ change = null, doc = null } = {}) {
  state = new StateRoute();
  const initial = { change, text: doc === null ? null : JSON.stringify(doc) };
  const init = `(${standInBlock})(${JSON.stringify(initial)})`;
  page = await openPanel(env, { query: '?plugin', ipc: true, state, init });
  return page;
}

/** Lays `fields` over the stand-in block; `doc` is written as its text. */
function setBlock({ doc, ...fields }) {
  return page.evaluate(
    ([f, text]) => {
      Object.assign(window.__block, f);
      if (text !== undefined) window.__block.text = text;
    },
    [fields, doc === undefined ? undefined : JSON.stringify(doc)],
  );
}

const calls = () => page.evaluate(() => ({ change: window.__block.changeCalls, text: window.__block.textCalls }));
const value = (name) => knob(page, name).getAttribute('aria-valuenow');
const step = (n) => page.getByRole('button', { name: `Step ${n}`, exact: true });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Waits until `probe()` gives `expected`, at most `ms`; returns how long that took. */
async function waitFor(probe, expected, ms = 2000) {
  const start = Date.now();
  while (Date.now() - start < ms) {
    if ((await probe()) === expected) return Date.now() - start;
    await sleep(5);
  }
  assert.equal(await probe(), expected);
  return ms;
}

describe('the state read in place', () => {
  test('an unchanged number with nothing pending takes and applies nothing; a new one shows at once', async () => {
    await openWithBlock({ change: 1, doc: stateDoc({ p: { bd_level: 0.25 } }) });
    await waitFor(() => value('BASS DRUM level'), '0.25');
    const first = await calls();

    // The text changes under the same number: no cycle reads or shows it.
    await setBlock({ doc: stateDoc({ p: { bd_level: 0.75 } }) });
    await sleep(300);
    const later = await calls();
    assert.ok(later.change - first.change >= 5, `${later.change - first.change} cycles in 300 ms`);
    assert.equal(later.text, first.text, 'no document taken');
    assert.equal(await value('BASS DRUM level'), '0.25', 'nothing applied');

    // As host automation would: a new number, shown within a cycle or two.
    await setBlock({ change: 2, doc: stateDoc({ p: { bd_level: 0.5 } }) });
    const took = await waitFor(() => value('BASS DRUM level'), '0.5');
    assert.ok(took < 150, `shown after ${took} ms`);
    assert.equal(state.requests, 0, 'nothing fetched');
  });

  test('a pending edit applies under an unchanged number once the plug-in has heard it', async () => {
    await openWithBlock({ change: 1, doc: stateDoc() });
    await waitFor(async () => (await calls()).text, 1);

    await step(3).click();
    assert.deepEqual(await sentTexts(page), ['step 0 1 2']);
    assert.deepEqual(await litSteps(page), [3]);
    // The plug-in has not handled the click yet: its document predates it, however long.
    await sleep(250);
    assert.deepEqual(await litSteps(page), [3], 'a document from before the click is not taken');
    assert.equal((await calls()).text, 1);

    // Handled, and the plug-in holds the step off (say the host undid it): the number is the same,
    // but the pending edit makes the cycles take the document, and the plug-in decides.
    await setBlock({ heard: 1 });
    await waitFor(async () => JSON.stringify(await litSteps(page)), '[]');
    assert.ok((await calls()).text >= 2);

    // With nothing pending any more, the unchanged number is skipped again.
    const settled = (await calls()).text;
    await sleep(200);
    assert.equal((await calls()).text, settled);
    assert.equal(state.requests, 0);
  });

  test('a document that cannot be read whole just now is taken at a later cycle', async () => {
    await openWithBlock({ change: 1, doc: stateDoc() });
    await waitFor(async () => (await calls()).text, 1);
    await page.evaluate(() => {
      window.__block.change = 2;
      window.__block.text = null;
    });
    await sleep(150);
    await setBlock({ doc: stateDoc({ bits: bitsOf({ 'A BD': [7] }) }) });
    await waitFor(async () => JSON.stringify(await litSteps(page)), '[7]');
  });
});

describe('without a block to read', () => {
  test('functions that have no block yet fetch "state" until they do', async () => {
    await openWithBlock();
    await state.answer(stateDoc({ p: { sd_level: 0.3 } }));
    assert.equal(await value('SNARE DRUM level'), '0.3');
    assert.ok((await calls()).change >= 1);

    await setBlock({ change: 1, doc: stateDoc({ p: { sd_level: 0.6 } }) });
    await state.reply(stateDoc({ p: { sd_level: 0.3 } }));
    await waitFor(() => value('SNARE DRUM level'), '0.6');
    const fetched = state.requests;
    await sleep(200);
    assert.equal(state.requests, fetched, 'no more fetches once the block is there');
  });

  test('a page without the functions fetches every cycle', async () => {
    state = new StateRoute();
    page = await openPanel(env, { query: '?plugin', ipc: true, state });
    for (let i = 0; i < 3; i++) await state.answer(stateDoc({ p: { cb_level: 0.1 * (i + 1) } }));
    assert.equal(await value('COW BELL level'), '0.3');
    assert.equal(state.requests, 4);
  });
});
