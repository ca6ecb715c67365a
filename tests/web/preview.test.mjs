// The preview engine, heard through the page's offline renderers `zumbak.render` and
// `zumbak.renderSong` (one channel at 48000 Hz): lengths, the recipes' times and pitches, onsets
// at the step times, accent, the A-then-B chain, the hi-hat choke and rejected songs.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { openPanel, startBrowser } from './harness.mjs';

const RATE = 48000;
let env;
let page;

/** Measurements made inside the page, so that only small results cross to the test. */
function installAudioProbes() {
  const probes = {
    /** Starts (in seconds) of the sounding runs, split at `gap` seconds of exact silence. */
    onsets(samples, gap = 0.002) {
      const starts = [];
      let silent = Infinity;
      for (let i = 0; i < samples.length; i++) {
        if (samples[i] === 0) {
          silent += 1;
          continue;
        }
        if (silent >= gap * 48000) starts.push(i / 48000);
        silent = 0;
      }
      return starts;
    },
    lastSounding(samples) {
      for (let i = samples.length - 1; i >= 0; i--) if (samples[i] !== 0) return i;
      return -1;
    },
    peak(samples, from = 0, to = samples.length / 48000) {
      let peak = 0;
      for (let i = Math.round(from * 48000); i < Math.round(to * 48000); i++) peak = Math.max(peak, Math.abs(samples[i]));
      return peak;
    },
    energy(samples, from, to) {
      let sum = 0;
      for (let i = Math.round(from * 48000); i < Math.round(to * 48000); i++) sum += samples[i] * samples[i];
      return sum;
    },
    /** Frequency from the first and last upward zero crossings in the window, interpolated. */
    frequency(samples, from, to) {
      const crossings = [];
      for (let i = Math.round(from * 48000); i < Math.round(to * 48000); i++) {
        const a = samples[i - 1];
        const b = samples[i];
        if (a < 0 && b >= 0) crossings.push(i - 1 + a / (a - b));
      }
      return ((crossings.length - 1) * 48000) / (crossings[crossings.length - 1] - crossings[0]);
    },
  };
  Object.defineProperty(window, 'probes', { value: probes });
}

before(async () => {
  env = await startBrowser();
  page = await openPanel(env, { init: installAudioProbes });
});
after(async () => {
  assert.deepEqual(page.errors, []);
  await env?.close();
});

/** Renders hits in the page and measures the result with `measure(samples, probes)`. */
function renderHits(hits, seconds, measure) {
  return page.evaluate(
    async ([hits, seconds, measure]) => {
      const samples = seconds === undefined ? await zumbak.render(hits) : await zumbak.render(hits, seconds);
      return new Function('samples', 'probes', `return (${measure})(samples, probes);`)(samples, window.probes);
    },
    [hits, seconds, measure.toString()],
  );
}

function renderSong(song, seconds, measure) {
  return page.evaluate(
    async ([song, seconds, measure]) => {
      const samples = await zumbak.renderSong(song, seconds);
      return new Function('samples', 'probes', `return (${measure})(samples, probes);`)(samples, window.probes);
    },
    [song, seconds, measure.toString()],
  );
}

/** A pattern with the given rows set (1-based steps). */
function pattern(rows = {}) {
  const codes = ['AC', 'BD', 'SD', 'LT', 'MT', 'HT', 'RS', 'CP', 'CB', 'CY', 'OH', 'CH'];
  return Object.fromEntries(codes.map((code) => [code, Array.from({ length: 16 }, (_, i) => (rows[code] ?? []).includes(i + 1))]));
}

