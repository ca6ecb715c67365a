// The panel document and its layout: what the script builds, the accessible names and ARIA
// attributes of every control, and the look's key rules.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ROWS, knob, openPanel, startBrowser } from './harness.mjs';

let env;
let page;

before(async () => {
  env = await startBrowser();
  page = await openPanel(env);
});
after(() => env?.close());

const COLUMNS = [
  ['ACCENT', [['ACCENT level', 'LEVEL', 'grey', 'ac_level', '0.5']], null],
  ['BASS DRUM', [['BASS DRUM level', 'LEVEL', 'orange', 'bd_level', '0.8'], ['BASS DRUM tone', 'TONE', 'cream', 'bd_tone', '0.5'], ['BASS DRUM decay', 'DECAY', 'cream', 'bd_decay', '0.5']], null],
  ['SNARE DRUM', [['SNARE DRUM level', 'LEVEL', 'orange', 'sd_level', '0.8'], ['SNARE DRUM tone', 'TONE', 'cream', 'sd_tone', '0.5'], ['SNARE DRUM snappy', 'SNAPPY', 'cream', 'sd_snappy', '0.5']], null],
  ['LOW TOM / LOW CONGA', [['LOW TOM level', 'LEVEL', 'orange', 'lt_level', '0.8'], ['LOW TOM tuning', 'TUNING', 'cream', 'lt_tuning', '0.5']], ['LOW CONGA', 'lt_alt']],
  ['MID TOM / MID CONGA', [['MID TOM level', 'LEVEL', 'orange', 'mt_level', '0.8'], ['MID TOM tuning', 'TUNING', 'cream', 'mt_tuning', '0.5']], ['MID CONGA', 'mt_alt']],
  ['HI TOM / HI CONGA', [['HI TOM level', 'LEVEL', 'orange', 'ht_level', '0.8'], ['HI TOM tuning', 'TUNING', 'cream', 'ht_tuning', '0.5']], ['HI CONGA', 'ht_alt']],
  ['RIM SHOT / CLAVES', [['RIM SHOT level', 'LEVEL', 'orange', 'rs_level', '0.8']], ['CLAVES', 'rs_alt']],
  ['HAND CLAP / MARACAS', [['HAND CLAP level', 'LEVEL', 'orange', 'cp_level', '0.8']], ['MARACAS', 'cp_alt']],
  ['COW BELL', [['COW BELL level', 'LEVEL', 'orange', 'cb_level', '0.8']], null],
  ['CYMBAL', [['CYMBAL level', 'LEVEL', 'orange', 'cy_level', '0.8'], ['CYMBAL tone', 'TONE', 'cream', 'cy_tone', '0.5'], ['CYMBAL decay', 'DECAY', 'cream', 'cy_decay', '0.5']], null],
  ['OPEN HIHAT', [['OPEN HIHAT level', 'LEVEL', 'orange', 'oh_level', '0.8'], ['OPEN HIHAT decay', 'DECAY', 'cream', 'oh_decay', '0.5']], null],
  ['CLSD HIHAT', [['CLSD HIHAT level', 'LEVEL', 'orange', 'ch_level', '0.8']], null],
  ['MASTER VOLUME', [['MASTER volume', 'VOLUME', 'grey', 'master', '0.8']], null],
];

