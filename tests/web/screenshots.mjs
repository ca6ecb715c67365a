// Takes the README's screenshots of the panel into docs/, in the system's chromium at 1280 × 720:
//   panel.png          the panel as it opens in a browser;
//   panel-readout.png  the BASS DRUM decay knob halfway through a drag, showing its value;
//   panel-select.png   INSTRUMENT SELECT wheeled to SD: its value and the marked SD caption.
//
//   cd tests/web && npm ci && node screenshots.mjs

import { fileURLToPath } from 'node:url';
import { centreOf, knob, openPanel, startBrowser } from './harness.mjs';

const docs = (name) => fileURLToPath(new URL(`../../docs/${name}`, import.meta.url));

const env = await startBrowser();
try {
  const page = await openPanel(env);
  await page.screenshot({ path: docs('panel.png') });

  const decay = await centreOf(knob(page, 'BASS DRUM decay'));
  await page.mouse.move(decay.x, decay.y);
  await page.mouse.down();
  await page.mouse.move(decay.x, decay.y - 40);
  await page.screenshot({ path: docs('panel-readout.png') });
  await page.mouse.up();

  const select = await centreOf(knob(page, 'INSTRUMENT SELECT'));
  await page.mouse.move(select.x, select.y);
  await page.mouse.wheel(0, -100);
  await page.waitForFunction(() => document.querySelector('.knob.select').getAttribute('aria-valuetext') === 'SD');
  await page.screenshot({ path: docs('panel-select.png') });
  if (page.errors.length) throw new Error(page.errors.join('\n'));
} finally {
  await env.close();
}
