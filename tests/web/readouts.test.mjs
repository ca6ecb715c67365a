// What the panel shows beyond its controls: the value readout of a knob while it is dragged,
// wheeled or focused from the keyboard, and the mark on the row caption that the step buttons
// show; neither may cover or move anything the layout places, at 1280 and 1920 px, in both modes.

import assert from 'node:assert/strict';
import { after, afterEach, before, describe, test } from 'node:test';
import { StateRoute, centreOf, dragBy, knob, openPanel, startBrowser, stateDoc } from './harness.mjs';

let env;
const pages = [];

before(async () => {
  env = await startBrowser();
});
after(() => env?.close());
afterEach(async () => {
  for (const page of pages.splice(0)) {
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});

async function open(options = {}) {
  const page = await openPanel(env, options);
  pages.push(page);
  return page;
}

/** The readout of a knob: its text, or null while it is hidden. */
function readout(page, name) {
  return knob(page, name)
    .locator('xpath=..')
    .locator('.readout')
    .evaluate((node) => (node.hidden || getComputedStyle(node).display === 'none' ? null : node.textContent));
}

/** The captions marked as the shown row. */
function markedRows(page) {
  return page.$$eval('.inst[aria-current="true"]', (nodes) => nodes.map((node) => node.textContent));
}

describe('the value readout', () => {
  test('shows the value text while a knob is dragged, and goes on release', async () => {
    const page = await open();
    // [knob, pixels dragged (negative is up), text during the drag]
    const cases = [
      ['BASS DRUM level', -15, '0.900'],
      ['MASTER volume', 30, '0.600'],
      ['TEMPO', -150, '300 BPM'],
      ['INSTRUMENT SELECT', -20, 'SD'],
    ];
    for (const [name, dy, text] of cases) {
      assert.equal(await readout(page, name), null, `${name} before`);
      await dragBy(page, knob(page, name), dy, { release: false });
      assert.equal(await readout(page, name), text, name);
      assert.equal(await knob(page, name).getAttribute('aria-valuetext'), text, 'the same text as for assistive technology');
      await page.mouse.up();
      assert.equal(await readout(page, name), null, `${name} after the release, though it keeps the focus`);
    }
  });

  test('shows while a knob has the keyboard focus', async () => {
    const page = await open();
    await page.keyboard.press('Tab');
    assert.equal(await readout(page, 'ACCENT level'), '0.500');
    await page.keyboard.press('ArrowUp');
    assert.equal(await readout(page, 'ACCENT level'), '0.550');
    await page.keyboard.press('Tab');
    assert.equal(await readout(page, 'ACCENT level'), null);
    assert.equal(await readout(page, 'BASS DRUM level'), '0.800');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await readout(page, 'BASS DRUM level'), null);

    // A knob focused by a click shows its value only after a key turns it.
    await knob(page, 'TEMPO').click();
    assert.equal(await readout(page, 'TEMPO'), null);
    await page.keyboard.press('ArrowDown');
    assert.equal(await readout(page, 'TEMPO'), '117 BPM');
  });

  test('shows while a knob is wheeled, and goes a moment after the last notch', async () => {
    const page = await open();
    // The page notes when the notch arrived and when the readout went, on its own clock.
    await page.evaluate(() => {
      const select = document.querySelector('.knob.select');
      const node = select.parentElement.querySelector('.readout');
      select.addEventListener('wheel', () => (window.wheeledAt = performance.now()));
      new MutationObserver(() => {
        if (node.hidden) window.hiddenAt = performance.now();
      }).observe(node, { attributes: true, attributeFilter: ['hidden'] });
    });
    const { x, y } = await centreOf(knob(page, 'INSTRUMENT SELECT'));
    await page.mouse.move(x, y);
    await page.mouse.wheel(0, -100);
    await page.waitForFunction(() => document.querySelector('.knob.select').getAttribute('aria-valuenow') === '2');
    assert.equal(await readout(page, 'INSTRUMENT SELECT'), 'SD');
    await page.waitForFunction(() => window.hiddenAt !== undefined, null, { timeout: 3000 });
    const shownFor = await page.evaluate(() => window.hiddenAt - window.wheeledAt);
    assert.ok(shownFor >= 750, `shown for ${shownFor} ms after the notch`);
  });
});