describe('the document', () => {
  test('head, title and the single main element', async () => {
    const head = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      charset: document.characterSet,
      viewport: document.querySelector('meta[name=viewport]').content,
      title: document.title,
      script: [...document.scripts].map((s) => [s.getAttribute('src'), s.type, s.hasAttribute('crossorigin')]),
      style: [...document.querySelectorAll('link[rel=stylesheet]')].map((l) => [l.getAttribute('href'), l.hasAttribute('crossorigin')]),
      mains: [...document.body.children].map((e) => `${e.tagName}#${e.id}`),
      sections: [...document.getElementById('panel').children].map((e) => e.className),
    }));
    assert.deepEqual(head, {
      lang: 'en',
      charset: 'UTF-8',
      viewport: 'width=device-width, initial-scale=1.0',
      title: 'Zumbak',
      script: [['/assets/index.js', 'module', true]],
      style: [['/assets/index.css', true]],
      mains: ['MAIN#panel'],
      sections: ['top', 'brand', 'bottom'],
    });
  });

  test('the stored document holds nothing but the empty panel', async () => {
    const html = await (await fetch(env.base)).text();
    assert.match(html, /<main id="panel"><\/main>/);
    assert.doesNotMatch(html, /https?:/);
  });

  test('the brand strip', async () => {
    const texts = await page.$$eval('.brand > *', (nodes) => nodes.map((n) => [n.className, n.textContent, getComputedStyle(n).textTransform]));
    assert.deepEqual(texts, [
      ['script', 'Pulse Station', 'none'],
      ['model', 'Tessera', 'none'],
      ['cc', 'Computer Controlled', 'uppercase'],
    ]);
  });
});

describe('the upper section', () => {
  test('thirteen columns with their titles, knobs and switches in order', async () => {
    const columns = await page.$$eval('.top > .column', (nodes) =>
      nodes.map((column) => ({
        title: column.querySelector('.name').textContent,
        children: [...column.children].map((c) => c.className),
        knobs: [...column.querySelectorAll('.knob-wrap')].map((wrap) => {
          const k = wrap.querySelector('.knob');
          return [
            k.getAttribute('aria-label'),
            wrap.querySelector('.knob-label').textContent,
            ['orange', 'cream', 'grey'].find((c) => k.classList.contains(c)),
            k.dataset.id,
            k.getAttribute('aria-valuenow'),
          ];
        }),
        switches: [...column.querySelectorAll('.switch')].map((s) => [s.getAttribute('aria-label'), s.dataset.id]),
      })),
    );
    assert.equal(columns.length, 13);
    COLUMNS.forEach(([title, knobs, alternate], i) => {
      assert.equal(columns[i].title, title);
      assert.deepEqual(columns[i].knobs, knobs, title);
      assert.deepEqual(columns[i].switches, alternate ? [alternate] : [], title);
      const expectedOrder = ['name', ...knobs.map(() => 'knob-wrap'), ...(alternate ? ['switch'] : [])];
      assert.deepEqual(columns[i].children, expectedOrder, title);
    });
  });

  test('every knob is a focusable slider with its range', async () => {
    const knobs = await page.$$eval('.knob', (nodes) =>
      nodes.map((k) => [k.getAttribute('role'), k.tabIndex, k.getAttribute('aria-valuemin'), k.getAttribute('aria-valuemax')]),
    );
    assert.equal(knobs.length, 25);
    for (const [role, tabIndex, min, max] of knobs) {
      assert.deepEqual([role, tabIndex, min], ['slider', 0, '0']);
      assert.ok(max === '1' || max === '11');
    }
  });

  test('the alternate switches start off and are buttons', async () => {
    const switches = await page.$$eval('.switch', (nodes) => nodes.map((s) => [s.tagName, s.getAttribute('aria-pressed')]));
    assert.deepEqual(switches, new Array(5).fill(['BUTTON', 'false']));
  });
});

