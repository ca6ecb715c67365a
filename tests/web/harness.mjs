// Shared fixtures of the panel's browser tests: the system's chromium driven headless through
// playwright-core, the panel served from a local server on 127.0.0.1, a recorded native bridge
// (`ipc`) and a state route whose answers the test hands out one poll at a time.

import { chromium } from 'playwright-core';
import { createPanelServer } from '../../tools/serve-panel.mjs';

export const ROWS = ['AC', 'BD', 'SD', 'LT', 'MT', 'HT', 'RS', 'CP', 'CB', 'CY', 'OH', 'CH'];

/** The host parameters in the state document's order, with their normalised defaults. */
export const PARAMETER_DEFAULTS = {
  ac_level: 0.5,
  bd_level: 0.8,
  bd_tone: 0.5,
  bd_decay: 0.5,
  sd_level: 0.8,
  sd_tone: 0.5,
  sd_snappy: 0.5,
  lt_level: 0.8,
  lt_tuning: 0.5,
  lt_alt: 0,
  mt_level: 0.8,
  mt_tuning: 0.5,
  mt_alt: 0,
  ht_level: 0.8,
  ht_tuning: 0.5,
  ht_alt: 0,
  rs_level: 0.8,
  rs_alt: 0,
  cp_level: 0.8,
  cp_alt: 0,
  cb_level: 0.8,
  cy_level: 0.8,
  cy_tone: 0.5,
  cy_decay: 0.5,
  oh_level: 0.8,
  oh_decay: 0.5,
  ch_level: 0.8,
  master: 0.8,
  tempo: 0.60206,
  variation: 0,
  run: 0,
  select: 1 / 11,
};

const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

/**
 * Starts the local server (serving `root`, the repository's web/ folder unless given) and one
 * browser, shared by the tests of one file. Returns { browser, base (the server's address), close() }.
 */
export async function startBrowser({ root } = {}) {
  const server = createPanelServer(root);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });
  return {
    browser,
    base: `http://127.0.0.1:${server.address().port}/`,
    async close() {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

/**
 * Opens the panel in a fresh page. Page errors are collected in `page.errors`; with `ipc` the
 * page gets a recorded native bridge whose posted texts `sentTexts(page)` returns; `init` is a
 * script (or a list of them) run in the page before the panel's own; `presets` (a list of names)
 * is what the plug-in's preset list answers (without it the stand-in server answers the HTML
 * document there, as for any path it does not know).
 */
export async function openPanel(env, { query = '', viewport = { width: 1280, height: 720 }, ipc = false, state = null, init = null, presets = null } = {}) {
  const page = await env.browser.newPage({ viewport });
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  for (const script of [init ?? []].flat()) await page.addInitScript(script);
  if (ipc) {
    await page.addInitScript(() => {
      const sent = [];
      Object.defineProperty(window, '__sent', { value: sent });
      Object.defineProperty(window, 'ipc', {
        value: Object.freeze({ postMessage: (text) => sent.push(String(text)) }),
        writable: false,
        configurable: false,
      });
    });
  }
  if (state) await state.attach(page);
  if (presets) {
    await page.route('**/presets', (route) => route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(presets) }));
  }
  await page.goto(env.base + query);
  await page.waitForSelector('.step');
  return page;
}

/** Takes the texts posted to the recorded bridge since the last call. */
export async function sentTexts(page) {
  return page.evaluate(() => window.__sent.splice(0));
}

/**
 * The state route: each poll request is held until the test answers it, so the test knows the
 * poll cycle's number (the count of requests so far) and what each cycle saw.
 */
export class StateRoute {
  constructor() {
    this.held = [];
    this.waiters = [];
    this.requests = 0;
    this.times = [];
  }

  async attach(page) {
    await page.route('**/state', (route) => {
      this.requests += 1;
      this.times.push(performance.now());
      this.held.push(route);
      for (const wake of this.waiters.splice(0)) wake();
    });
  }

