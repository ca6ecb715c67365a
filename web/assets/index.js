// Zumbak control panel.
//
// One script builds the whole panel and runs it in one of two modes, chosen once at load:
// - plug-in mode (the page's query has the key "plugin"): the panel is a remote view of the
//   plug-in. Every edit is posted as a short text command through the global `ipc` object, and
//   the state document is polled about every 33 ms while the page is shown: from the global
//   `zumbakState` where the plug-in's web view gives the page one (it reads the plug-in's latest
//   document in place, with a change number), else from the relative address "state". A poll
//   writes into the page only what changed, and skips a document it has already shown.
// - browser mode (otherwise): the panel plays its own song through the Web Audio API.
// The global `zumbak` (offline rendering through the preview recipes) is published in both.
//
// Everything runs on the page's single script thread; nothing here reaches the network.

// ---------------------------------------------------------------------------------------------
// Tables

/**
 * The kit, one entry per instrument in pattern-row order (the accent row comes before them):
 * its code and name, its knobs, and the alternate sound that its switch selects. The plug-in
 * keeps the same table; tests/web holds this one to it, entry by entry.
 */
const KIT = [
  { code: 'BD', name: 'BASS DRUM', knobs: ['level', 'tone', 'decay'] },
  { code: 'SD', name: 'SNARE DRUM', knobs: ['level', 'tone', 'snappy'] },
  { code: 'LT', name: 'LOW TOM', knobs: ['level', 'tuning'], alternate: { code: 'LC', name: 'LOW CONGA' } },
  { code: 'MT', name: 'MID TOM', knobs: ['level', 'tuning'], alternate: { code: 'MC', name: 'MID CONGA' } },
  { code: 'HT', name: 'HI TOM', knobs: ['level', 'tuning'], alternate: { code: 'HC', name: 'HI CONGA' } },
  { code: 'RS', name: 'RIM SHOT', knobs: ['level'], alternate: { code: 'CL', name: 'CLAVES' } },
  { code: 'CP', name: 'HAND CLAP', knobs: ['level'], alternate: { code: 'MA', name: 'MARACAS' } },
  { code: 'CB', name: 'COW BELL', knobs: ['level'] },
  { code: 'CY', name: 'CYMBAL', knobs: ['level', 'tone', 'decay'] },
  { code: 'OH', name: 'OPEN HIHAT', knobs: ['level', 'decay'] },
  { code: 'CH', name: 'CLSD HIHAT', knobs: ['level'] },
];

/** Each knob's default, as the plug-in's parameters have it. */
const KNOB_DEFAULTS = { level: 0.8, tone: 0.5, decay: 0.5, snappy: 0.5, tuning: 0.5 };

export { KIT, KNOB_DEFAULTS };

/** Pattern rows in memory order: accent first, then the eleven instruments. */
const ROWS = ['AC', ...KIT.map((instrument) => instrument.code)];
const INSTRUMENTS = ROWS.slice(1);

/** Instruments that have an alternate sound, and the alternate's code. */
const ALTERNATES = Object.fromEntries(KIT.filter((i) => i.alternate).map((i) => [i.code, i.alternate.code]));

/**
 * The columns of the upper section, left to right. `code` is the instrument (none for the accent
 * and master columns), `name` the instrument's name, `altName` the alternate's name.
 */
const COLUMNS = [
  { title: 'ACCENT' },
  ...KIT.map(({ code, name, knobs, alternate }) => ({ code, name, altName: alternate?.name, keys: knobs })),
  { title: 'MASTER VOLUME' },
];

const VARIATIONS = ['A', 'AB', 'B'];

/** Browser mode plays this in pattern A until the user edits it (1-based steps). */
const DEMO_PATTERN = {
  BD: [1, 7, 9, 11],
  SD: [5, 13],
  CH: [1, 3, 5, 7, 9, 11, 13],
  OH: [15],
  CP: [13],
  CB: [8],
  AC: [1, 9],
};

/**
 * The preview recipes' constants, one entry per sound family, named as the plug-in's voices name
 * theirs (`src/voices/families/bass_drum.h` and its neighbours): frequencies in Hz, times in seconds, gains
 * as multiples of the hit's intensity. tests/web holds every entry to the plug-in's, field by field.
 */
const VOICE_CONSTANTS = {
  bass_drum: {
    start_hz: 104, // the body glides from here...
    target_hz: 52, // ...toward here
    glide_s: 0.006, // with this time constant
    body_gain: 0.4,
    decay_s: 0.05, // the body's time constant at decay 0, x 4^decay
    click_gain: 0.25,
    click_tau_s: 0.0007,
    click_s: 0.01, // the click's noise and filter run this long
    click_hz: 500, // the click's low-pass at tone 0, x 16^tone
    length_taus: 8, // the hit lasts this many body time constants
  },
  snare_drum: {
    low_hz: 238,
    high_hz: 476,
    body_gain: 0.3, // shared by the two sines as tone says
    tone_share: 0.8, // tone x this moves from the low sine to the high one
    high_floor: 0.2, // the high sine's share at tone 0
    low_tau_s: 0.04,
    high_tau_s: 0.03,
    snares_gain: 0.25, // x snappy
    snares_tau_s: 0.05,
    high_pass_hz: 1800,
    length_s: 0.4,
  },
  /** Toms and congas: base pitch, time constant, where the glide starts relative to the pitch. */
  drum_shapes: {
    LT: { base_hz: 95, decay_s: 0.08, start_ratio: 1.08 },
    MT: { base_hz: 130, decay_s: 0.07, start_ratio: 1.08 },
    HT: { base_hz: 180, decay_s: 0.06, start_ratio: 1.08 },
    LC: { base_hz: 185, decay_s: 0.035, start_ratio: 1 },
    MC: { base_hz: 260, decay_s: 0.035, start_ratio: 1 },
    HC: { base_hz: 350, decay_s: 0.035, start_ratio: 1 },
  },
  toms: {
    glide_s: 0.06,
    gain: 0.45,
    tuning_octaves: 0.4, // the tuning knob's span, half each way
    length_taus: 8,
  },
  rim_shot: { low_hz: 455, high_hz: 1667, gain: 0.25, tau_s: 0.006, high_pass_hz: 300, length_s: 0.05 },
  claves: { hz: 2500, gain: 0.45, tau_s: 0.015, length_s: 0.12 },
  hand_clap: {
    strike_gain: 1.1, // at each strike
    strike_tau_s: 0.003,
    strikes_s: [0.01, 0.02, 0.03], // the strikes after the first; the last also ends the tail's rise
    tail_gain: 0.2, // where the tail's rise ends
    tail_tau_s: 0.04,
    band_hz: 1000,
    band_q: 1.2,
    length_s: 0.4,
  },
  maracas: { gain: 0.3, tau_s: 0.008, high_pass_hz: 5000, length_s: 0.08 },
  cow_bell: {
    hz: [540, 800],
    gain: 0.6, // at the strike...
    hold_gain: 0.18, // ...falling toward this
    attack_tau_s: 0.004,
    segment_s: 0.015, // then toward 0
    decay_tau_s: 0.07,
    band_hz: 800,
    band_q: 1.5,
    length_s: 0.6,
  },
  /** The six square oscillators of the cymbal and the hi-hats. */
  metal_hz: [205.3, 304.4, 369.6, 522.7, 540, 800],
  cymbal: {
    decay_s: 0.11, // the band's time constant at decay 0, x decay_base^decay
    decay_base: 3.5,
    gain: 3.6, // shared by the band and the high band as tone says
    high_band_share: 0.5, // of the band's time constant
    high_pass_hz: 3000,
    band_hz: 3500,
    band_q: 1,
    high_band_hz: 7000,
    length_taus: 8,
  },
  hi_hat: {
    open_decay_s: 0.035, // at decay 0, x 4^decay
    closed_decay_s: 0.012,
    gain: 3,
    band_hz: 10000,
    band_q: 1,
    high_pass_hz: 7000,
    length_taus: 8,
    choke_s: 0.005, // the open hat's fall when the closed one is struck
  },
  /** The metal bank's linear fade-in. */
  attack_ramp: { seconds: 0.001 },
};