describe('the lower section', () => {
  test('tempo, variation, start and instrument select, in that order', async () => {
    const controls = await page.$$eval('.bottom .controls > *', (nodes) => nodes.map((n) => n.className));
    assert.deepEqual(controls, ['knob-wrap', 'variation', 'start', 'knob-wrap']);

    const tempo = knob(page, 'TEMPO');
    assert.equal(await tempo.getAttribute('class'), 'knob grey tempo');
    assert.equal(await tempo.getAttribute('aria-valuenow'), '0.602');
    assert.equal(await tempo.getAttribute('aria-valuetext'), '120 BPM');
    assert.equal(await page.locator('.controls .knob-label').first().textContent(), 'TEMPO');

    const select = knob(page, 'INSTRUMENT SELECT');
    assert.equal(await select.getAttribute('class'), 'knob grey select');
    assert.deepEqual(
      [await select.getAttribute('aria-valuemax'), await select.getAttribute('aria-valuenow'), await select.getAttribute('aria-valuetext')],
      ['11', '1', 'BD'],
    );
    assert.equal(await page.locator('.controls .knob-label').last().textContent(), 'INSTRUMENT SELECT');
  });

  test('the variation group and the start button', async () => {
    const group = page.getByRole('group', { name: 'BASIC / VARIATION' });
    const buttons = await group.locator('button').evaluateAll((nodes) =>
      nodes.map((b) => [b.className, b.textContent, b.getAttribute('aria-label'), b.getAttribute('aria-pressed')]),
    );
    assert.deepEqual(buttons, [
      ['var', 'A', 'Variation A', 'true'],
      ['var', 'AB', 'Variation AB', 'false'],
      ['var', 'B', 'Variation B', 'false'],
    ]);
    assert.equal(await page.locator('.variation').textContent(), 'AABBBASIC / VARIATION');

    const start = page.getByRole('button', { name: 'START / STOP' });
    assert.deepEqual(
      [await start.getAttribute('class'), await start.textContent(), await start.getAttribute('aria-pressed')],
      ['start', 'START / STOP', 'false'],
    );
  });

  test('sixteen step cells with numbers, buttons, lamps and row captions', async () => {
    const cells = await page.$$eval('.steps > .cell', (nodes) =>
      nodes.map((cell) => [
        [...cell.children].map((c) => c.className),
        cell.querySelector('.num').textContent,
        cell.querySelector('.step').getAttribute('aria-label'),
        cell.querySelectorAll('.step > .led').length,
        cell.querySelector('.inst').textContent,
      ]),
    );
    assert.equal(cells.length, 16);
    cells.forEach((cell, i) => {
      assert.deepEqual(cell, [['num', 'step', 'inst'], String(i + 1), `Step ${i + 1}`, 1, ROWS[i] ?? '']);
    });
  });
});

describe('the look', () => {
  test('colours, knob rotation and sizes', async () => {
    const look = await page.evaluate(() => {
      const root = getComputedStyle(document.documentElement);
      const style = (selector) => getComputedStyle(document.querySelector(selector));
      const angle = (selector) => {
        const m = new DOMMatrix(style(selector).transform);
        return Math.round((Math.atan2(m.b, m.a) * 180) / Math.PI);
      };
      return {
        vars: ['--body', '--print', '--brand', '--orange', '--cream', '--grey'].map((v) => root.getPropertyValue(v).trim()),
        panel: [style('#panel').backgroundColor, style('#panel').userSelect, style('#panel').width],
        top: style('.top').gridTemplateColumns.split(' ').length,
        steps: style('.steps').gridTemplateColumns.split(' ').length,
        knob: [style('.knob').width, style('.knob.tempo').width, style('.knob.select').width],
        // A tone knob at 0.5 points straight up; the master knob at 0.8 points 81° right.
        angles: [angle('[data-id=bd_tone]'), angle('[data-id=master]')],
        stepColours: [1, 5, 9, 13].map((n) => style(`.cell:nth-child(${n}) .step`).backgroundColor),
        lastColumnLine: style('.column:last-child').borderRightStyle,
        box: style('.knob-wrap').boxSizing,
      };
    });
    assert.deepEqual(look, {
      vars: ['#1d1d1d', '#e9e3d0', '#f0502a', '#e8642a', '#ebe3cb', '#8d8d8d'],
      panel: ['rgb(29, 29, 29)', 'none', '1280px'],
      top: 13,
      steps: 16,
      knob: ['44px', '64px', '64px'],
      angles: [0, 81],
      stepColours: ['rgb(213, 50, 43)', 'rgb(238, 129, 38)', 'rgb(241, 204, 53)', 'rgb(236, 230, 212)'],
      lastColumnLine: 'none',
      box: 'border-box',
    });
  });

  test('browser mode has no grip and no zoom', async () => {
    assert.equal(await page.locator('.grip').count(), 0);
    assert.equal(await page.evaluate(() => document.body.style.zoom), '');
  });

  test('the page loaded without a script error', () => {
    assert.deepEqual(page.errors, []);
  });
});
