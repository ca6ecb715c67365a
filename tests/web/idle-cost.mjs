// Measures what the panel costs in plug-in mode while it polls: the state route answers at once,
// with the same document every time (the plug-in idle) or, with --playing, with the playing step
// moving on every 125 ms (120 BPM). Prints chromium's own counters of the page over that time
// (Performance.getMetrics: script, style and layout time and counts) and the DOM mutations seen.
// --web takes another copy of the panel's folder, to compare two versions of it.
//
//   cd tests/web && npm ci && node idle-cost.mjs [--seconds 10] [--playing] [--web ../../web]

import { parseArgs } from 'node:util';
import path from 'node:path';
import { openPanel, startBrowser, stateDoc, bitsOf } from './harness.mjs';

const { values: options } = parseArgs({
  options: {
    seconds: { type: 'string', default: '10' },
    playing: { type: 'boolean', default: false },
    web: { type: 'string' },
  },
});
const seconds = Number(options.seconds);
const root = options.web ? path.resolve(options.web) + path.sep : undefined;

const METRICS = ['TaskDuration', 'ScriptDuration', 'RecalcStyleDuration', 'LayoutDuration', 'RecalcStyleCount', 'LayoutCount'];
const pattern = bitsOf({ 'A BD': [1, 5, 9, 13], 'A SD': [5, 13], 'A CH': [1, 3, 5, 7, 9, 11, 13, 15] });
const startedAt = Date.now();
const documentNow = () => {
  const step = options.playing ? Math.floor((Date.now() - startedAt) / 125) % 16 : -1;
  return JSON.stringify(stateDoc({ p: { bd_decay: 0.65, tempo: 0.6 }, bits: pattern, step }));
};

async function metrics(cdp) {
  const { metrics: all } = await cdp.send('Performance.getMetrics');
  return Object.fromEntries(all.filter((m) => METRICS.includes(m.name)).map((m) => [m.name, m.value]));
}

const env = await startBrowser({ root });
try {
  let polls = 0;
  const page = await openPanel(env, {
    query: '?plugin',
    state: {
      attach: (p) =>
        p.route('**/state', (route) => {
          polls += 1;
          return route.fulfill({ status: 200, contentType: 'application/json', body: documentNow() });
        }),
    },
  });
  await page.waitForTimeout(500);
  await page.evaluate(() => {
    window.__mutations = 0;
    new MutationObserver((records) => (window.__mutations += records.length)).observe(document, {
      attributes: true,
      characterData: true,
      childList: true,
      subtree: true,
    });
  });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  const before = await metrics(cdp);
  const pollsBefore = polls;
  await page.waitForTimeout(seconds * 1000);
  const after = await metrics(cdp);
  const mutations = await page.evaluate(() => window.__mutations);
  const count = polls - pollsBefore;

  console.log(`${options.playing ? 'playing' : 'idle'}, ${seconds} s, ${count} polls, ${mutations} DOM mutations`);
  for (const name of METRICS) {
    const delta = after[name] - before[name];
    const [total, perPoll] = name.endsWith('Duration')
      ? [`${(delta * 1e3).toFixed(1)} ms`, `${((delta * 1e6) / count).toFixed(0)} µs`]
      : [String(delta), (delta / count).toFixed(2)];
    console.log(`  ${name.padEnd(20)} ${total.padStart(10)}   per poll ${perPoll}`);
  }
  if (page.errors.length) throw new Error(page.errors.join('\n'));
} finally {
  await env.close();
}