const near = (actual, expected, tolerance, label) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${label ?? ''} ${actual} is not within ${tolerance} of ${expected}`);

describe('zumbak.render', () => {
  test('the result holds round(seconds × 48000) samples', async () => {
    const lengths = await page.evaluate(async () =>
      Promise.all([zumbak.render([]), zumbak.render([], 0.5), zumbak.render([{ voice: 'SD' }], 0.25), zumbak.render([], 0.0001)]).then((r) =>
        r.map((s) => [Array.isArray(s), s.length]),
      ),
    );
    assert.deepEqual(lengths, [
      [true, 96000],
      [true, 24000],
      [true, 12000],
      [true, 5],
    ]);
  });

  test('the bass drum sounds for eight time constants, which the decay knob sets', async () => {
    // decay → o = 0.05 × 4^decay; the body stops at 8o.
    for (const [decay, end] of [
      [0, 0.4],
      [0.5, 0.8],
      [1, 1.6],
    ]) {
      const [first, last, length] = await renderHits([{ voice: 'BD', time: 0, p: { decay } }], undefined, (s, p) => [s[0], p.lastSounding(s), s.length]);
      assert.equal(length, 2 * RATE);
      assert.notEqual(first, 0, 'the body starts at its peak');
      near(last, end * RATE - 1, 2, `decay ${decay}`);
    }
  });

  test('a hit starts at its time', async () => {
    const onsets = await renderHits(
      [
        { voice: 'BD', time: 0.25 },
        { voice: 'BD', time: 1.5 },
      ],
      2,
      (s, p) => p.onsets(s),
    );
    assert.deepEqual(onsets, [0.25, 1.5]);
  });

  test('pitches follow the base frequencies and the tuning knob', async () => {
    // [voice, tuning, expected Hz, measuring window in seconds]
    const cases = [
      ['BD', 0.5, 52, [0.1, 0.5]],
      ['LT', 0.5, 95, [0.25, 0.45]],
      ['MT', 0.5, 130, [0.25, 0.4]],
      ['HT', 0.5, 180, [0.25, 0.35]],
      ['LT', 1, 95 * 2 ** 0.2, [0.25, 0.45]],
      ['HT', 0, 180 * 2 ** -0.2, [0.25, 0.35]],
      ['LC', 0.5, 185, [0.02, 0.2]],
      ['MC', 0.5, 260, [0.02, 0.2]],
      ['HC', 0.5, 350, [0.02, 0.2]],
      ['MC', 1, 260 * 2 ** 0.2, [0.02, 0.2]],
      ['CL', 0.5, 2500, [0.005, 0.1]],
    ];
    for (const [voice, tuning, hz, [from, to]] of cases) {
      const measured = await renderHits([{ voice, time: 0, p: { tuning } }], 1, `(s, p) => p.frequency(s, ${from}, ${to})`);
      near(measured, hz, hz * 0.005, `${voice} at tuning ${tuning}`);
    }
  });

  test('the tom starts above its pitch and glides down to it', async () => {
    const [early, late] = await renderHits([{ voice: 'MT', time: 0 }], 1, (s, p) => [p.frequency(s, 0.001, 0.03), p.frequency(s, 0.3, 0.45)]);
    assert.ok(early > late * 1.03, `${early} Hz early, ${late} Hz late`);
  });

  test('intensity is level squared times the gain', async () => {
    const peaks = await page.evaluate(async () => {
      const peakOf = async (hit) => window.probes.peak(await zumbak.render([{ voice: 'CL', time: 0, ...hit }], 0.2));
      return Promise.all([peakOf({}), peakOf({ p: { level: 0.5 } }), peakOf({ gain: 1.5 }), peakOf({ p: { level: 0.5 }, gain: 2 })]);
    });
    const [full, half, accented, both] = peaks;
    near(full, 0.45, 0.01, 'claves peak');
    near(half / full, 0.25, 1e-4);
    near(accented / full, 1.5, 1e-4);
    near(both / full, 0.5, 1e-4);
  });

  test('silent and unknown hits build nothing', async () => {
    const peak = await renderHits(
      [
        { voice: 'XX', time: 0 },
        { voice: 'toString', time: 0 },
        { voice: 'BD', time: 0, p: { level: 0 } },
        { voice: 'SD', time: 0, gain: 0 },
        { voice: 'CY', time: 0, p: { level: Number.NaN } },
      ],
      0.5,
      (s, p) => p.peak(s),
    );
    assert.equal(peak, 0);
  });

  test('every voice sounds and stays within its recipe', async () => {
    // [voice, the time by which it has stopped]
    const cases = [
      ['SD', 0.4],
      ['RS', 0.05],
      ['CL', 0.12],
      ['CP', 0.4],
      ['MA', 0.08],
      ['CB', 0.6],
      ['CY', 8 * 0.11 * 3.5 ** 0.5],
      ['OH', 8 * 0.035 * 2],
      ['CH', 8 * 0.012],
    ];
    for (const [voice, stop] of cases) {
      const [peak, last] = await renderHits([{ voice, time: 0.1 }], 1.5, (s, p) => [p.peak(s), p.lastSounding(s)]);
      assert.ok(peak > 0.01, `${voice} peak ${peak}`);
      // Filters ring a little past the sources' stop; nothing sounds long after it.
      assert.ok(last / RATE < 0.1 + stop + 0.05, `${voice} sounds until ${last / RATE} s`);
    }
  });

  test('a closed hi-hat chokes the open one, and plays alone without error', async () => {
    const open = [{ voice: 'OH', time: 0, p: { decay: 1 } }];
    const [alone, choked, closedOnly] = await page.evaluate(async (open) => {
      const tail = async (hits) => window.probes.energy(await zumbak.render(hits, 1), 0.2, 0.6);
      return Promise.all([tail(open), tail([...open, { voice: 'CH', time: 0.1 }]), zumbak.render([{ voice: 'CH', time: 0 }], 0.2).then((s) => window.probes.peak(s))]);
    }, open);
    assert.ok(alone > 1, `open hi-hat tail energy ${alone}`);
    assert.ok(choked < alone * 1e-4, `choked tail energy ${choked} against ${alone}`);
    assert.ok(closedOnly > 0.01);
  });

  test('the metal bank and its frequencies are published', async () => {
    const result = await page.evaluate(async () => {
      const ctx = new OfflineAudioContext(1, 4800, 48000);
      const bank = zumbak.metal(ctx, 0, 0.05);
      bank.connect(ctx.destination);
      const six = Array.from((await ctx.startRendering()).getChannelData(0));
      const one = new OfflineAudioContext(1, 9600, 48000);
      zumbak.metal(one, 0, 0.2, [800]).connect(one.destination);
      const square = Array.from((await one.startRendering()).getChannelData(0));
      return {
        hz: zumbak.METAL_HZ,
        gain: bank instanceof GainNode,
        sixPeak: window.probes.peak(six),
        sixAfter: window.probes.lastSounding(six),
        squareHz: window.probes.frequency(square, 0.01, 0.19),
        squareMeanSquare: window.probes.energy(square, 0.01, 0.19) / (0.18 * 48000),
      };
    });
    assert.deepEqual(result.hz, [205.3, 304.4, 369.6, 522.7, 540, 800]);
    assert.ok(result.gain);
    assert.ok(result.sixPeak > 0.3 && result.sixPeak < 1.3, `peak ${result.sixPeak}`);
    near(result.sixAfter, 0.05 * RATE, 2);
    near(result.squareHz, 800, 4);
    // A square of ±1, as the engine's: its partials below half the rate hold 98.6 % of its power.
    near(result.squareMeanSquare, 0.986, 0.005);
  });
});

describe('levels against the native engine', () => {
  // The native figures: single hits at level 0.5 and master 0.8 rendered by zumbak-render.
  const native = JSON.parse(readFileSync(new URL('./fixtures/native-hits.json', import.meta.url), 'utf8'));

  // [voice, expected dB of the preview above the native engine, tolerance in dB]. The engine's
  // PolyBLEP squares lose about 1.2 dB of their partials around 10 kHz, where the hi-hats sound;
  // the preview's squares are exactly band-limited and keep them.
  const cases = [
    ['CL', 0, 0.02],
    ['CB', 0, 0.4],
    ['CY', 0.3, 0.4],
    ['OH', 1.1, 0.4],
    ['CH', 1.1, 0.4],
  ];
  test('a single hit carries the energy of the same hit rendered natively', async () => {
    for (const [voice, above, tolerance] of cases) {
      // Sixteen hits two seconds apart, each with its own random phases, averaged as the native
      // figure is; none at time 0, where the bank's oscillators cannot start before the hit.
      const hits = Array.from({ length: 16 }, (_, i) => ({ voice, time: 0.05 + 2 * i, p: { level: native.level } }));
      const energy = await renderHits(hits, 32, (s, p) => p.energy(s, 0, 32));
      const db = 10 * Math.log10((energy * native.master ** 2) / hits.length);
      near(db - native.energyDb[voice], above, tolerance, voice);
    }
  });
});

describe('zumbak.renderSong', () => {
  const claves = (steps, extra = {}) => ({ patterns: [pattern({ RS: steps }), pattern()], alt: { RS: true }, ...extra });

  test('steps sound at their times: a sixteenth of a beat each', async () => {
    // [song, seconds, expected onsets]
    const cases = [
      [claves([1, 4, 9, 14]), 2, [0, 0.375, 1, 1.625]],
      [claves([1, 3, 5], { bpm: 150 }), 1, [0, 0.2, 0.4]],
      [claves([1], { bpm: 60 }), 8, [0, 4]],
      [claves([16]), 4, [1.875, 3.875]],
    ];
    for (const [song, seconds, expected] of cases) {
      const onsets = await renderSong(song, seconds, (s, p) => p.onsets(s));
      assert.equal(onsets.length, expected.length, JSON.stringify(onsets));
      // A sine starts at zero, so its first sounding sample is one after the step's time.
      onsets.forEach((t, i) => near(t, expected[i], 1.5 / RATE, `onset ${i}`));
    }
  });

  test('a song renders round(seconds × 48000) samples from step 1 of bar 0', async () => {
    assert.equal(await renderSong({}, 1, (s) => s.length), RATE);
    assert.equal(await renderSong(claves([1]), 0.01, (s, p) => p.lastSounding(s) > 0), true);
  });

  test('an accented step plays every hit at 1 + accent', async () => {
    const cases = [
      [0.5, 1.5],
      [1, 2],
      [0, 1],
    ];
    for (const [accent, ratio] of cases) {
      const song = { ...claves([1, 2]), accent };
      song.patterns[0].AC[0] = true;
      const [first, second] = await renderSong(song, 0.25, (s, p) => [p.peak(s, 0, 0.125), p.peak(s, 0.125, 0.25)]);
      near(first / second, ratio, 1e-3, `accent ${accent}`);
    }
  });

  test('variation AB plays A on even bars and B on odd bars', async () => {
    const patterns = [pattern({ RS: [1] }), pattern({ RS: [1, 9] })];
    // [variation, onsets over three bars]
    const cases = [
      ['AB', [0, 2, 3, 4]],
      ['A', [0, 2, 4]],
      ['B', [0, 1, 2, 3, 4, 5]],
    ];
    for (const [variation, expected] of cases) {
      const onsets = await renderSong({ patterns, variation, alt: { RS: true } }, 6, (s, p) => p.onsets(s));
      assert.equal(onsets.length, expected.length, `${variation}: ${onsets}`);
      onsets.forEach((t, i) => near(t, expected[i], 1.5 / RATE, variation));
    }
  });

  test('a song without a kit plays the default knobs, and an alternate plays with its row', async () => {
    const [same, peakDefault] = await page.evaluate(async () => {
      const row = Array.from({ length: 16 }, (_, i) => i === 0);
      const empty = Array(16).fill(false);
      const patterns = [Object.fromEntries(['AC', 'BD', 'SD', 'LT', 'MT', 'HT', 'RS', 'CP', 'CB', 'CY', 'OH', 'CH'].map((c) => [c, c === 'RS' ? row : empty])), {}];
      const song = await zumbak.renderSong({ patterns, alt: { RS: true } }, 0.5);
      const hit = await zumbak.render([{ voice: 'CL', time: 0, p: { level: 0.8 } }], 0.5);
      return [song.every((x, i) => x === hit[i]), window.probes.peak(song)];
    });
    assert.ok(same, 'the song renders exactly as a claves hit at level 0.8');
    near(peakDefault, 0.45 * 0.64, 0.005);

    const tuned = { patterns: [pattern({ HT: [1] }), pattern()], alt: { HT: true }, kit: { HT: { level: 1, tuning: 1 } } };
    near(await renderSong(tuned, 0.5, (s, p) => p.frequency(s, 0.02, 0.2)), 350 * 2 ** 0.2, 2, 'hi conga with the tom knobs');
    const plain = { patterns: [pattern({ HT: [1] }), pattern()], kit: { HT: { level: 1, tuning: 1 } } };
    near(await renderSong(plain, 0.5, (s, p) => p.frequency(s, 0.25, 0.35)), 180 * 2 ** 0.2, 2, 'hi tom');
  });

  test('a song whose kit lacks a playing instrument is rejected', async () => {
    const outcome = (song) =>
      page.evaluate((song) =>
        zumbak.renderSong(song, 0.5).then(
          () => 'resolved',
          (error) => `rejected: ${error instanceof Error}`,
        ),
      song);
    assert.equal(await outcome({ patterns: [pattern({ SD: [1] }), pattern()], kit: { BD: { level: 1 } } }), 'rejected: true');
    assert.equal(await outcome({ patterns: [pattern({ BD: [3] }), pattern()], kit: { BD: { level: 1 } } }), 'resolved');
    assert.equal(await outcome({ patterns: [pattern({ BD: [1] }), pattern()], bpm: 0 }), 'rejected: true');
    assert.equal(await outcome({ patterns: [pattern({ BD: [1] }), pattern()], bpm: -120 }), 'rejected: true');
  });
});
