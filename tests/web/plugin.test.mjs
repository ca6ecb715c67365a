// Plug-in mode against a recorded native bridge and a routed state document: the command texts
// and their order, polled state shown on the controls, the pending rule that keeps older answers
// from undoing the user's edits, malformed answers, the panel's scale and the resize grip.

import assert from 'node:assert/strict';
import { after, afterEach, before, beforeEach, describe, test } from 'node:test';
import {
  StateRoute,
  bitsOf,
  centreOf,
  dragBy,
  knob,
  litSteps,
  nowStep,
  openPanel,
  sentTexts,
  startBrowser,
  stateDoc,
} from './harness.mjs';

let env;
let page;
let state;

before(async () => {
  env = await startBrowser();
});
after(() => env?.close());

async function openPlugin(options = {}) {
  state = new StateRoute();
  page = await openPanel(env, { query: '?plugin', ipc: true, state, ...options });
  return page;
}

afterEach(async () => {
  assert.deepEqual(page.errors, []);
  await page.close();
});

const value = (name) => knob(page, name).getAttribute('aria-valuenow');
const pressed = (name) => page.getByRole('button', { name, exact: true }).getAttribute('aria-pressed');
const step = (n) => page.getByRole('button', { name: `Step ${n}`, exact: true });

describe('polled state', () => {
  beforeEach(() => openPlugin());

  test('nothing is sent while building; the first answer replaces the start values', async () => {
    assert.deepEqual(await litSteps(page), [], 'no demo pattern in plug-in mode');
    assert.equal(await value('BASS DRUM level'), '0.8');

    await state.answer(
      stateDoc({
        p: { bd_level: 0.25, tempo: 1, select: 2 / 11, variation: 0.5, run: 1, lt_alt: 1, cp_alt: 0.5, no_such_knob: 0.3 },
        bits: bitsOf({ 'A SD': [2, 4], 'B SD': [16], 'A BD': [1] }),
        step: 3,
      }),
    );
    assert.equal(await value('BASS DRUM level'), '0.25');
    assert.equal(await knob(page, 'TEMPO').getAttribute('aria-valuetext'), '300 BPM');
    assert.equal(await knob(page, 'INSTRUMENT SELECT').getAttribute('aria-valuetext'), 'SD');
    assert.equal(await pressed('Variation AB'), 'true');
    assert.equal(await pressed('Variation A'), 'false');
    assert.equal(await pressed('START / STOP'), 'true');
    assert.equal(await pressed('LOW CONGA'), 'true');
    assert.equal(await pressed('MARACAS'), 'false', 'a switch at 0.5 is off');
    assert.deepEqual(await litSteps(page), [2, 4], 'AB shows pattern A');
    assert.equal(await nowStep(page), 4);

    await state.answer(stateDoc({ p: { variation: 1, select: 2 / 11 }, bits: bitsOf({ 'B SD': [16] }), step: -1 }));
    assert.deepEqual(await litSteps(page), [16]);
    assert.equal(await nowStep(page), 0, 'step -1 marks nothing');
    assert.equal(await pressed('START / STOP'), 'false');
    assert.equal(await value('BASS DRUM level'), '0.8');

    await state.answer(stateDoc({ step: 15 }));
    assert.equal(await nowStep(page), 16);
    await state.answer(stateDoc({ step: 16 }));
    assert.equal(await nowStep(page), 0, 'a step that matches no button marks nothing');
    assert.deepEqual(await sentTexts(page), []);
  });

  test('polls follow each other about every 33 ms, one at a time', async () => {
    for (let i = 0; i < 4; i++) await state.answer(stateDoc());
    const gaps = state.times.slice(1).map((t, i) => t - state.times[i]);
    assert.equal(state.held.length, 1, 'never more than one request at a time');
    for (const gap of gaps) assert.ok(gap >= 30, `gap ${gap} ms`);
  });

  test('a malformed or failed answer keeps what it applied and the polls go on', async () => {
    await state.answer(stateDoc({ p: { bd_level: 0.3 }, bits: bitsOf({ 'A BD': [1] }), step: 2 }));
    const shown = async () => [await value('BASS DRUM level'), await value('SNARE DRUM level'), await litSteps(page), await nowStep(page)];
    assert.deepEqual(await shown(), ['0.3', '0.8', [1], 3]);

    const before = state.requests;
    await state.answer('this is not JSON');
    assert.deepEqual(await shown(), ['0.3', '0.8', [1], 3]);
    await state.fail();
    await state.answer('');
    await state.answer({});
    await state.answer({ p: null, bits: [], step: 0 });
    assert.deepEqual(await shown(), ['0.3', '0.8', [1], 3]);
    assert.equal(state.requests, before + 5, 'each failure is followed by the next poll');

    // The parameters (all of them, back to their defaults here) apply before the fault in the
    // bits; the lamps and the mark stay.
    const wrongBits = [
      'nope',
      [new Array(12).fill(0)],
      [new Array(12).fill(0), new Array(11).fill(0)],
      [new Array(12).fill(0), new Array(12).fill('x')],
    ];
    const levels = [0.4, 0.5, 0.6, 0.7];
    for (const [i, bits] of wrongBits.entries()) {
      await state.answer({ ...stateDoc({ p: { sd_level: levels[i] }, step: 9 }), bits });
      assert.deepEqual(await shown(), ['0.8', String(levels[i]), [1], 3], JSON.stringify(bits));
    }

    // A missing step keeps the lamps, which come before it.
    const { step: _, ...noStep } = stateDoc({ bits: bitsOf({ 'A BD': [5] }) });
    await state.answer(noStep);
    assert.deepEqual((await shown()).slice(2), [[5], 3]);

    await state.answer(stateDoc({ bits: bitsOf({ 'A BD': [2] }), step: 0 }));
    assert.deepEqual(await shown(), ['0.8', '0.8', [2], 1]);
  });
});