export { VOICE_CONSTANTS };

/**
 * Partials of the metal bank's square wave: sine terms 4 / (π k) for odd k, so that it swings
 * between -1 and +1 like the engine's squares. Web Audio plays only the partials below half the
 * sample rate. Web Audio's built-in "square" would not do: it is scaled so that its peak,
 * overshoot included, is 1, which leaves it 1.4 dB quieter than a square of ±1.
 */
const SQUARE_PARTIALS = 2048;

const TEMPO_START = Math.log10(120 / 30);
const POLL_MS = 33;

/** Knob handling: a drag of this many pixels covers the whole range; Shift drags at a tenth. */
const DRAG_PIXELS = 150;
const FINE_DRAG = 0.1;
/** Wheels that send small pixel deltas (touchpads, smooth wheels) turn one step per this many. */
const WHEEL_NOTCH_PIXELS = 40;
/** The value readout stays this long after the last wheel notch. */
const READOUT_LINGER_MS = 800;
const PANEL_WIDTH = 1280;
const PANEL_HEIGHT = 720;
const RENDER_RATE = 48000;

// ---------------------------------------------------------------------------------------------
// The song model: the panel's copy of what the instrument plays

function emptyPatterns() {
  return [0, 1].map(() => Object.fromEntries(ROWS.map((row) => [row, new Array(16).fill(false)])));
}

function defaultKit() {
  return Object.fromEntries(
    INSTRUMENTS.map((code) => [code, { ...KNOB_DEFAULTS }]),
  );
}

function defaultSong() {
  return { patterns: emptyPatterns(), variation: 'A', bpm: 120, accent: 0.5, kit: defaultKit(), alt: {} };
}

function loadDemoPattern(pattern) {
  for (const [row, steps] of Object.entries(DEMO_PATTERN)) {
    for (const step of steps) pattern[row][step - 1] = true;
  }
}