describe('the row mark', () => {
  test('marks the caption of the row that INSTRUMENT SELECT shows', async () => {
    const page = await open();
    assert.deepEqual(await markedRows(page), ['BD']);
    const select = knob(page, 'INSTRUMENT SELECT');
    await select.focus();
    // [key, the marked caption]
    const keys = [
      ['Home', 'AC'],
      ['ArrowUp', 'BD'],
      ['ArrowUp', 'SD'],
      ['End', 'CH'],
      ['ArrowLeft', 'OH'],
    ];
    for (const [key, row] of keys) {
      await page.keyboard.press(key);
      assert.deepEqual(await markedRows(page), [row], key);
    }
    await dragBy(page, select, 150);
    assert.deepEqual(await markedRows(page), ['AC']);
    await select.dblclick();
    assert.deepEqual(await markedRows(page), ['BD']);
  });

  test('follows the polled select parameter in plug-in mode', async () => {
    const state = new StateRoute();
    const page = await open({ query: '?plugin', ipc: true, state });
    assert.deepEqual(await markedRows(page), ['BD']);
    await state.answer(stateDoc({ p: { select: 9 / 11 } }));
    assert.deepEqual(await markedRows(page), ['CY']);
    await state.answer(stateDoc({ p: { select: 0 } }));
    assert.deepEqual(await markedRows(page), ['AC']);
  });
});

describe('nothing covered, nothing moved', () => {
  // What the layout places, each measured without its rotation; knobs with their 4 px ring.
  const PLACED = ['.name', '.knob', '.knob-label', '.switch', '.var', '.var-label', '.start', '.step', '.num', '.inst', '.brand > *', '.grip'];

  function measure(selectors) {
    const box = (node, grow = 0) => {
      const r = node.getBoundingClientRect();
      return { left: r.left - grow, top: r.top - grow, right: r.right + grow, bottom: r.bottom + grow };
    };
    const placed = [];
    for (const selector of selectors) {
      for (const node of document.querySelectorAll(selector)) {
        const knob = node.classList.contains('knob');
        if (knob) node.style.transform = 'none';
        placed.push({ selector, node, box: box(node, knob ? 4 : 0) });
        if (knob) node.style.transform = '';
      }
    }
    const readouts = [...document.querySelectorAll('.readout')].map((node) => ({ node, box: box(node) }));
    return { placed, readouts, panel: box(document.getElementById('panel')) };
  }

  for (const [width, height] of [
    [1280, 720],
    [1920, 1080],
  ]) {
    for (const mode of ['browser', 'plug-in']) {
      test(`readouts and the row mark at ${width} × ${height} px in ${mode} mode`, async () => {
        const options = mode === 'plug-in' ? { query: '?plugin', ipc: true, state: new StateRoute() } : {};
        const page = await open({ viewport: { width, height }, ...options });
        const problems = await page.evaluate(
          ([measureText, selectors]) => {
            const measureAll = new Function(`return (${measureText})`)();
            const problems = [];
            const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
            const before = measureAll(selectors);
            // Every readout at once, each showing its value text, and the mark on each row in turn.
            for (const node of document.querySelectorAll('.readout')) node.hidden = false;
            const select = document.querySelector('.knob.select');
            for (let row = 0; row < 12; row++) {
              select.focus();
              select.dispatchEvent(new KeyboardEvent('keydown', { key: row === 0 ? 'Home' : 'ArrowUp', bubbles: true, cancelable: true }));
              const now = measureAll(selectors);
              now.placed.forEach(({ selector, box }, i) => {
                if (JSON.stringify(box) !== JSON.stringify(before.placed[i].box)) problems.push(`${selector} #${i} moved with row ${row}`);
              });
              if (row > 0) continue;
              for (const { node, box } of now.readouts) {
                const caption = node.parentElement.querySelector('.knob-label');
                const label = node.parentElement.querySelector('.knob').getAttribute('aria-label');
                for (const other of now.placed) {
                  if (other.node !== caption && overlap(box, other.box)) problems.push(`${label}'s readout covers ${other.selector}`);
                }
                for (const other of now.readouts) {
                  if (other.node !== node && overlap(box, other.box)) problems.push(`${label}'s readout meets another readout`);
                }
                const inside = box.left >= now.panel.left && box.right <= now.panel.right && box.top >= now.panel.top && box.bottom <= now.panel.bottom;
                if (!inside) problems.push(`${label}'s readout leaves the panel`);
                if (box.right - box.left < 20) problems.push(`${label}'s readout is too narrow to read`);
              }
            }
            return problems;
          },
          [measure.toString(), PLACED],
        );
        assert.deepEqual(problems, []);
        assert.equal((await page.$$('.inst[aria-current="true"]')).length, 1);
      });
    }
  }
});