describe('commands', () => {
  test('every control sends its texts, in order', async () => {
    await openPlugin();
    await state.answer(stateDoc());
    const slider = (name) => knob(page, name);
    const button = (name) => page.getByRole('button', { name, exact: true });
    const keys = (name, ...pressedKeys) => async () => {
      await slider(name).focus();
      for (const key of pressedKeys) await page.keyboard.press(key);
    };
    const click = (name) => () => button(name).click();
    const gesture = (id, v) => [`begin ${id}`, `set ${id} ${v}`, `end ${id}`];

    // [what the user does, the texts posted]
    const cases = [
      [keys('BASS DRUM tone', 'ArrowUp'), gesture('bd_tone', 0.55)],
      [keys('BASS DRUM level', 'End', 'ArrowUp'), [...gesture('bd_level', 1), ...gesture('bd_level', 1)]],
      [keys('TEMPO', 'Home'), gesture('tempo', 0)],
      [keys('INSTRUMENT SELECT', 'ArrowUp'), gesture('select', 2 / 11)],
      [keys('INSTRUMENT SELECT', 'End'), gesture('select', 1)],
      [keys('INSTRUMENT SELECT', 'Home', 'ArrowRight'), [...gesture('select', 0), ...gesture('select', 1 / 11)]],
      [keys('SNARE DRUM snappy', 'a'), []],
      [() => dragBy(page, slider('SNARE DRUM tone'), -30, { moves: 2 }), ['begin sd_tone', 'set sd_tone 0.6', 'set sd_tone 0.7', 'end sd_tone']],
      [() => dragBy(page, slider('INSTRUMENT SELECT'), -20), ['begin select', 'set select 0.18181818181818182', 'end select']],
      [click('LOW CONGA'), gesture('lt_alt', 1)],
      [click('LOW CONGA'), gesture('lt_alt', 0)],
      [click('MARACAS'), gesture('cp_alt', 1)],
      [click('Variation AB'), gesture('variation', 0.5)],
      [click('Variation B'), gesture('variation', 1)],
      [click('Variation A'), gesture('variation', 0)],
      [click('START / STOP'), gesture('run', 1)],
      [click('START / STOP'), gesture('run', 0)],
      [click('Step 5'), ['step 0 2 4']],
      [click('Step 5'), ['step 0 2 4']],
      [click('Variation AB'), gesture('variation', 0.5)],
      [click('Step 1'), ['step 0 2 0']],
      [click('Variation B'), gesture('variation', 1)],
      [click('Step 16'), ['step 1 2 15']],
      [keys('INSTRUMENT SELECT', 'End'), gesture('select', 1)],
      [click('Step 12'), ['step 1 11 11']],
      [keys('INSTRUMENT SELECT', 'Home'), gesture('select', 0)],
      [click('Step 9'), ['step 1 0 8']],
    ];
    for (const [act, texts] of cases) {
      await act();
      assert.deepEqual(await sentTexts(page), texts.map(String));
    }
    assert.equal(await pressed('START / STOP'), 'false');
    assert.deepEqual(await litSteps(page), [9]);
  });

  test('the start button flips its own state and a poll shows the plug-in again', async () => {
    await openPlugin();
    await state.answer(stateDoc());
    await page.getByRole('button', { name: 'START / STOP' }).click();
    assert.equal(await pressed('START / STOP'), 'true');
    for (let i = 0; i < 3; i++) await state.answer(stateDoc({ p: { run: 1 } }));
    assert.equal(await pressed('START / STOP'), 'true');
    await state.answer(stateDoc({ p: { run: 0 } }));
    assert.equal(await pressed('START / STOP'), 'false');
  });
});