/** The pattern that the step buttons show and edit: B for "B", A otherwise ("AB" edits A). */
function editedPatternIndex(song) {
  return song.variation === 'B' ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Preview recipes on the Web Audio API

function squareSines() {
  const sines = new Float32Array(SQUARE_PARTIALS);
  for (let k = 1; k < SQUARE_PARTIALS; k += 2) sines[k] = 4 / (Math.PI * k);
  return sines;
}

/** Per audio context: one second of white noise, a cosine and a square wave, the last open hi-hat. */
const contextExtras = new WeakMap();

function extrasOf(ctx) {
  let extras = contextExtras.get(ctx);
  if (!extras) {
    const noise = ctx.createBuffer(1, ctx.sampleRate, ctx.sampleRate);
    const samples = noise.getChannelData(0);
    for (let i = 0; i < samples.length; i++) samples[i] = Math.random() * 2 - 1;
    const cosine = ctx.createPeriodicWave(new Float32Array([0, 1]), new Float32Array([0, 0]));
    const square = ctx.createPeriodicWave(new Float32Array(SQUARE_PARTIALS), squareSines(), { disableNormalization: true });
    extras = { noise, cosine, square, openHat: null };
    contextExtras.set(ctx, extras);
  }
  return extras;
}

/** Connects each node to the next and returns the last. */
function chain(...nodes) {
  for (let i = 0; i + 1 < nodes.length; i++) nodes[i].connect(nodes[i + 1]);
  return nodes[nodes.length - 1];
}

/** A gain that jumps to `peak` at `start` and falls toward 0 with time constant `tau`. */
function decayGain(ctx, destination, start, peak, tau) {
  const gain = ctx.createGain();
  gain.gain.value = 0;
  gain.gain.setValueAtTime(peak, start);
  gain.gain.setTargetAtTime(0, start, tau);
  gain.connect(destination);
  return gain;
}

function filter(ctx, type, frequency, q = Math.SQRT1_2) {
  const node = ctx.createBiquadFilter();
  node.type = type;
  node.frequency.value = frequency;
  node.Q.value = q;
  return node;
}

function oscillator(ctx, type, frequency, start, stop) {
  const node = ctx.createOscillator();
  if (type === 'cosine') node.setPeriodicWave(extrasOf(ctx).cosine);
  else if (type === 'square') node.setPeriodicWave(extrasOf(ctx).square);
  else node.type = type;
  node.frequency.value = frequency;
  node.start(start);
  node.stop(stop);
  return node;
}

function noise(ctx, start, stop) {
  const node = ctx.createBufferSource();
  node.buffer = extrasOf(ctx).noise;
  node.loop = true;
  node.start(start, Math.random());
  node.stop(stop);
  return node;
}

/** The metal bank: square oscillators, each begun at a random point of its first period. */
function metal(ctx, start, stop, frequencies = VOICE_CONSTANTS.metal_hz) {
  const gain = ctx.createGain();
  gain.gain.value = 0;
  gain.gain.setValueAtTime(0, start);
  gain.gain.linearRampToValueAtTime(1 / frequencies.length, start + VOICE_CONSTANTS.attack_ramp.seconds);
  for (const f of frequencies) {
    oscillator(ctx, 'square', f, Math.max(0, start - Math.random() / f), stop).connect(gain);
  }
  return gain;
}

function hat(ctx, destination, start, c, tau) {
  const h = VOICE_CONSTANTS.hi_hat;
  const env = decayGain(ctx, destination, start, h.gain * c, tau);
  chain(
    metal(ctx, start, start + h.length_taus * tau),
    filter(ctx, 'bandpass', h.band_hz, h.band_q),
    filter(ctx, 'highpass', h.high_pass_hz),
    env,
  );
  return env;
}

function playDrum(ctx, destination, shape, t, c, tuning) {
  const toms = VOICE_CONSTANTS.toms;
  const f = shape.base_hz * 2 ** ((tuning - 0.5) * toms.tuning_octaves);
  const osc = oscillator(ctx, 'sine', f, t, t + toms.length_taus * shape.decay_s);
  osc.frequency.setValueAtTime(f * shape.start_ratio, t);
  osc.frequency.setTargetAtTime(f, t, toms.glide_s);
  osc.connect(decayGain(ctx, destination, t, toms.gain * c, shape.decay_s));
}

/** The recipes, by voice code; each builds one hit of intensity c at time t. */
const RECIPES = {
  BD(ctx, destination, t, c, k) {
    const b = VOICE_CONSTANTS.bass_drum;
    const o = b.decay_s * 4 ** k.decay;
    const body = oscillator(ctx, 'cosine', b.target_hz, t, t + b.length_taus * o);
    body.frequency.setValueAtTime(b.start_hz, t);
    body.frequency.setTargetAtTime(b.target_hz, t, b.glide_s);
    body.connect(decayGain(ctx, destination, t, b.body_gain * c, o));
    chain(
      noise(ctx, t, t + b.click_s),
      filter(ctx, 'lowpass', b.click_hz * 16 ** k.tone),
      decayGain(ctx, destination, t, b.click_gain * c, b.click_tau_s),
    );
  },
  SD(ctx, destination, t, c, k) {
    const s = VOICE_CONSTANTS.snare_drum;
    const end = t + s.length_s;
    const low = s.body_gain * c * (1 - s.tone_share * k.tone);
    const high = s.body_gain * c * (s.high_floor + s.tone_share * k.tone);
    oscillator(ctx, 'sine', s.low_hz, t, end).connect(decayGain(ctx, destination, t, low, s.low_tau_s));
    oscillator(ctx, 'sine', s.high_hz, t, end).connect(decayGain(ctx, destination, t, high, s.high_tau_s));
    chain(
      noise(ctx, t, end),
      filter(ctx, 'highpass', s.high_pass_hz),
      decayGain(ctx, destination, t, s.snares_gain * c * k.snappy, s.snares_tau_s),
    );
  },
  RS(ctx, destination, t, c) {
    const r = VOICE_CONSTANTS.rim_shot;
    const highpass = filter(ctx, 'highpass', r.high_pass_hz);
    highpass.connect(destination);
    for (const f of [r.low_hz, r.high_hz]) {
      oscillator(ctx, 'sine', f, t, t + r.length_s).connect(decayGain(ctx, highpass, t, r.gain * c, r.tau_s));
    }
  },
  CL(ctx, destination, t, c) {
    const cl = VOICE_CONSTANTS.claves;
    oscillator(ctx, 'sine', cl.hz, t, t + cl.length_s).connect(decayGain(ctx, destination, t, cl.gain * c, cl.tau_s));
  },
  CP(ctx, destination, t, c) {
    const p = VOICE_CONSTANTS.hand_clap;
    const band = chain(noise(ctx, t, t + p.length_s), filter(ctx, 'bandpass', p.band_hz, p.band_q));
    const strike = decayGain(ctx, destination, t, p.strike_gain * c, p.strike_tau_s);
    for (const dt of p.strikes_s) {
      strike.gain.setValueAtTime(p.strike_gain * c, t + dt);
      strike.gain.setTargetAtTime(0, t + dt, p.strike_tau_s);
    }
    const riseEnd = t + p.strikes_s[p.strikes_s.length - 1];
    const tail = ctx.createGain();
    tail.gain.value = 0;
    tail.gain.setValueAtTime(0, t);
    tail.gain.linearRampToValueAtTime(p.tail_gain * c, riseEnd);
    tail.gain.setTargetAtTime(0, riseEnd, p.tail_tau_s);
    tail.connect(destination);
    band.connect(strike);
    band.connect(tail);
  },
  MA(ctx, destination, t, c) {
    const m = VOICE_CONSTANTS.maracas;
    chain(
      noise(ctx, t, t + m.length_s),
      filter(ctx, 'highpass', m.high_pass_hz),
      filter(ctx, 'highpass', m.high_pass_hz),
      decayGain(ctx, destination, t, m.gain * c, m.tau_s),
    );
  },
  CB(ctx, destination, t, c) {
    const b = VOICE_CONSTANTS.cow_bell;
    const env = ctx.createGain();
    env.gain.value = 0;
    env.gain.setValueAtTime(b.gain * c, t);
    env.gain.setTargetAtTime(b.hold_gain * c, t, b.attack_tau_s);
    env.gain.setTargetAtTime(0, t + b.segment_s, b.decay_tau_s);
    env.connect(destination);
    chain(metal(ctx, t, t + b.length_s, b.hz), filter(ctx, 'bandpass', b.band_hz, b.band_q), env);
  },
  CY(ctx, destination, t, c, k) {
    const y = VOICE_CONSTANTS.cymbal;
    const o = y.decay_s * y.decay_base ** k.decay;
    const d = chain(metal(ctx, t, t + y.length_taus * o), filter(ctx, 'highpass', y.high_pass_hz));
    chain(d, filter(ctx, 'bandpass', y.band_hz, y.band_q), decayGain(ctx, destination, t, y.gain * c * (1 - k.tone), o));
    chain(
      d,
      filter(ctx, 'highpass', y.high_band_hz),
      decayGain(ctx, destination, t, y.gain * c * k.tone, y.high_band_share * o),
    );
  },
  OH(ctx, destination, t, c, k) {
    extrasOf(ctx).openHat = hat(ctx, destination, t, c, VOICE_CONSTANTS.hi_hat.open_decay_s * 4 ** k.decay);
  },
  CH(ctx, destination, t, c) {
    const h = VOICE_CONSTANTS.hi_hat;
    const open = extrasOf(ctx).openHat;
    if (open) {
      open.gain.cancelScheduledValues(t);
      open.gain.setTargetAtTime(0, t, h.choke_s);
    }
    hat(ctx, destination, t, c, h.closed_decay_s);
  },
};
for (const [code, shape] of Object.entries(VOICE_CONSTANTS.drum_shapes)) {
  RECIPES[code] = (ctx, destination, t, c, k) => playDrum(ctx, destination, shape, t, c, k.tuning);
}

/**
 * Builds one hit of `voice` at context time `time` into `destination`. `knobs` has `level` and
 * optionally tone, decay, snappy and tuning (0.5 when absent); `gain` is the accent gain.
 * A hit of no intensity, or of an unknown voice, builds nothing.
 */
function playVoice(ctx, destination, voice, time, knobs, gain = 1) {
  const c = knobs.level * knobs.level * gain;
  if (!(c > 0)) return;
  const recipe = Object.hasOwn(RECIPES, voice) ? RECIPES[voice] : null;
  if (!recipe) return;
  const k = {
    tone: knobs.tone ?? 0.5,
    decay: knobs.decay ?? 0.5,
    snappy: knobs.snappy ?? 0.5,
    tuning: knobs.tuning ?? 0.5,
  };
  recipe(ctx, destination, time, c, k);
}

/**
 * Schedules every step of `song` whose time is before `endTime`, advancing `cursor`
 * ({step, bar, time}). Song values are read step by step, so edits apply from the next step.
 */
function scheduleSteps(ctx, destination, song, cursor, endTime, onStep) {
  const stepSeconds = 60 / song.bpm / 4;
  if (!(stepSeconds > 0 && Number.isFinite(stepSeconds))) throw new RangeError(`unusable tempo ${song.bpm}`);
  while (cursor.time < endTime) {
    const index = song.variation === 'AB' ? cursor.bar % 2 : song.variation === 'B' ? 1 : 0;
    const pattern = song.patterns[index] ?? {};
    const gain = pattern.AC?.[cursor.step] ? 1 + song.accent : 1;
    for (const code of INSTRUMENTS) {
      if (!pattern[code]?.[cursor.step]) continue;
      const voice = song.alt?.[code] && ALTERNATES[code] ? ALTERNATES[code] : code;
      playVoice(ctx, destination, voice, cursor.time, song.kit[code], gain);
    }
    if (onStep) onStep(cursor.step, cursor.time);
    cursor.time += 60 / song.bpm / 4;
    cursor.step += 1;
    if (cursor.step === 16) {
      cursor.step = 0;
      cursor.bar += 1;
    }
  }
}

async function renderContext(seconds, build) {
  const ctx = new OfflineAudioContext(1, Math.round(seconds * RENDER_RATE), RENDER_RATE);
  build(ctx);
  const buffer = await ctx.startRendering();
  return Array.from(buffer.getChannelData(0));
}

/** Renders hits ({voice, time, p, gain}) offline; resolves to round(seconds × 48000) samples. */
async function render(hits, seconds = 2) {
  return renderContext(seconds, (ctx) => {
    for (const hit of hits) {
      const knobs = { level: 1, tone: 0.5, decay: 0.5, snappy: 0.5, tuning: 0.5, ...hit.p };
      playVoice(ctx, ctx.destination, hit.voice, hit.time ?? 0, knobs, hit.gain ?? 1);
    }
  });
}

/** Renders a partial song laid over the defaults, from step 0 of bar 0, for `seconds`. */
async function renderSong(song, seconds = 2) {
  const full = { ...defaultSong(), ...song };
  return renderContext(seconds, (ctx) => {
    scheduleSteps(ctx, ctx.destination, full, { step: 0, bar: 0, time: 0 }, seconds);
  });
}

globalThis.zumbak = { render, renderSong, metal, METAL_HZ: VOICE_CONSTANTS.metal_hz };

// ---------------------------------------------------------------------------------------------
// Panel state

const pluginMode = new URLSearchParams(location.search).has('plugin');
const song = defaultSong();
let masterVolume = 0.8;
let selectedRow = 'BD';

/** Parameter identifier → function showing a normalised value on its control (sends nothing). */
const setters = {};

let stepButtons = [];
/** The captions under the step buttons; the first twelve name the rows. */
let rowCaptions = [];
let startButton = null;
let preview = null;

// ---------------------------------------------------------------------------------------------
// Plug-in traffic

/** Number of the poll cycle last started; 0 before the first. */
let generation = 0;
/** Whether a poll cycle is under way (waiting for its answer or applying it). */
let polling = false;
/** The timer that starts the next cycle; null while a cycle runs or while the page is hidden. */
let pollTimer = null;
/** Key → +Infinity while a gesture is open, else the generation after which polls may show it. */
const pending = new Map();

/** Posts one command and keeps the pending table so that older poll answers don't undo edits. */
function send(text) {
  const [word, first, second] = text.split(' ');
  if (word === 'begin') pending.set(first, Infinity);
  else if (word === 'end') pending.set(first, generation + 1);
  else if (word === 'step') pending.set(`${first} ${second}`, generation + 1);
  if (globalThis.ipc) {
    globalThis.ipc.postMessage(text);
    posted++;
  }
}

function sendGesture(id, value) {
  send(`begin ${id}`);
  send(`set ${id} ${value}`);
  send(`end ${id}`);
}

function isMask(value) {
  return Number.isInteger(value) && value >= 0 && value <= 0xffff;
}

/**
 * The plug-in's state in place, where its web view gives the page one: `change()` is the number
 * of the latest document (null while there is none to read), `heard()` how many of the texts
 * posted through `ipc` the plug-in had handled when it wrote it, `text()` the document (null
 * when it cannot be read whole just now). Without it every cycle fetches "state".
 */
const stateBlock = pluginMode && typeof globalThis.zumbakState?.change === 'function' ? globalThis.zumbakState : null;
/** Cycles a document may wait for the plug-in to handle the texts posted before it. */
const HEARD_WAIT_CYCLES = 30;
/** Texts posted through `ipc`. */
let posted = 0;
/** Posted texts the plug-in never handled (given up on after HEARD_WAIT_CYCLES). */
let unheard = 0;
/** Cycles waited so far for the plug-in to handle the posted texts. */
let heardWait = 0;
/** The change number of the block's document last taken; null before the first. */
let takenChange = null;

/**
 * The state document's text for this cycle, or null when there is nothing new to show: the
 * block's number has not moved since the document last taken and no edit is pending (whose end
 * must still be shown), the plug-in has not yet handled every text posted before this cycle
 * (a fetched answer always would have, as the plug-in takes texts and requests in order), or the
 * block could not be read whole just now.
 */
async function stateText() {
  const change = stateBlock?.change() ?? null;
  if (typeof change !== 'number') {
    const response = await fetch('state');
    return response.text();
  }
  if (change === takenChange && pending.size === 0) return null;
  const heard = stateBlock.heard();
  if (typeof heard === 'number' && heard + unheard < posted) {
    if (++heardWait <= HEARD_WAIT_CYCLES) return null;
    unheard = posted - heard;
  }
  heardWait = 0;
  const text = stateBlock.text();
  if (typeof text !== 'string') return null;
  takenChange = change;
  return text;
}

/** One poll cycle: take the state document and show what no pending edit holds back. */
async function pollState() {
  pollTimer = null;
  polling = true;
  const n = ++generation;
  try {
    const text = await stateText();
    if (text !== null) applyState(JSON.parse(text), n);
  } catch {
    // A failed or malformed poll keeps what it applied; the next cycle follows as usual.
  }
  polling = false;
  if (!document.hidden) pollTimer = setTimeout(pollState, POLL_MS);
}

/** Shows what the state document `doc` of cycle `n` holds and no pending edit holds back. */
function applyState(doc, n) {
  const mayShow = (key) => (pending.get(key) ?? 0) < n;

  const params = doc.p;
  if (typeof params !== 'object' || params === null || Array.isArray(params)) throw new TypeError('p');
  for (const [id, value] of Object.entries(params)) {
    if (!mayShow(id) || !Object.hasOwn(setters, id)) continue;
    if (typeof value !== 'number') throw new TypeError(id);
    setters[id](value);
  }

  const bits = doc.bits;
  const wellFormed =
    Array.isArray(bits) && bits.length === 2 && bits.every((rows) => Array.isArray(rows) && rows.length === 12 && rows.every(isMask));
  if (!wellFormed) throw new TypeError('bits');
  for (let a = 0; a < 2; a++) {
    for (let u = 0; u < ROWS.length; u++) {
      if (!mayShow(`${a} ${u}`)) continue;
      const row = song.patterns[a][ROWS[u]];
      for (let t = 0; t < 16; t++) row[t] = ((bits[a][u] >> t) & 1) === 1;
    }
  }

  for (const [key, until] of pending) if (until < n) pending.delete(key);
  refreshLamps();
  if (typeof doc.step !== 'number') throw new TypeError('step');
  markNow(doc.step);
  showPreset(doc.preset);
}

/**
 * The web view hides the page when the host hides the editor's window without closing it. A
 * hidden page polls no more: the waiting cycle is dropped, and a cycle under way schedules no
 * next one. Shown again, the page polls at once, unless a cycle is still under way.
 */
function followVisibility() {
  clearTimeout(pollTimer);
  pollTimer = null;
  if (!document.hidden && !polling) pollState();
}

/**
 * Plug-in mode: the whole panel inside the window, as large as fits, centred where the window is
 * of another shape (letterboxed). Never larger than the window, so no scroll bar appears even
 * where the height is a fraction of a pixel short of the width's proportion. The panel is laid out
 * at 1280 x 720 and scaled as a whole (a transform, not a zoom): text then scales with its boxes,
 * where a zoom lets the web view hold small text at a minimum size that overflows them.
 */
function applyZoom() {
  const scale = Math.min(window.innerWidth / PANEL_WIDTH, window.innerHeight / PANEL_HEIGHT);
  if (!(scale > 0)) return;
  const panel = document.getElementById('panel');
  const left = (window.innerWidth - PANEL_WIDTH * scale) / 2;
  const top = (window.innerHeight - PANEL_HEIGHT * scale) / 2;
  panel.style.transform = `translate(${left}px, ${top}px) scale(${scale})`;
}

/**
 * The resize grip: each move asks for the window width the pointer has dragged to. The pointer is
 * followed in the page's own pixels (clientX, like innerWidth): where the host scales the page,
 * screen coordinates move faster than the page's by that scale.
 */
function makeGrip() {
  const grip = element('div', 'grip');
  grip.setAttribute('aria-hidden', 'true');
  let drag = null;
  grip.addEventListener('pointerdown', (event) => {
    grip.setPointerCapture(event.pointerId);
    drag = { x: event.clientX, width: window.innerWidth };
    event.preventDefault();
  });
  grip.addEventListener('pointermove', (event) => {
    if (drag) send(`size ${Math.round(drag.width + event.clientX - drag.x)}`);
  });
  const stop = () => {
    drag = null;
  };
  grip.addEventListener('pointerup', stop);
  grip.addEventListener('pointercancel', stop);
  return grip;
}

// ---------------------------------------------------------------------------------------------
// Preset selector (plug-in mode)
//
// The brand strip's selector: the preset last loaded (with a mark once anything was edited since),
// previous and next, and the list of the factory presets by name. It loads through the command
// "preset <index>", the index counting the names the plug-in lists at "presets". Until the names
// have arrived it stays hidden; browser mode has none (the page plays its own demo pattern).

/** The factory presets' names, in the order the "preset" command counts them. */
let presetNames = [];
/** The index of the preset the last state document showed, -1 for none. */
let presetIndex = -1;
let presetBox = null;
let presetName = null;
let presetList = null;
/** The preset part of the last state document, kept for when the names arrive after it. */
let presetShownDoc = null;

function makePresetSelector() {
  presetBox = element('div', 'preset');
  presetBox.hidden = true;
  const previous = element('button', 'preset-turn', '\u25c0');
  previous.setAttribute('aria-label', 'Previous preset');
  const next = element('button', 'preset-turn', '\u25b6');
  next.setAttribute('aria-label', 'Next preset');
  presetName = element('button', 'preset-name', '');
  presetName.setAttribute('aria-haspopup', 'listbox');
  presetName.setAttribute('aria-expanded', 'false');
  presetList = element('div', 'preset-list');
  presetList.setAttribute('role', 'listbox');
  presetList.setAttribute('aria-label', 'Factory presets');
  presetList.hidden = true;

  const turn = (by) => {
    const n = presetNames.length;
    if (n === 0) return;
    loadPreset(presetIndex < 0 ? (by > 0 ? 0 : n - 1) : (presetIndex + by + n) % n);
  };
  previous.addEventListener('click', () => turn(-1));
  next.addEventListener('click', () => turn(1));
  presetName.addEventListener('click', () => openPresetList(presetList.hidden));
  presetList.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      openPresetList(false);
      presetName.focus();
    }
  });
  document.addEventListener('pointerdown', (event) => {
    if (!presetList.hidden && !presetBox.contains(event.target)) openPresetList(false);
  });
  presetBox.append(previous, presetName, next, presetList);
  showPreset(null);
  return presetBox;
}

