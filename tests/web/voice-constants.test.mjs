// The preview recipes share every frequency, time, gain and band-pass Q with the plug-in's
// voices. fixtures/voice-constants.json is written from the voices' C++ tables by
// zumbak-voice-constants, and the C++ tests hold it to them; here every entry of the panel's
// VOICE_CONSTANTS table is held to its "tables", and a preview hit of each sound, at level 1 and
// the other knobs at 0.5, must use each constant its "hits" list for it (so that no recipe goes
// round the table). Neither side can drift from the other unnoticed.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { openPanel, startBrowser } from './harness.mjs';

const { tables: TABLES, hits: HITS } = JSON.parse(readFileSync(new URL('./fixtures/voice-constants.json', import.meta.url), 'utf8'));
const KIT = JSON.parse(readFileSync(new URL('./fixtures/kit.json', import.meta.url), 'utf8'));

// The C++ values are single precision; the preview's are doubles.
const RELATIVE = 1e-5;

/**
 * Where `panel` differs from `plugin` (values of the same place in the two tables), as lines
 * naming the place: a missing or extra field, a list of another length, or a number that is not
 * the plug-in's once rounded to single precision.
 */
function differences(panel, plugin, place) {
  if (typeof plugin === 'number') {
    return typeof panel === 'number' && Math.fround(panel) === Math.fround(plugin) ? [] : [`${place}: ${panel} for ${plugin}`];
  }
  if (Array.isArray(plugin)) {
    if (!Array.isArray(panel) || panel.length !== plugin.length) return [`${place}: ${JSON.stringify(panel)} for ${JSON.stringify(plugin)}`];
    return plugin.flatMap((x, i) => differences(panel[i], x, `${place}[${i}]`));
  }
  if (typeof panel !== 'object' || panel === null || Array.isArray(panel)) return [`${place}: ${JSON.stringify(panel)} for an object`];
  const extra = Object.keys(panel)
    .filter((key) => !Object.hasOwn(plugin, key))
    .map((key) => `${place}.${key}: not in the plug-in's tables`);
  return [...extra, ...Object.entries(plugin).flatMap(([key, x]) => differences(panel[key], x, `${place}.${key}`))];
}

let env;
let page;

/**
 * Records every number the preview hands the audio graph: parameter values and automation
 * (values, times and time constants) and the sources' start and stop times.
 */
function installRecorder() {
  const numbers = [];
  const keep = (args) => {
    for (const x of args) if (typeof x === 'number') numbers.push(x);
  };
  const param = AudioParam.prototype;
  for (const method of ['setValueAtTime', 'linearRampToValueAtTime', 'exponentialRampToValueAtTime', 'setTargetAtTime']) {
    const original = param[method];
    param[method] = function (...args) {
      keep(args);
      return original.apply(this, args);
    };
  }
  const value = Object.getOwnPropertyDescriptor(param, 'value');
  Object.defineProperty(param, 'value', {
    ...value,
    set(x) {
      keep([x]);
      value.set.call(this, x);
    },
  });
  const source = AudioScheduledSourceNode.prototype;
  for (const method of ['start', 'stop']) {
    const original = source[method];
    source[method] = function (...args) {
      keep(args);
      return original.apply(this, args);
    };
  }
  Object.defineProperty(window, 'recorded', { value: { take: () => numbers.splice(0) } });
}

before(async () => {
  env = await startBrowser();
  page = await openPanel(env, { init: installRecorder });
});
after(async () => {
  assert.deepEqual(page.errors, []);
  await env?.close();
});

test("each entry of the panel's VOICE_CONSTANTS is the plug-in's, field by field", async () => {
  // The module the page runs, not a second copy of it.
  const panel = await page.evaluate(async () => (await import('/assets/index.js')).VOICE_CONSTANTS);
  assert.deepEqual(differences(panel, TABLES, 'VOICE_CONSTANTS'), []);
});

test('every sound of the kit has its constants listed, and nothing else', () => {
  // The kit's own fixture names the sounds, so a voice added to the kit without its constants
  // (or constants left for a voice taken out) fails here.
  const sounds = KIT.instruments.flatMap((row) => [row.code, ...(row.alternate ? [row.alternate.code] : [])]);
  assert.deepEqual(Object.keys(HITS).sort(), sounds.sort());
});

test("each preview recipe uses the plug-in's constants", async () => {
  const missing = [];
  for (const [voice, kinds] of Object.entries(HITS)) {
    const used = await page.evaluate(async (voice) => {
      window.recorded.take();
      await zumbak.render([{ voice, time: 0 }], 0.01);
      return window.recorded.take();
    }, voice);
    for (const [kind, values] of Object.entries(kinds)) {
      for (const expected of values) {
        const found = used.some((x) => Math.abs(x - expected) <= RELATIVE * Math.abs(expected));
        if (!found) missing.push(`${voice} ${kind} ${expected}`);
      }
    }
  }
  assert.deepEqual(missing, [], 'constants the preview does not use');
});