describe('the pending rule', () => {
  beforeEach(() => openPlugin());

  test('a dragged knob ignores polls until two cycles after the release', async () => {
    await state.answer(stateDoc({ p: { bd_tone: 0.5 } }));
    // Cycle 2 is in flight when the drag begins.
    await dragBy(page, knob(page, 'BASS DRUM tone'), -30, { release: false });
    assert.equal(await value('BASS DRUM tone'), '0.7');

    const moved = stateDoc({ p: { bd_tone: 0.1, bd_decay: 0.9 } });
    await state.answer(moved);
    await state.answer(moved);
    assert.equal(await value('BASS DRUM tone'), '0.7', 'never shown while the gesture is open');
    assert.equal(await value('BASS DRUM decay'), '0.9', 'other knobs follow the polls');

    // Released while cycle 4 is in flight: cycles 4 and 5 still keep the dragged value.
    await page.mouse.up();
    assert.deepEqual(await sentTexts(page), ['begin bd_tone', 'set bd_tone 0.7', 'end bd_tone']);
    await state.answer(moved);
    assert.equal(await value('BASS DRUM tone'), '0.7');
    await state.answer(moved);
    assert.equal(await value('BASS DRUM tone'), '0.7');
    await state.answer(moved);
    assert.equal(await value('BASS DRUM tone'), '0.1', 'the third cycle after the release shows the plug-in');
  });

  test('a long drag is never fought by the polls', async () => {
    await state.answer(stateDoc());
    const target = knob(page, 'CYMBAL decay');
    const { x, y } = await centreOf(target);
    await page.mouse.move(x, y);
    await page.mouse.down();
    for (let i = 1; i <= 6; i++) {
      await page.mouse.move(x, y - 10 * i);
      await state.answer(stateDoc({ p: { cy_decay: 0 } }));
      assert.equal(await value('CYMBAL decay'), String(Math.round((0.5 + (10 * i) / 150) * 1000) / 1000));
    }
    await page.mouse.up();
  });

  test('a key gesture holds its knob for the next two cycles', async () => {
    await state.answer(stateDoc());
    await knob(page, 'CYMBAL tone').focus();
    await page.keyboard.press('End');
    const stale = stateDoc({ p: { cy_tone: 0.5 } });
    await state.answer(stale);
    await state.answer(stale);
    assert.equal(await value('CYMBAL tone'), '1');
    await state.answer(stale);
    assert.equal(await value('CYMBAL tone'), '0.5');
  });

  test('a step clicked while a poll is on its way stays as clicked', async () => {
    await state.answer(stateDoc());
    await step(3).click();
    assert.deepEqual(await sentTexts(page), ['step 0 1 2']);
    assert.deepEqual(await litSteps(page), [3]);
    await state.answer(stateDoc());
    assert.deepEqual(await litSteps(page), [3], 'the answer in flight predates the toggle');
    await state.answer(stateDoc());
    assert.deepEqual(await litSteps(page), [3]);
    await state.answer(stateDoc());
    assert.deepEqual(await litSteps(page), [], 'then the plug-in decides');
  });

  test('a step click blocks only its own pattern and row', async () => {
    await state.answer(stateDoc({ p: { variation: 1, select: 2 / 11 } }));
    await step(1).click();
    assert.deepEqual(await sentTexts(page), ['step 1 2 0']);

    // The same answer shows the bass drum row of pattern B but not the clicked snare row.
    const all = Array.from({ length: 16 }, (_, i) => i + 1);
    await state.answer(stateDoc({ p: { variation: 1, select: 1 / 11 }, bits: bitsOf({ 'B BD': all, 'A SD': [9] }) }));
    assert.deepEqual(await litSteps(page), all);
    await state.answer(stateDoc({ p: { variation: 0, select: 2 / 11 }, bits: bitsOf({ 'A SD': [9] }) }));
    assert.deepEqual(await litSteps(page), [9], 'pattern A of the same row follows the polls');
    await state.answer(stateDoc({ p: { variation: 1, select: 2 / 11 }, bits: bitsOf({ 'B SD': [2] }) }));
    assert.deepEqual(await litSteps(page), [2]);
  });
});