function openPresetList(open) {
  presetList.hidden = !open;
  presetName.setAttribute('aria-expanded', String(open));
  if (open) (presetList.querySelector('[aria-selected="true"]') ?? presetList.firstElementChild)?.focus();
}

function loadPreset(index) {
  send(`preset ${index}`);
  openPresetList(false);
}

/** Asks the plug-in for the names once; the selector shows when they have arrived. */
async function loadPresetNames() {
  try {
    const response = await fetch('presets');
    const names = JSON.parse(await response.text());
    if (!Array.isArray(names) || names.length === 0 || !names.every((n) => typeof n === 'string')) return;
    presetNames = names;
    presetList.replaceChildren(
      ...names.map((name, i) => {
        const option = element('button', 'preset-option', name);
        option.setAttribute('role', 'option');
        option.addEventListener('click', () => loadPreset(i));
        return option;
      }),
    );
    presetBox.hidden = false;
    showPreset(presetShownDoc);
  } catch {
    // No list: the selector stays hidden.
  }
}

/** Shows the state document's preset: { index, name, edited }, or none (null or malformed). */
function showPreset(shown) {
  presetShownDoc = shown;
  const valid =
    typeof shown === 'object' &&
    shown !== null &&
    Number.isInteger(shown.index) &&
    shown.index >= 0 &&
    shown.index < presetNames.length &&
    typeof shown.name === 'string' &&
    typeof shown.edited === 'boolean';
  presetIndex = valid ? shown.index : -1;
  const text = valid ? `${shown.name}${shown.edited ? ' *' : ''}` : 'No preset';
  if (presetName.textContent !== text) presetName.textContent = text;
  updateAttribute(presetName, 'aria-label', valid ? `Preset ${shown.name}${shown.edited ? ', edited' : ''}` : 'Preset: none');
  [...presetList.children].forEach((option, i) => updateAttribute(option, 'aria-selected', String(i === presetIndex)));
}