  /** Waits until a poll request is held (the panel's cycle number is then `requests`). */
  async waitForPoll(timeoutMs = 5000) {
    const deadline = Date.now() + timeoutMs;
    while (this.held.length === 0) {
      if (Date.now() > deadline) throw new Error('no poll request arrived');
      await new Promise((resolve) => {
        this.waiters.push(resolve);
        setTimeout(resolve, 50);
      });
    }
  }

  /**
   * Answers the oldest held poll with `body` (an object is sent as JSON) and waits until the
   * next poll arrives, which means the answered cycle has finished.
   */
  async answer(body) {
    await this.settle((route) => fulfilState(route, body));
  }

  /** Answers the oldest held poll with `body` and returns at once, waiting for no next poll. */
  async reply(body) {
    await this.waitForPoll();
    await fulfilState(this.held.shift(), body);
  }

  /** Fails the oldest held poll as a network error would, and waits for the next poll. */
  async fail() {
    await this.settle((route) => route.abort('failed'));
  }

  async settle(reply) {
    await this.waitForPoll();
    const route = this.held.shift();
    const seen = this.requests;
    await reply(route);
    const deadline = Date.now() + 5000;
    while (this.requests === seen) {
      if (Date.now() > deadline) throw new Error('the poll cycle did not finish');
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
  }
}

function fulfilState(route, body) {
  return route.fulfill({
    status: 200,
    contentType: 'application/json',
    body: typeof body === 'string' ? body : JSON.stringify(body),
  });
}

/**
 * An init script that lets a test hide and show the page as a web view does when its window is
 * unmapped and mapped: `document.hidden` and `visibilityState` follow `setHidden(page, hidden)`,
 * which then fires "visibilitychange".
 */
export function hideablePage() {
  let hidden = false;
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
  Object.defineProperty(window, '__setHidden', {
    value: (value) => {
      hidden = value;
      document.dispatchEvent(new Event('visibilitychange'));
    },
  });
}

export async function setHidden(page, hidden) {
  await page.evaluate((value) => window.__setHidden(value), hidden);
}

/** A state document: the defaults with `p` laid over them, `bits` (2 × 12 masks) and `step`. */
export function stateDoc({ p = {}, bits = null, step = -1 } = {}) {
  return {
    p: { ...PARAMETER_DEFAULTS, ...p },
    step,
    bits: bits ?? [new Array(12).fill(0), new Array(12).fill(0)],
  };
}

/** Bits with the given rows set: { 'A BD': [1, 5], 'B SD': [3] } (1-based steps). */
export function bitsOf(rows) {
  const bits = [new Array(12).fill(0), new Array(12).fill(0)];
  for (const [key, steps] of Object.entries(rows)) {
    const [pattern, row] = key.split(' ');
    for (const step of steps) bits[pattern === 'B' ? 1 : 0][ROWS.indexOf(row)] |= 1 << (step - 1);
  }
  return bits;
}

/** The 1-based numbers of the lit step lamps. */
export async function litSteps(page) {
  return page.$$eval('.step', (buttons) =>
    buttons.flatMap((button, i) => (button.getAttribute('aria-pressed') === 'true' ? [i + 1] : [])),
  );
}

/** The 1-based number of the step marked as playing, or 0. */
export async function nowStep(page) {
  return page.$$eval('.step', (buttons) => buttons.findIndex((button) => button.classList.contains('now')) + 1);
}

export function knob(page, name) {
  return page.getByRole('slider', { name, exact: true });
}

/** The centre of an element, rounded to whole pixels so that drag distances are exact. */
export async function centreOf(locator) {
  const box = await locator.boundingBox();
  return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
}

/** Drags with the mouse from an element's centre by dy pixels (negative is up), in `moves` moves. */
export async function dragBy(page, locator, dy, { moves = 1, release = true } = {}) {
  const { x, y } = await centreOf(locator);
  await page.mouse.move(x, y);
  await page.mouse.down();
  for (let i = 1; i <= moves; i++) await page.mouse.move(x, y + Math.round((dy * i) / moves));
  if (release) await page.mouse.up();
}
