// What the panel costs while nothing changes: a poll that finds the plug-in as shown writes
// nothing into the page, a changed value touches only the nodes that show it, and a hidden page
// (the host hid the editor's window without closing it) neither polls nor moves the playing-step
// mark, while the browser's preview plays on.

import assert from 'node:assert/strict';
import { after, afterEach, before, describe, test } from 'node:test';
import { StateRoute, bitsOf, hideablePage, nowStep, openPanel, setHidden, startBrowser, stateDoc } from './harness.mjs';

let env;
let page;

before(async () => {
  env = await startBrowser();
});
after(() => env?.close());
afterEach(async () => {
  assert.deepEqual(page.errors, []);
  await page.close();
});

async function openPlugin(state) {
  page = await openPanel(env, { query: '?plugin', ipc: true, state, init: hideablePage });
}

/**
 * Records every DOM mutation from now on, each named by what shows it: "<id> knob" or "<id>
 * readout" for a knob's parts, a button's accessible name, "inst <row>" for a step caption;
 * then the attribute written, or the kind of change.
 */
async function watchMutations() {
  await page.evaluate(() => {
    const name = (node) => {
      const element = node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement;
      const wrap = element.closest('.knob-wrap');
      if (wrap) return `${wrap.querySelector('.knob').dataset.id} ${element.classList.contains('readout') ? 'readout' : 'knob'}`;
      if (element.classList.contains('inst')) return `inst ${element.textContent}`;
      return element.getAttribute('aria-label') ?? element.className;
    };
    window.__mutations = [];
    new MutationObserver((records) => {
      for (const r of records) window.__mutations.push(`${name(r.target)}: ${r.type === 'attributes' ? r.attributeName : r.type}`);
    }).observe(document, { attributes: true, characterData: true, childList: true, subtree: true });
  });
}

/** The mutations recorded since the last call, sorted. */
async function takeMutations() {
  return page.evaluate(() => window.__mutations.splice(0).sort());
}

const knobParts = (id) => [`${id} knob: aria-valuenow`, `${id} knob: aria-valuetext`, `${id} knob: style`, `${id} readout: childList`];

describe('polls in plug-in mode', () => {
  const base = { p: { bd_decay: 0.65 }, bits: bitsOf({ 'A BD': [1, 5], 'B BD': [2] }), step: 2 };

  test('identical answers write nothing; a change touches only what shows it', async () => {
    const state = new StateRoute();
    await openPlugin(state);
    await state.answer(stateDoc(base));
    await watchMutations();
    for (let i = 0; i < 5; i++) await state.answer(stateDoc(base));
    assert.deepEqual(await takeMutations(), [], 'five answers equal to the shown state');

    // [what one answer changes against the base, the mutations it causes]
    const cases = [
      [{ p: { bd_tone: 0.7 }, bits: bitsOf({ 'A BD': [1, 5, 9], 'B BD': [2] }) }, [...knobParts('bd_tone'), 'Step 9: aria-pressed']],
      [{ p: { tempo: 1 } }, knobParts('tempo')],
      [{ p: { lt_alt: 1 } }, ['LOW CONGA: aria-pressed']],
      [{ p: { run: 1 } }, ['START / STOP: aria-pressed']],
      [{ p: { variation: 0.5 } }, ['Variation A: aria-pressed', 'Variation AB: aria-pressed']],
      [{ p: { variation: 1 } }, ['Step 1: aria-pressed', 'Step 2: aria-pressed', 'Step 5: aria-pressed', 'Variation A: aria-pressed', 'Variation B: aria-pressed']],
      [{ p: { select: 2 / 11 } }, [...knobParts('select'), 'Step 1: aria-pressed', 'Step 5: aria-pressed', 'inst BD: aria-current', 'inst SD: aria-current']],
      [{ step: 3 }, ['Step 3: class', 'Step 4: class']],
      [{ step: -1 }, ['Step 3: class']],
      [{ bits: bitsOf({ 'A BD': [1, 5], 'B BD': [2], 'A SD': [7] }) }, [], 'a row the lamps do not show'],
      [{ p: { bd_decay: 0.6500001 } }, ['bd_decay knob: style'], 'a change below the texts’ precision turns the knob alone'],
    ];
    for (const [change, expected, why] of cases) {
      await state.answer(stateDoc({ ...base, ...change, p: { ...base.p, ...change.p } }));
      assert.deepEqual(await takeMutations(), [...expected].sort(), why ?? JSON.stringify(change));
      await state.answer(stateDoc(base));
      await takeMutations();
    }
  });
});