// ---------------------------------------------------------------------------------------------
// Preview engine (browser mode)

function previewRunning() {
  return preview !== null && preview.timer !== null;
}

function startPreview() {
  if (!preview) {
    const context = new AudioContext();
    const master = context.createGain();
    master.gain.value = masterVolume;
    const limiter = context.createDynamicsCompressor();
    limiter.threshold.value = -1;
    limiter.knee.value = 0;
    limiter.ratio.value = 20;
    limiter.attack.value = 0.001;
    limiter.release.value = 0.05;
    chain(master, limiter, context.destination);
    preview = { context, master, cursor: null, timer: null, heardAt: null };
  }
  const { context } = preview;
  context.resume();
  if (preview.timer !== null) clearInterval(preview.timer);
  preview.cursor = { step: 0, bar: 0, time: context.currentTime + 0.05 };
  preview.heardAt = new Array(16).fill(-Infinity);
  const tick = () => scheduleSteps(context, preview.master, song, preview.cursor, context.currentTime + 0.1, showStep);
  tick();
  preview.timer = setInterval(tick, 25);
  setPressed(startButton, true);
}

function stopPreview() {
  if (preview && preview.timer !== null) clearInterval(preview.timer);
  if (preview) preview.timer = null;
  setPressed(startButton, false);
  markNow(-1);
}

