#!/usr/bin/env node
// Serves the web control panel for an ordinary browser, with the plug-in's routes: the script and
// the style sheet at their fixed paths, and the HTML document for every other path. The page then
// runs in browser mode and plays itself.
//
//   node tools/serve-panel.mjs [port]      (default 8080, listening on 127.0.0.1 only)

import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const WEB_ROOT = fileURLToPath(new URL('../web/', import.meta.url));

/** Path → [file under web/, Content-Type]; any other path answers the HTML document. */
const ROUTES = {
  '/assets/index.js': ['assets/index.js', 'text/javascript'],
  '/assets/index.css': ['assets/index.css', 'text/css'],
};
const DOCUMENT = ['index.html', 'text/html'];

/** Picks the route for a request target; only the path counts, byte for byte, without the query. */
export function routeFor(target) {
  const query = target.indexOf('?');
  const pathname = query < 0 ? target : target.slice(0, query);
  return Object.hasOwn(ROUTES, pathname) ? ROUTES[pathname] : DOCUMENT;
}

/** An HTTP server answering every request with status 200 and one Content-Type header. */
export function createPanelServer(root = WEB_ROOT) {
  return createServer(async (request, response) => {
    const [file, type] = routeFor(request.url ?? '/');
    try {
      const body = await readFile(path.join(root, file));
      response.writeHead(200, { 'Content-Type': type });
      response.end(body);
    } catch {
      response.writeHead(500, { 'Content-Type': 'text/plain' });
      response.end(`cannot read ${file}\n`);
    }
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const port = Number(process.argv[2] ?? process.env.PORT ?? 8080);
  createPanelServer().listen(port, '127.0.0.1', () => {
    console.log(`Zumbak panel: http://127.0.0.1:${port}/`);
  });
}
