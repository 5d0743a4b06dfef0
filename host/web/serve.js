#!/usr/bin/env node
// Serves a built site (build-web/site) on the loopback interface, as a static file server
// would:
//
//   node host/web/serve.js build-web/site [PORT]
//
// It prints the address once it listens (port 0 or none: any free port). Files are sent by the
// send package (the one Express serves static files with: conditional requests, ranges, ETags);
// only files inside the site are served, everything else is 404. Where the browser takes brotli
// or gzip, the copy the build wrote beside the file (FILE.br, FILE.gz) goes instead, with its
// Content-Encoding; a range request gets ranges of the file itself.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

let send;
try {
  send = require('send');
} catch {
  process.stderr.write('serve.js: the send package is missing: run scripts/web.sh, which installs it with npm ci\n');
  process.exit(1);
}

const Types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
               '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.png': 'image/png',
               '.gif': 'image/gif', '.json': 'application/json'};
const Encodings = [{name: 'br', suffix: '.br'}, {name: 'gzip', suffix: '.gz'}];

// The names of the encodings the request accepts (a q of 0 refuses one).
function accepted(header) {
  const names = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...parameters] = part.trim().toLowerCase().split(';');
    const q = parameters.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0))
      names.add(name);
  }
  return names;
}

function notFound(response) {
  response.writeHead(404, {'Content-Type': 'text/plain; charset=utf-8'});
  response.end('not found\n');
}

// Starts serving root; resolves to the server once it listens.
function serve(root, port = 0) {
  const base = fs.realpathSync(root);
  const server = http.createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD')
      return notFound(response);
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      return notFound(response);
    }
    if (name.endsWith('/'))
      name += 'index.html';
    const file = path.join(base, name);
    if (!file.startsWith(base + path.sep) || Encodings.some((e) => file.endsWith(e.suffix)))
      return notFound(response);
    let chosen = name;
    response.setHeader('Content-Type', Types[path.extname(file)] || 'application/octet-stream');
    response.setHeader('Cache-Control', 'no-cache');
    response.setHeader('Vary', 'Accept-Encoding');
    if (!request.headers.range) {
      const takes = accepted(request.headers['accept-encoding']);
      const encoding = Encodings.find((e) => takes.has(e.name) && fs.existsSync(file + e.suffix) &&
                                               fs.existsSync(file));
      if (encoding) {
        chosen = name + encoding.suffix;
        response.setHeader('Content-Encoding', encoding.name);
      }
    }
    send(request, encodeURI(chosen), {root: base, index: false, dotfiles: 'deny'})
      .on('error', (error) => {
        response.removeHeader('Content-Encoding');
        if (error.status === 404 || error.status === 403)
          return notFound(response);
        response.writeHead(error.status || 500, {'Content-Type': 'text/plain; charset=utf-8'});
        response.end(`${error.message}\n`);
      })
      .pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = {serve};

if (require.main === module) {
  const [root, port] = process.argv.slice(2);
  if (!root || !fs.existsSync(path.join(root, 'index.html'))) {
    process.stderr.write('usage: serve.js SITE_DIR [PORT] (SITE_DIR holds index.html; scripts/web.sh builds one)\n');
    process.exit(2);
  }
  serve(root, Number(port || 0)).then((server) => {
    process.stdout.write(`Serving ${root} at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)\n`);
  }, (error) => {
    process.stderr.write(`serve.js: cannot listen on port ${port}: ${error.message}\n`);
    process.exit(1);
  });
}