/**
 * Notes when each step of the current run is heard (context time), and moves the playing-step
 * mark then. A hidden page moves no mark: the sound plays on, and `catchUpMark` shows the
 * step again when the page is shown.
 */
function showStep(step, time) {
  preview.heardAt[step] = time;
  if (!document.hidden) markWhenHeard(step, time);
}

/** Marks the step at context time `time`, unless a stop or restart came first. */
function markWhenHeard(step, time) {
  const cursor = preview.cursor;
  const delay = Math.max(0, (time - preview.context.currentTime) * 1000);
  setTimeout(() => {
    if (preview.cursor === cursor && previewRunning()) markNow(step);
  }, delay);
}

/** Shown again while the preview plays: marks the step heard now and the ones scheduled next. */
function catchUpMark() {
  if (document.hidden || !previewRunning()) return;
  const now = preview.context.currentTime;
  let heard = -1;
  preview.heardAt.forEach((time, step) => {
    if (time > now) markWhenHeard(step, time);
    else if (time > (preview.heardAt[heard] ?? -Infinity)) heard = step;
  });
  markNow(heard);
}

// ---------------------------------------------------------------------------------------------
// Controls

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

/**
 * Sets an attribute unless it already holds that text. Polls show the same state over and over,
 * and an untouched page costs the web view no style work.
 */
function updateAttribute(node, name, text) {
  if (node.getAttribute(name) !== text) node.setAttribute(name, text);
}

function setPressed(button, pressed) {
  updateAttribute(button, 'aria-pressed', String(pressed));
}

function fraction(v, min, max) {
  return (v - min) / (max - min);
}

/**
 * A rotary knob: a focusable slider that turns by vertical drags (150 px for the whole range, a
 * tenth of that speed while Shift is held), by the wheel and by keys, and goes back to its
 * default on a double-click. `start` is that default: every knob starts at its parameter's
 * default. While it is dragged, wheeled or focused from the keyboard, a readout over its caption
 * shows its value text. Returns the wrapper holding the knob, its caption and the readout.
 */
