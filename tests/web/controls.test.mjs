// The controls' own behaviour in browser mode: knob drags and keys, the alternate switches, step
// editing and lamps across the variations and the instrument select knob, and the start button
// running the preview with its playing-step mark.

import assert from 'node:assert/strict';
import { after, afterEach, before, beforeEach, describe, test } from 'node:test';
import { centreOf, dragBy, knob, litSteps, nowStep, openPanel, startBrowser } from './harness.mjs';

let env;

before(async () => {
  env = await startBrowser();
});
after(() => env?.close());

/** Opens one page for the tests of the enclosing describe, checking it for script errors at the end. */
function sharedPage() {
  const holder = {};
  before(async () => {
    holder.page = await openPanel(env);
  });
  after(async () => {
    assert.deepEqual(holder.page.errors, []);
    await holder.page.close();
  });
  return holder;
}

/** Opens a fresh page for each test of the enclosing describe. */
function freshPage() {
  const holder = {};
  beforeEach(async () => {
    holder.page = await openPanel(env);
  });
  afterEach(async () => {
    assert.deepEqual(holder.page.errors, []);
    await holder.page.close();
  });
  return holder;
}

const value = (locator) => locator.getAttribute('aria-valuenow');

async function pressKeys(page, target, keys) {
  await target.focus();
  for (const key of keys) await page.keyboard.press(key);
}

describe('knob drags', () => {
  const shared = sharedPage();

  // [knob, keys setting its start, pixels moved (negative is up), moves, aria-valuenow, aria-valuetext]
  const cases = [
    ['BASS DRUM tone', [], -75, 1, '1', null],
    ['BASS DRUM decay', [], -300, 1, '1', null],
    ['SNARE DRUM tone', [], 75, 1, '0', null],
    ['SNARE DRUM snappy', [], -15, 3, '0.6', null],
    ['LOW TOM tuning', [], 30, 2, '0.3', null],
    ['HI TOM level', [], -15, 1, '0.9', null],
    ['INSTRUMENT SELECT', [], -20, 1, '2', 'SD'],
    ['INSTRUMENT SELECT', [], -300, 4, '11', 'CH'],
    ['INSTRUMENT SELECT', ['Home'], 100, 1, '0', 'AC'],
    ['INSTRUMENT SELECT', ['Home', 'ArrowUp'], -7, 1, '2', 'SD'],
    ['INSTRUMENT SELECT', ['Home', 'ArrowUp'], -6, 1, '1', 'BD'],
    ['TEMPO', [], -150, 1, '1', '300 BPM'],
    ['TEMPO', ['End'], 150, 1, '0', '30 BPM'],
    ['MASTER volume', [], 30, 1, '0.6', null],
  ];
  for (const [name, setup, dy, moves, now, text] of cases) {
    test(`${name}${setup.length ? ` from ${setup.join(', ')}` : ''} dragged by ${dy} px gives ${now}`, async () => {
      const { page } = shared;
      const target = knob(page, name);
      if (setup.length) await pressKeys(page, target, setup);
      await dragBy(page, target, dy, { moves });
      assert.equal(await value(target), now);
      if (text !== null) assert.equal(await target.getAttribute('aria-valuetext'), text);
      const v = await target.evaluate((node) => node.style.getPropertyValue('--v'));
      assert.ok(Math.abs(Number(v) - Number(now) / (name === 'INSTRUMENT SELECT' ? 11 : 1)) < 1e-9, v);
    });
  }

  test('a drag that comes back leaves the knob where it started', async () => {
    const { page } = shared;
    const target = knob(page, 'CYMBAL decay');
    await dragBy(page, target, -60, { release: false });
    assert.equal(await value(target), '0.9');
    const { x, y } = await centreOf(target);
    await page.mouse.move(x, y + 1);
    await page.mouse.move(x, y);
    await page.mouse.up();
    assert.equal(await value(target), '0.5');
  });

  test('moving the pointer without pressing turns nothing', async () => {
    const { page } = shared;
    const target = knob(page, 'CYMBAL tone');
    const box = await target.boundingBox();
    await page.mouse.move(box.x + 5, box.y + 5);
    await page.mouse.move(box.x + 5, box.y - 100);
    assert.equal(await value(target), '0.5');
  });
});

