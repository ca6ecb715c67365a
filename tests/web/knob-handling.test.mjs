// The knob conventions of plug-in panels, in both modes: a double-click goes back to the
// parameter's default, the wheel turns one step per notch without scrolling the page, and Shift
// during a drag turns at a tenth of the speed without a jump. In plug-in mode every change is a
// gesture of its own: "begin", "set", "end".

import assert from 'node:assert/strict';
import { after, afterEach, before, beforeEach, describe, test } from 'node:test';
import { StateRoute, centreOf, dragBy, knob, litSteps, openPanel, sentTexts, startBrowser } from './harness.mjs';

const TEMPO_START = Math.log10(4);
let env;

before(async () => {
  env = await startBrowser();
});
after(() => env?.close());

const value = (page, name) => knob(page, name).getAttribute('aria-valuenow');
const gesture = (id, ...values) => [`begin ${id}`, ...values.map((v) => `set ${id} ${v}`), `end ${id}`];

for (const mode of ['browser', 'plug-in']) {
  const plugin = mode === 'plug-in';

  describe(`${mode} mode`, () => {
    let page;
    beforeEach(async () => {
      // In plug-in mode the first poll is held unanswered, so the controls keep their own values.
      const options = plugin ? { query: '?plugin', ipc: true, state: new StateRoute() } : {};
      page = await openPanel(env, { viewport: { width: 1280, height: 500 }, ...options });
    });
    afterEach(async () => {
      assert.deepEqual(page.errors, []);
      await page.close();
    });

    /** The texts posted since the last call; none at all in browser mode. */
    const posted = async () => (plugin ? sentTexts(page) : []);
    const expectPosted = async (texts) => assert.deepEqual(await posted(), plugin ? texts : []);

    test('a double-click goes back to the parameter default, as one gesture', async () => {
      // [knob, identifier, keys that move it away, aria-valuenow after the double-click, value sent]
      const cases = [
        ['BASS DRUM tone', 'bd_tone', ['End'], '0.5', 0.5],
        ['SNARE DRUM level', 'sd_level', ['Home'], '0.8', 0.8],
        ['ACCENT level', 'ac_level', ['End'], '0.5', 0.5],
        ['MASTER volume', 'master', ['Home'], '0.8', 0.8],
        ['TEMPO', 'tempo', ['End'], '0.602', TEMPO_START],
        ['INSTRUMENT SELECT', 'select', ['End'], '1', 1 / 11],
      ];
      for (const [name, id, keys, now, sent] of cases) {
        await knob(page, name).focus();
        for (const key of keys) await page.keyboard.press(key);
        await posted();
        await knob(page, name).dblclick();
        assert.equal(await value(page, name), now, name);
        // Each click of the two is a press without a move, then the double-click's own change.
        await expectPosted([`begin ${id}`, `end ${id}`, `begin ${id}`, `end ${id}`, ...gesture(id, sent)]);
      }
      assert.equal(await knob(page, 'TEMPO').getAttribute('aria-valuetext'), '120 BPM');
      assert.deepEqual(await litSteps(page), plugin ? [] : [1, 7, 9, 11], 'the bass drum row is shown again');
    });

    test('the wheel turns one step per notch and never scrolls the page', async () => {
      const scrolled = () => page.evaluate(() => window.scrollY);
      // Browser mode lays the panel out at the window's width, taller than this window; in plug-in
      // mode the whole panel is scaled into it and nothing can scroll.
      const canScroll = await page.evaluate(() => document.documentElement.scrollHeight > window.innerHeight);
      assert.equal(canScroll, !plugin, plugin ? 'the panel fits the window' : 'the page can scroll');

      // [knob, identifier, keys first, wheel deltas [x, y] in pixels, aria-valuenow, values sent]
      const cases = [
        ['BASS DRUM decay', 'bd_decay', [], [[0, -100]], '0.55', [0.55]],
        ['BASS DRUM level', 'bd_level', [], [[0, 100], [0, 120]], '0.7', [0.75, 0.7]],
        ['SNARE DRUM tone', 'sd_tone', [], [[0, -15], [0, -15], [0, -15]], '0.55', [0.55]],
        ['SNARE DRUM snappy', 'sd_snappy', [], [[0, -30], [0, 30], [0, 30]], '0.45', [0.45]],
        ['MID TOM tuning', 'mt_tuning', [], [[100, 0]], '0.45', [0.45]],
        ['OPEN HIHAT level', 'oh_level', ['End'], [[0, -100]], '1', [1]],
        ['TEMPO', 'tempo', [], [[0, -100]], '0.612', [TEMPO_START + 0.01]],
        ['INSTRUMENT SELECT', 'select', [], [[0, -100], [0, -53]], '3', [2 / 11, 3 / 11]],
      ];
      for (const [name, id, keys, deltas, now, values] of cases) {
        if (keys.length) {
          await knob(page, name).focus();
          for (const key of keys) await page.keyboard.press(key);
          await posted();
        }
        await knob(page, name).scrollIntoViewIfNeeded();
        const scrollY = await scrolled();
        const { x, y } = await centreOf(knob(page, name));
        await page.mouse.move(x, y);
        for (const [dx, dy] of deltas) await page.mouse.wheel(dx, dy);
        await page
          .waitForFunction(([n, v]) => document.querySelector(`[aria-label="${n}"]`).getAttribute('aria-valuenow') === v, [name, now], { timeout: 3000 })
          .catch(() => {});
        assert.equal(await value(page, name), now, name);
        await expectPosted(values.flatMap((v) => gesture(id, v)));
        assert.equal(await scrolled(), scrollY, name);
      }
      assert.equal(await knob(page, 'INSTRUMENT SELECT').getAttribute('aria-valuetext'), 'LT');

      // The same wheel over the brand strip scrolls as usual.
      if (plugin) return;
      await page.evaluate(() => window.scrollTo(0, 0));
      const { x, y } = await centreOf(page.locator('.brand .model'));
      await page.mouse.move(x, y);
      await page.mouse.wheel(0, 100);
      await page.waitForFunction(() => window.scrollY > 0);
    });

    test('Shift during a drag turns at a tenth of the speed, without a jump', async () => {
      const target = knob(page, 'CYMBAL decay');
      const { x, y } = await centreOf(target);
      // [keyboard action before the move, pixels above the start, aria-valuenow]
      const path = [
        [null, 30, '0.7'],
        ['down', 31, '0.701'],
        [null, 60, '0.72'],
        ['up', 61, '0.727'],
        [null, 76, '0.827'],
        ['down', 77, '0.827'],
        [null, -74, '0.727'],
        ['up', -44, '0.927'],
      ];
      await page.mouse.move(x, y);
      await page.mouse.down();
      for (const [shift, above, now] of path) {
        if (shift) await page.keyboard[shift]('Shift');
        await page.mouse.move(x, y - above);
        assert.equal(await value(page, 'CYMBAL decay'), now, `${shift ?? ''} at ${above} px`);
      }
      await page.mouse.up();
      if (plugin) {
        const texts = await posted();
        assert.equal(texts[0], 'begin cy_decay');
        assert.equal(texts.at(-1), 'end cy_decay');
        const sets = texts.slice(1, -1);
        assert.ok(sets.every((text) => text.startsWith('set cy_decay ')), 'one gesture for the whole drag');
        assert.equal(sets.length, path.length);
      }

      // Held from the press on: [knob, pixels moved (negative is up), aria-valuenow, aria-valuetext]
      const held = [
        ['SNARE DRUM tone', -150, '0.6', null],
        ['TEMPO', 150, '0.502', '95 BPM'],
        ['INSTRUMENT SELECT', -150, '2', 'SD'],
      ];
      await page.keyboard.down('Shift');
      for (const [name, dy, now, text] of held) {
        await knob(page, name).scrollIntoViewIfNeeded();
        await dragBy(page, knob(page, name), dy, { moves: 3 });
        assert.equal(await value(page, name), now, name);
        if (text) assert.equal(await knob(page, name).getAttribute('aria-valuetext'), text);
      }
      await page.keyboard.up('Shift');
    });
  });
}
