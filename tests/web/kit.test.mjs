// The panel keeps its own copy of the kit (it must stay three self-contained files): every
// entry of its KIT and KNOB_DEFAULTS tables must be the plug-in's. fixtures/kit.json is written
// from the plug-in's kit table by `zumbak-voice-constants --kit`, and the C++ tests hold it to
// that table, so neither side can drift from the other unnoticed.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { openPanel, ROWS, startBrowser } from './harness.mjs';

const KIT = JSON.parse(readFileSync(new URL('./fixtures/kit.json', import.meta.url), 'utf8'));

// The C++ defaults are single precision; the panel's are doubles.
const RELATIVE = 1e-6;

let env;
let page;
let panel;

before(async () => {
  env = await startBrowser();
  page = await openPanel(env);
  // The module the page runs, not a second copy of it.
  panel = await page.evaluate(async () => {
    const { KIT, KNOB_DEFAULTS } = await import('/assets/index.js');
    return { kit: KIT, knobDefaults: KNOB_DEFAULTS };
  });
});
after(async () => {
  assert.deepEqual(page.errors, []);
  await env?.close();
});

test("each instrument of the panel's kit is the plug-in's, in row order", () => {
  const expected = KIT.instruments.map(({ code, name, knobs, alternate }) => ({
    code,
    name,
    knobs,
    ...(alternate ? { alternate: { code: alternate.code, name: alternate.name } } : {}),
  }));
  assert.deepEqual(panel.kit, expected);
  assert.deepEqual(
    KIT.instruments.map((i) => i.row),
    KIT.instruments.map((_, k) => k + 1),
    'the kit lists the instruments in row order',
  );
});

test("the panel's knob defaults are the plug-in's", () => {
  assert.deepEqual(Object.keys(panel.knobDefaults), Object.keys(KIT.knobs));
  for (const [knob, value] of Object.entries(KIT.knobs)) {
    assert.ok(Math.abs(panel.knobDefaults[knob] - value) <= RELATIVE * value, `${knob}: ${panel.knobDefaults[knob]} for ${value}`);
  }
});

test("the panel's rows and the tests' are the plug-in's", async () => {
  assert.deepEqual(ROWS, KIT.rows);
  const captions = await page.$$eval('.inst', (nodes) => nodes.map((n) => n.textContent));
  assert.deepEqual(captions.slice(0, KIT.rows.length), KIT.rows);
});