describe('without the native bridge', () => {
  test('commands go nowhere, while the polls and the bookkeeping go on', async () => {
    await openPlugin({ ipc: false });
    await state.answer(stateDoc());
    await step(6).click();
    await state.answer(stateDoc());
    assert.deepEqual(await litSteps(page), [6]);
    await state.answer(stateDoc());
    await state.answer(stateDoc());
    assert.deepEqual(await litSteps(page), []);
  });
});

describe('the scale and the resize grip', () => {
  test('the panel is scaled to the window', async () => {
    await openPlugin({ viewport: { width: 960, height: 540 } });
    const transform = () => page.evaluate(() => document.getElementById('panel').style.transform);
    assert.equal(await transform(), 'translate(0px, 0px) scale(0.75)');
    const fit = () => page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
    const [scroll, inner] = await fit();
    assert.equal(scroll, inner, 'the panel fills the width without overflowing');
    await page.setViewportSize({ width: 1600, height: 900 });
    await page.waitForFunction(() => document.getElementById('panel').style.transform === 'translate(0px, 0px) scale(1.25)');
  });

  test('the grip asks for window widths as it is dragged', async () => {
    await openPlugin();
    const grip = page.locator('#panel > .grip');
    const look = await grip.evaluate((node) => {
      const panel = getComputedStyle(node.parentElement);
      const box = node.getBoundingClientRect();
      const outer = node.parentElement.getBoundingClientRect();
      return [box.width, box.height, box.right === outer.right, box.bottom === outer.bottom, getComputedStyle(node).cursor, panel.minHeight, panel.position];
    });
    assert.deepEqual(look, [18, 18, true, true, 'nwse-resize', '720px', 'absolute']);

    const { x, y } = await centreOf(grip);
    await page.mouse.move(x, y);
    await page.mouse.down();
    for (const dx of [100, 150, 60, 0, -300]) await page.mouse.move(x + dx, y);
    await page.mouse.up();
    await page.mouse.move(x + 40, y);
    assert.deepEqual(await sentTexts(page), ['size 1380', 'size 1430', 'size 1340', 'size 1280', 'size 980']);
  });

  test('the grip follows the pointer in the page\'s pixels at any zoom and host scale', async () => {
    // A 640-point window: the panel is scaled to a half; the pointer's moves still count one for one.
    await openPlugin({ viewport: { width: 640, height: 360 } });
    const grip = page.locator('#panel > .grip');
    const { x, y } = await centreOf(grip);
    await page.mouse.move(x, y);
    await page.mouse.down();
    for (const dx of [100, -50]) await page.mouse.move(x + dx, y);
    await page.mouse.up();
    assert.deepEqual(await sentTexts(page), ['size 740', 'size 590']);

    // A host scale of 2: the web view zooms the page, and its screen coordinates move twice as far
    // as its own. The corner follows the pointer: the width grows by the page's pixels moved.
    await grip.evaluate((node) => {
      const at = (type, clientX) =>
        node.dispatchEvent(new PointerEvent(type, { pointerId: 1, bubbles: true, clientX, screenX: 2 * clientX + 300, clientY: 300, screenY: 700 }));
      node.setPointerCapture = () => {};
      at('pointerdown', 630);
      for (const clientX of [650, 700, 600]) at('pointermove', clientX);
      at('pointerup', 600);
    });
    assert.deepEqual(await sentTexts(page), ['size 660', 'size 710', 'size 610']);
  });

  test('a window of any shape shows the whole panel, centred, with no scroll bar', async () => {
    for (const [width, height] of [[1000, 562], [1260, 708], [640, 360], [700, 393], [1280, 500], [600, 900], [1920, 1080]]) {
      await openPlugin({ viewport: { width, height } });
      const seen = await page.evaluate(() => {
        const box = document.getElementById('panel').getBoundingClientRect();
        return {
          left: box.left,
          top: box.top,
          right: box.right,
          bottom: box.bottom,
          scrollable: document.documentElement.scrollHeight > window.innerHeight || document.documentElement.scrollWidth > window.innerWidth,
          overflow: getComputedStyle(document.documentElement).overflow,
        };
      });
      const where = `${width}x${height}`;
      assert.ok(seen.left >= -0.5 && seen.top >= -0.5, `${where}: ${JSON.stringify(seen)}`);
      assert.ok(seen.right <= width + 0.5 && seen.bottom <= height + 0.5, `${where}: ${JSON.stringify(seen)}`);
      // Letterboxed: the spare room is shared on both sides, and one side fills the window.
      assert.ok(Math.abs(seen.left - (width - seen.right)) <= 1 && Math.abs(seen.top - (height - seen.bottom)) <= 1, `${where}: ${JSON.stringify(seen)}`);
      assert.ok(seen.right - seen.left >= width - 1 || seen.bottom - seen.top >= height - 1, `${where}: ${JSON.stringify(seen)}`);
      assert.equal(seen.scrollable, false, where);
      await page.close();
    }
    page = await openPanel(env, {});
  });
});