describe('knob keys', () => {
  const shared = sharedPage();

  // [knob, keys pressed in turn, aria-valuenow, aria-valuetext]
  const cases = [
    ['BASS DRUM decay', ['ArrowUp'], '0.55', null],
    ['SNARE DRUM tone', ['ArrowRight'], '0.55', null],
    ['SNARE DRUM snappy', ['ArrowDown'], '0.45', null],
    ['LOW TOM tuning', ['ArrowLeft'], '0.45', null],
    ['MID TOM tuning', ['ArrowUp', 'ArrowUp'], '0.6', null],
    ['HI TOM tuning', ['a', 'PageUp', 'Enter', 'Space'], '0.5', null],
    ['CYMBAL decay', ['Home'], '0', null],
    ['OPEN HIHAT decay', ['End'], '1', null],
    ['BASS DRUM level', ['End', 'ArrowUp'], '1', null],
    ['SNARE DRUM level', ['Home', 'ArrowDown', 'ArrowLeft'], '0', null],
    ['ACCENT level', ['ArrowUp'], '0.55', null],
    ['MASTER volume', ['ArrowDown'], '0.75', null],
    ['TEMPO', ['ArrowUp'], '0.612', '123 BPM'],
    ['TEMPO', ['Home'], '0', '30 BPM'],
    ['TEMPO', ['End'], '1', '300 BPM'],
    ['INSTRUMENT SELECT', ['ArrowUp'], '2', 'SD'],
    ['INSTRUMENT SELECT', ['Home', 'ArrowLeft'], '0', 'AC'],
    ['INSTRUMENT SELECT', ['End', 'ArrowRight'], '11', 'CH'],
    ['INSTRUMENT SELECT', ['End', 'ArrowDown'], '10', 'OH'],
  ];
  for (const [name, keys, now, text] of cases) {
    test(`${name}: ${keys.join(', ')} gives ${now}`, async () => {
      const { page } = shared;
      const target = knob(page, name);
      await pressKeys(page, target, keys);
      assert.equal(await value(target), now);
      if (text !== null) assert.equal(await target.getAttribute('aria-valuetext'), text);
    });
  }

  test('handled keys have their default action prevented, others do not', async () => {
    const target = knob(shared.page, 'HI TOM level');
    const prevented = await target.evaluate((node) => {
      const result = {};
      for (const key of ['ArrowUp', 'ArrowDown', 'Home', 'End', 'ArrowLeft', 'ArrowRight', 'Tab', 'a']) {
        const event = new KeyboardEvent('keydown', { key, cancelable: true, bubbles: true });
        node.dispatchEvent(event);
        result[key] = event.defaultPrevented;
      }
      return result;
    });
    assert.deepEqual(prevented, {
      ArrowUp: true,
      ArrowDown: true,
      Home: true,
      End: true,
      ArrowLeft: true,
      ArrowRight: true,
      Tab: false,
      a: false,
    });
  });

  test('an alternate switch flips on each click', async () => {
    const { page } = shared;
    const conga = page.getByRole('button', { name: 'LOW CONGA', exact: true });
    await conga.click();
    assert.equal(await conga.getAttribute('aria-pressed'), 'true');
    assert.equal(await page.getByRole('button', { name: 'MID CONGA' }).getAttribute('aria-pressed'), 'false');
    await conga.click();
    assert.equal(await conga.getAttribute('aria-pressed'), 'false');
  });
});

