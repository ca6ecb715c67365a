// The static server that opens the panel in an ordinary browser answers the plug-in's routes:
// the script and the style sheet at their fixed paths, the HTML document for every other path.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, test } from 'node:test';
import { createPanelServer, routeFor } from '../../tools/serve-panel.mjs';

let server;
let base;

before(async () => {
  server = createPanelServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;
});
after(() => new Promise((resolve) => server.close(resolve)));

const web = (file) => readFile(new URL(`../../web/${file}`, import.meta.url), 'utf8');

test('each path answers its file with status 200 and its content type', async () => {
  // [request path, file under web/, Content-Type]
  const cases = [
    ['/assets/index.js', 'assets/index.js', 'text/javascript'],
    ['/assets/index.js?v=2', 'assets/index.js', 'text/javascript'],
    ['/assets/index.css', 'assets/index.css', 'text/css'],
    ['/', 'index.html', 'text/html'],
    ['/?plugin', 'index.html', 'text/html'],
    ['/index.html', 'index.html', 'text/html'],
    ['/ASSETS/INDEX.JS', 'index.html', 'text/html'],
    ['/assets/index.js/', 'index.html', 'text/html'],
    ['/assets/%69ndex.js', 'index.html', 'text/html'],
    ['/state', 'index.html', 'text/html'],
  ];
  for (const [path, file, type] of cases) {
    const response = await fetch(base + path);
    assert.equal(response.status, 200, path);
    assert.equal(response.headers.get('content-type'), type, path);
    assert.equal(await response.text(), await web(file), path);
  }
});

test('only the path counts, byte for byte', () => {
  assert.deepEqual(routeFor('/assets/index.css?x=/assets/index.js'), ['assets/index.css', 'text/css']);
  assert.deepEqual(routeFor(''), ['index.html', 'text/html']);
  assert.deepEqual(routeFor('/assets/index.jsx'), ['index.html', 'text/html']);
});