describe('a hidden page in plug-in mode', () => {
  const quiet = () => new Promise((resolve) => setTimeout(resolve, 400));

  test('hidden while a poll waits for its answer, it asks for no more until shown', async () => {
    const state = new StateRoute();
    await openPlugin(state);
    await state.answer(stateDoc());
    await setHidden(page, false);
    await quiet();
    assert.equal(state.requests, 2, 'a page shown again while a poll is under way starts no second one');

    await setHidden(page, true);
    await state.reply(stateDoc({ step: 4 }));
    await quiet();
    assert.equal(state.requests, 2, 'no poll for twelve periods');
    assert.equal(await nowStep(page), 5, 'the answer in flight was still shown');

    await setHidden(page, false);
    await state.answer(stateDoc({ step: 6 }));
    assert.equal(await nowStep(page), 7);
    await state.answer(stateDoc());
    assert.equal(state.requests, 5, 'the polls go on');
  });

  test('hidden while the next poll waits for its time, it asks for no more until shown', async () => {
    const state = new StateRoute();
    await openPlugin(state);
    await state.answer(stateDoc());
    // The cycle's last write is the playing-step mark, and the next cycle is timed at its end:
    // a mutation observer's callback runs after that, while the next cycle waits for its time.
    await page.evaluate(() => {
      const observer = new MutationObserver(() => {
        observer.disconnect();
        window.__setHidden(true);
      });
      observer.observe(document.querySelector('.steps'), { attributes: true, subtree: true, attributeFilter: ['class'] });
    });
    await state.reply(stateDoc({ step: 8 }));
    await quiet();
    assert.equal(await nowStep(page), 9);
    assert.equal(state.requests, 2, 'no poll for twelve periods');

    await setHidden(page, false);
    await state.answer(stateDoc());
    await state.answer(stateDoc());
    assert.equal(state.requests, 5, 'shown, it polls at once and goes on');
  });
});

describe('a hidden page in browser mode', () => {
  /** Counts the preview's oscillators as they are made, to see that it keeps scheduling. */
  function countOscillators() {
    const create = BaseAudioContext.prototype.createOscillator;
    window.__oscillators = 0;
    BaseAudioContext.prototype.createOscillator = function (...args) {
      window.__oscillators += 1;
      return create.apply(this, args);
    };
  }
  const oscillators = () => page.evaluate(() => window.__oscillators);

  test('the preview plays on, the playing-step mark rests, and shown again it is where the sound is', async () => {
    page = await openPanel(env, { init: [hideablePage, countOscillators] });
    await page.getByRole('button', { name: 'START / STOP' }).click();
    await page.waitForFunction(() => document.querySelector('.step.now'), null, { timeout: 3000 });

    await setHidden(page, true);
    // Marks timed before the page was hidden may still land; nothing after them.
    await page.waitForTimeout(400);
    await watchMutations();
    const scheduled = await oscillators();
    await page.waitForTimeout(600);
    assert.deepEqual(await takeMutations(), []);
    assert.ok((await oscillators()) > scheduled, 'the preview goes on scheduling its hits');

    // Shown again, the mark moves at once to the step heard now, and from there step by step.
    const markedAtOnce = await page.evaluate(() => {
      window.__marks = [];
      new MutationObserver((records) => {
        for (const r of records) if (r.target.classList.contains('now')) window.__marks.push(r.target.getAttribute('aria-label'));
      }).observe(document.querySelector('.steps'), { attributes: true, subtree: true, attributeFilter: ['class'] });
      window.__setHidden(false);
      return document.querySelector('.step.now')?.getAttribute('aria-label');
    });
    await page.waitForFunction(() => window.__marks.length >= 3, null, { timeout: 3000 });
    const later = await page.evaluate(() => window.__marks.slice(0, 3));
    // The first record is the mark made on showing, unless the mark already stood there.
    const marks = [markedAtOnce, ...(later[0] === markedAtOnce ? later.slice(1) : later)].map((label) => Number(label.split(' ')[1]));
    for (let i = 1; i < marks.length; i++) assert.equal(marks[i], (marks[i - 1] % 16) + 1, `marks ${marks}`);
  });
});