function makeKnob(id, label, caption, classes, start, onChange, min = 0, max = 1, step = 0.05, format = null) {
  const wrap = element('div', 'knob-wrap');
  const knob = element('div', ['knob', ...classes].join(' '));
  knob.tabIndex = 0;
  knob.dataset.id = id;
  knob.setAttribute('role', 'slider');
  knob.setAttribute('aria-label', label);
  knob.setAttribute('aria-valuemin', String(min));
  knob.setAttribute('aria-valuemax', String(max));
  const readout = makeReadout();
  wrap.append(knob, element('div', 'knob-label', caption), readout.node);
  const valueText = format ?? ((v) => v.toFixed(3));

  let value = start;
  /**
   * The value the knob shows (null before the first). A poll that finds the knob where it is
   * touches nothing; a new value rewrites only the parts whose text changes.
   */
  let shown = null;
  const show = (v) => {
    if (v === shown) return;
    shown = v;
    updateAttribute(knob, 'aria-valuenow', String(Math.round(v * 1000) / 1000));
    const text = valueText(v);
    updateAttribute(knob, 'aria-valuetext', text);
    if (readout.node.textContent !== text) readout.node.textContent = text;
    knob.style.setProperty('--v', String(fraction(v, min, max)));
  };
  const set = (v, notify, sendIt = notify) => {
    if (step >= 1) v = Math.floor(v + 0.5);
    v = Math.min(max, Math.max(min, v));
    value = v;
    show(v);
    if (notify) onChange(v);
    if (sendIt && pluginMode) send(`set ${id} ${fraction(v, min, max)}`);
  };
  /** A change of its own: in plug-in mode a gesture of begin, set and end. */
  const change = (v) => {
    set(v, true, false);
    if (pluginMode) sendGesture(id, fraction(value, min, max));
  };

  const drag = addDrag(knob, id, () => value, (v) => set(v, true), max - min, readout);
  addWheel(knob, (notches) => change(value + notches * step), drag, readout);
  knob.addEventListener('dblclick', (event) => {
    event.preventDefault();
    change(start);
  });

  const keyTargets = {
    ArrowUp: () => value + step,
    ArrowRight: () => value + step,
    ArrowDown: () => value - step,
    ArrowLeft: () => value - step,
    Home: () => min,
    End: () => max,
  };
  knob.addEventListener('keydown', (event) => {
    const target = keyTargets[event.key];
    if (!target) return;
    event.preventDefault();
    readout.show('keyboard', true);
    change(target());
  });
  knob.addEventListener('focus', () => readout.show('keyboard', knob.matches(':focus-visible')));
  knob.addEventListener('blur', () => readout.show('keyboard', false));

  setters[id] = (n) => set(min + n * (max - min), true, false);
  set(start, false, false);
  return wrap;
}

/**
 * The readout of a knob, shown while any of its reasons holds: "drag", "wheel" (until a
 * short while after the last notch) or "keyboard" (focused from the keyboard).
 */
function makeReadout() {
  const node = element('div', 'readout');
  node.setAttribute('aria-hidden', 'true');
  node.hidden = true;
  const reasons = new Set();
  let lingering = null;
  const show = (reason, on) => {
    if (on) reasons.add(reason);
    else reasons.delete(reason);
    node.hidden = reasons.size === 0;
  };
  /** The wheel's reason, held until a short while after the last notch. */
  const linger = () => {
    show('wheel', true);
    clearTimeout(lingering);
    lingering = setTimeout(() => show('wheel', false), READOUT_LINGER_MS);
  };
  return { node, show, linger };
}

/**
 * Vertical drags: the value follows the pointer's height from where the drag (or the last change
 * of Shift) began, so a drag that comes back returns the value, and pressing or releasing Shift
 * carries on from the value shown, without a jump. In plug-in mode the drag is one gesture.
 * Returns a function telling whether a drag is under way.
 */
function addDrag(knob, id, current, setValue, range, readout) {
  let drag = null;
  const valueAt = (y) => drag.fromValue + ((drag.fromY - y) / DRAG_PIXELS) * range * (drag.fine ? FINE_DRAG : 1);
  knob.addEventListener('pointerdown', (event) => {
    knob.setPointerCapture(event.pointerId);
    drag = { fromY: event.clientY, fromValue: current(), lastY: event.clientY, fine: event.shiftKey };
    readout.show('keyboard', false);
    readout.show('drag', true);
    if (pluginMode) send(`begin ${id}`);
  });
  knob.addEventListener('pointermove', (event) => {
    if (!drag) return;
    if (event.shiftKey !== drag.fine) {
      drag.fromY = drag.lastY;
      drag.fromValue = current();
      drag.fine = event.shiftKey;
    }
    drag.lastY = event.clientY;
    setValue(valueAt(event.clientY));
  });
  const release = () => {
    if (!drag) return;
    drag = null;
    readout.show('drag', false);
    if (pluginMode) send(`end ${id}`);
  };
  knob.addEventListener('pointerup', release);
  knob.addEventListener('pointercancel', release);
  return () => drag !== null;
}

/**
 * The wheel over a knob never scrolls the page. Each notch turns the knob one step: up or away
 * adds, down takes away; a sideways wheel (or Shift with the wheel) turns it too, left adding.
 * A wheel that reports lines or pages, or 40 px or more, counts one notch
 * per event; smaller pixel deltas add up to a notch every 40 px. Ignored during a drag.
 */
function addWheel(knob, turn, dragging, readout) {
  let pixels = 0;
  knob.addEventListener(
    'wheel',
    (event) => {
      event.preventDefault();
      const delta = event.deltaY !== 0 ? event.deltaY : event.deltaX;
      if (delta === 0 || dragging()) return;
      if (event.deltaMode === WheelEvent.DOM_DELTA_PIXEL && Math.abs(delta) < WHEEL_NOTCH_PIXELS) {
        pixels = Math.sign(pixels) === Math.sign(delta) ? pixels + delta : delta;
        if (Math.abs(pixels) < WHEEL_NOTCH_PIXELS) return;
      }
      pixels = 0;
      readout.linger();
      turn(-Math.sign(delta));
    },
    { passive: false },
  );
}

function makeAltSwitch(code, name) {
  const id = `${code.toLowerCase()}_alt`;
  const button = element('button', 'switch');
  button.type = 'button';
  button.dataset.id = id;
  button.setAttribute('aria-label', name);
  const show = () => setPressed(button, Boolean(song.alt[code]));
  button.addEventListener('click', () => {
    song.alt[code] = !song.alt[code];
    show();
    if (pluginMode) sendGesture(id, song.alt[code] ? 1 : 0);
  });
  setters[id] = (n) => {
    song.alt[code] = n > 0.5;
    show();
  };
  show();
  return button;
}