describe('steps and lamps', () => {
  const fresh = freshPage();
  let page;
  beforeEach(() => {
    page = fresh.page;
  });
  const variation = (word) => page.getByRole('button', { name: `Variation ${word}`, exact: true });
  const step = (n) => page.getByRole('button', { name: `Step ${n}`, exact: true });
  const select = () => knob(page, 'INSTRUMENT SELECT');

  test('the demo pattern is lit for the bass drum at load', async () => {
    assert.deepEqual(await litSteps(page), [1, 7, 9, 11]);
  });

  test('the select knob picks the row the lamps show', async () => {
    // Value k shows row k, whose code is the caption under step k + 1.
    const expected = [
      ['AC', [1, 9]],
      ['BD', [1, 7, 9, 11]],
      ['SD', [5, 13]],
      ['LT', []],
      ['MT', []],
      ['HT', []],
      ['RS', []],
      ['CP', [13]],
      ['CB', [8]],
      ['CY', []],
      ['OH', [15]],
      ['CH', [1, 3, 5, 7, 9, 11, 13]],
    ];
    await select().focus();
    await page.keyboard.press('Home');
    for (const [code, lit] of expected) {
      assert.equal(await select().getAttribute('aria-valuetext'), code);
      assert.deepEqual(await litSteps(page), lit, code);
      await page.keyboard.press('ArrowUp');
    }
  });

  test('clicks edit the shown pattern: A for A and AB, B for B', async () => {
    await step(2).click();
    assert.deepEqual(await litSteps(page), [1, 2, 7, 9, 11]);
    await step(7).click();
    assert.deepEqual(await litSteps(page), [1, 2, 9, 11]);

    await variation('B').click();
    assert.deepEqual(await litSteps(page), []);
    await step(16).click();
    assert.deepEqual(await litSteps(page), [16]);

    await variation('AB').click();
    assert.equal(await variation('AB').getAttribute('aria-pressed'), 'true');
    assert.equal(await variation('B').getAttribute('aria-pressed'), 'false');
    assert.deepEqual(await litSteps(page), [1, 2, 9, 11]);
    await step(3).click();
    assert.deepEqual(await litSteps(page), [1, 2, 3, 9, 11]);

    await variation('A').click();
    assert.deepEqual(await litSteps(page), [1, 2, 3, 9, 11]);
    await variation('B').click();
    assert.deepEqual(await litSteps(page), [16]);
  });

  test('edits stay in their row; the accent row is edited like any other', async () => {
    await select().focus();
    await page.keyboard.press('Home');
    assert.deepEqual(await litSteps(page), [1, 9]);
    await step(5).click();
    await step(1).click();
    assert.deepEqual(await litSteps(page), [5, 9]);
    await select().focus();
    await page.keyboard.press('ArrowUp');
    assert.deepEqual(await litSteps(page), [1, 7, 9, 11]);
    await page.keyboard.press('ArrowDown');
    assert.deepEqual(await litSteps(page), [5, 9]);
  });

  test('a lamp shows through the class of its button', async () => {
    const colours = await page.$$eval('.step .led', (leds) => leds.slice(0, 2).map((led) => getComputedStyle(led).backgroundColor));
    assert.deepEqual(colours, ['rgb(255, 59, 36)', 'rgb(90, 20, 16)']);
  });

  test('a lit lamp stands out on the red keys', async () => {
    // Keys 1-4 lit (the accent row, empty in the demo), each lamp against its key.
    await select().focus();
    await page.keyboard.press('Home');
    for (const n of [2, 3, 4]) await step(n).click();
    const looks = await page.$$eval('.step', (keys) =>
      keys.slice(0, 4).map((key) => {
        const led = getComputedStyle(key.querySelector('.led'));
        // A ring is the first shadow, when it is a solid spread (no blur): "rgb(...) 0px 0px 0px 2px".
        const ring = /^(rgb\([^)]*\)) 0px 0px 0px [1-9]/.exec(led.boxShadow);
        return { pressed: key.getAttribute('aria-pressed'), key: getComputedStyle(key).backgroundColor, led: led.backgroundColor, ring: ring?.[1] ?? led.backgroundColor };
      }),
    );
    const luminance = (css) => {
      const [r, g, b] = css.match(/\d+/g).slice(0, 3).map((v) => {
        const c = Number(v) / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const contrast = (a, b) => {
      const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
      return (x + 0.05) / (y + 0.05);
    };
    for (const [i, look] of looks.entries()) {
      assert.equal(look.pressed, 'true', `step ${i + 1}`);
      // The lamp itself, or the ring round it, is at least 3:1 against the key.
      const best = Math.max(contrast(look.led, look.key), contrast(look.ring, look.key));
      assert.ok(best >= 3, `step ${i + 1}: ${JSON.stringify(look)} ${best.toFixed(2)}`);
    }
  });

  test('the step keys take the keyboard, as the knobs do', async () => {
    await select().focus();
    await page.keyboard.press('Home');
    const tabIndices = await page.$$eval('.step', (keys) => keys.map((key) => key.getAttribute('tabindex')));
    assert.deepEqual(tabIndices, new Array(16).fill('0'), 'each in the tab order of its own accord');
    await step(3).focus();
    await page.keyboard.press('Space');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Step 4');
    await page.keyboard.press('Enter');
    assert.deepEqual(await litSteps(page), [1, 3, 4, 9]);
  });
});

describe('the start button in browser mode', () => {
  const fresh = freshPage();
  test('starts and stops the preview; the playing-step mark follows and is cleared', async () => {
    const { page } = fresh;
    const start = page.getByRole('button', { name: 'START / STOP' });
    await start.click();
    assert.equal(await start.getAttribute('aria-pressed'), 'true');
    await page.waitForFunction(() => document.querySelectorAll('.step.now').length === 1, null, { timeout: 3000 });
    await page.waitForFunction(() => document.querySelector('.step.now')?.getAttribute('aria-label') === 'Step 4', null, { timeout: 3000 });

    await start.click();
    assert.equal(await start.getAttribute('aria-pressed'), 'false');
    assert.equal(await nowStep(page), 0);
    // Marks that were still waiting when the preview stopped never show.
    await page.waitForTimeout(250);
    assert.equal(await nowStep(page), 0);

    // A restart begins again at step 1.
    await start.click();
    await page.waitForFunction(() => document.querySelectorAll('.step.now').length === 1, null, { timeout: 3000 });
    assert.ok((await nowStep(page)) <= 3, 'the restart played from the top');
    await knob(page, 'MASTER volume').focus();
    await page.keyboard.press('Home');
    await start.click();
  });
});