describe('the preset selector', () => {
  const NAMES = Array.from({ length: 26 }, (_, i) => (i === 0 ? 'Init' : `Rhythm ${i}`));
  const selector = () => page.locator('.brand .preset');
  const shownName = () => page.locator('.preset-name').textContent();
  const turn = (name) => page.getByRole('button', { name, exact: true }).click();
  const withPreset = (preset) => ({ ...stateDoc(), preset });

  test('it shows the preset the plug-in loaded, with a mark once it was edited', async () => {
    await openPlugin({ presets: NAMES });
    await selector().waitFor({ state: 'visible' });
    await state.answer(withPreset(null));
    assert.equal(await shownName(), 'No preset');
    await state.answer(withPreset({ index: 3, name: 'Rhythm 3', edited: false }));
    assert.equal(await shownName(), 'Rhythm 3');
    await state.answer(withPreset({ index: 3, name: 'Rhythm 3', edited: true }));
    assert.equal(await shownName(), 'Rhythm 3 *');
    for (const malformed of [{ index: 26, name: 'x', edited: false }, { index: 1, name: 5, edited: false }, 'Init', {}]) {
      await state.answer(withPreset(malformed));
      assert.equal(await shownName(), 'No preset', JSON.stringify(malformed));
    }
    assert.deepEqual(await sentTexts(page), []);
  });

  test('previous, next and the list load presets by their index', async () => {
    await openPlugin({ presets: NAMES });
    await selector().waitFor({ state: 'visible' });
    await state.answer(withPreset(null));
    await turn('Next preset');
    await turn('Previous preset');
    assert.deepEqual(await sentTexts(page), ['preset 0', 'preset 25'], 'from no preset: the first and the last');

    await state.answer(withPreset({ index: 25, name: 'Rhythm 25', edited: true }));
    await turn('Next preset');
    await turn('Previous preset');
    assert.deepEqual(await sentTexts(page), ['preset 0', 'preset 24'], 'round the ends');

    const list = page.getByRole('listbox', { name: 'Factory presets' });
    assert.equal(await list.isVisible(), false);
    await page.locator('.preset-name').click();
    assert.equal(await list.isVisible(), true);
    const options = list.getByRole('option');
    assert.deepEqual(await options.allTextContents(), NAMES);
    assert.equal(await options.nth(25).getAttribute('aria-selected'), 'true');
    await options.nth(10).click();
    assert.deepEqual(await sentTexts(page), ['preset 10']);
    assert.equal(await list.isVisible(), false, 'a choice closes the list');

    await page.locator('.preset-name').click();
    await page.keyboard.press('Escape');
    assert.equal(await list.isVisible(), false);
    await page.locator('.preset-name').click();
    await page.mouse.click(5, 5);
    assert.equal(await list.isVisible(), false, 'a click elsewhere closes it');
    assert.deepEqual(await sentTexts(page), []);
  });

  test('it leaves every other control where it was', async () => {
    const rects = () =>
      page.evaluate(() =>
        [...document.querySelectorAll('#panel [role], #panel .knob, #panel .step, #panel .script, #panel .model, #panel .cc')]
          .filter((node) => !node.closest('.preset'))
          .map((node) => JSON.stringify(node.getBoundingClientRect())),
      );
    await openPlugin();
    const without = await rects();
    assert.equal(await selector().isVisible(), false, 'no list of names: hidden');
    await page.close();
    await openPlugin({ presets: NAMES });
    await selector().waitFor({ state: 'visible' });
    assert.deepEqual(await rects(), without);
  });

  test('browser mode has none', async () => {
    page = await openPanel(env, {});
    assert.equal(await page.locator('.brand .preset').count(), 0);
  });
});