function makeColumn(column) {
  const node = element('div', 'column');
  const title = column.title ?? (column.altName ? `${column.name} / ${column.altName}` : column.name);
  node.append(element('div', 'name', title));
  if (column.title === 'ACCENT') {
    node.append(makeKnob('ac_level', 'ACCENT level', 'LEVEL', ['grey'], song.accent, (v) => (song.accent = v)));
  } else if (column.title === 'MASTER VOLUME') {
    node.append(makeKnob('master', 'MASTER volume', 'VOLUME', ['grey'], masterVolume, setMasterVolume));
  } else {
    const kit = song.kit[column.code];
    for (const key of column.keys) {
      const id = `${column.code.toLowerCase()}_${key}`;
      const colour = key === 'level' ? 'orange' : 'cream';
      node.append(makeKnob(id, `${column.name} ${key}`, key.toUpperCase(), [colour], kit[key], (v) => (kit[key] = v)));
    }
    if (column.altName) node.append(makeAltSwitch(column.code, column.altName));
  }
  return node;
}

function setMasterVolume(v) {
  masterVolume = v;
  if (preview) preview.master.gain.setTargetAtTime(v, preview.context.currentTime, 0.01);
}

function makeVariationGroup() {
  const wrap = element('div', 'variation');
  const group = element('div', 'vars');
  group.setAttribute('role', 'group');
  group.setAttribute('aria-label', 'BASIC / VARIATION');
  const buttons = VARIATIONS.map((word) => {
    const button = element('button', 'var', word);
    button.type = 'button';
    button.setAttribute('aria-label', `Variation ${word}`);
    return button;
  });
  const show = () => buttons.forEach((b, i) => setPressed(b, VARIATIONS[i] === song.variation));
  buttons.forEach((button, i) => {
    button.addEventListener('click', () => {
      song.variation = VARIATIONS[i];
      show();
      refreshLamps();
      if (pluginMode) sendGesture('variation', i / 2);
    });
  });
  setters.variation = (n) => {
    song.variation = VARIATIONS[Math.min(2, Math.max(0, Math.round(n * 2)))];
    show();
    refreshLamps();
  };
  show();
  group.append(...buttons);
  wrap.append(group, element('div', 'var-label', 'BASIC / VARIATION'));
  return wrap;
}

function makeStartButton() {
  const button = element('button', 'start', 'START / STOP');
  button.type = 'button';
  button.setAttribute('aria-label', 'START / STOP');
  button.setAttribute('aria-pressed', 'false');
  button.addEventListener('click', () => {
    if (pluginMode) {
      const pressed = button.getAttribute('aria-pressed') !== 'true';
      setPressed(button, pressed);
      sendGesture('run', pressed ? 1 : 0);
    } else if (previewRunning()) {
      stopPreview();
    } else {
      startPreview();
    }
  });
  setters.run = (n) => setPressed(button, n > 0.5);
  return button;
}

function makeSteps() {
  const area = element('div', 'steps');
  stepButtons = [];
  rowCaptions = [];
  for (let n = 0; n < 16; n++) {
    const cell = element('div', 'cell');
    const button = element('button', 'step');
    button.type = 'button';
    // In the tab order like the knobs: WebKit leaves buttons out of it unless they ask.
    button.tabIndex = 0;
    button.setAttribute('aria-label', `Step ${n + 1}`);
    button.append(element('span', 'led'));
    button.addEventListener('click', () => toggleStep(n));
    const inst = element('span', 'inst', ROWS[n] ?? '');
    cell.append(element('span', 'num', String(n + 1)), button, inst);
    stepButtons.push(button);
    rowCaptions.push(inst);
    area.append(cell);
  }
  return area;
}

function toggleStep(n) {
  const index = editedPatternIndex(song);
  const row = song.patterns[index][selectedRow];
  row[n] = !row[n];
  refreshLamps();
  if (pluginMode) send(`step ${index} ${ROWS.indexOf(selectedRow)} ${n}`);
}

/** Lights each step lamp from the shown pattern's selected row. */
function refreshLamps() {
  const row = song.patterns[editedPatternIndex(song)][selectedRow];
  stepButtons.forEach((button, n) => setPressed(button, row[n]));
}

/** Marks the caption of the row that the step buttons show (aria-current). */
function markSelectedRow() {
  rowCaptions.forEach((caption, n) => {
    if (ROWS[n] === selectedRow) updateAttribute(caption, 'aria-current', 'true');
    else caption.removeAttribute('aria-current');
  });
}

/**
 * Marks the playing step (0 to 15); any other value leaves no step marked. A forced toggle that
 * finds the class as asked leaves the element untouched.
 */
function markNow(step) {
  stepButtons.forEach((button, n) => button.classList.toggle('now', n === step));
}

function buildPanel(panel) {
  const top = element('div', 'top');
  top.append(...COLUMNS.map(makeColumn));

  const brand = element('div', 'brand');
  brand.append(element('span', 'script', 'Pulse Station'), element('span', 'model', 'Tessera'), ...(pluginMode ? [makePresetSelector()] : []), element('span', 'cc', 'Computer Controlled'));

  const bottom = element('div', 'bottom');
  const controls = element('div', 'controls');
  startButton = makeStartButton();
  controls.append(
    makeKnob('tempo', 'TEMPO', 'TEMPO', ['grey', 'tempo'], TEMPO_START, (v) => (song.bpm = 30 * 10 ** v), 0, 1, 0.01, (v) => `${Math.round(30 * 10 ** v)} BPM`),
    makeVariationGroup(),
    startButton,
    makeKnob(
      'select',
      'INSTRUMENT SELECT',
      'INSTRUMENT SELECT',
      ['grey', 'select'],
      ROWS.indexOf(selectedRow),
      (v) => {
        selectedRow = ROWS[v];
        refreshLamps();
        markSelectedRow();
      },
      0,
      11,
      1,
      (v) => ROWS[v],
    ),
  );
  bottom.append(controls, makeSteps());
  panel.append(top, brand, bottom);
  refreshLamps();
  markSelectedRow();
}

// ---------------------------------------------------------------------------------------------
// Start-up

function start() {
  const panel = document.getElementById('panel');
  if (!pluginMode) loadDemoPattern(song.patterns[0]);
  buildPanel(panel);
  if (pluginMode) {
    applyZoom();
    window.addEventListener('resize', applyZoom);
    panel.append(makeGrip());
    document.addEventListener('visibilitychange', followVisibility);
    loadPresetNames();
    if (!document.hidden) pollState();
  } else {
    document.addEventListener('visibilitychange', catchUpMark);
  }
}

start();
