#!/usr/bin/env node
// Serves a built site (build-web/site) on the loopback interface, as any static file server
// would:
//
//   node host/web/serve.js build-web/site [PORT]
//
// It prints the address once it listens (port 0 or none: any free port). Only files inside the
// site are served; everything else is 404.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const Types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
               '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.png': 'image/png'};

// Starts serving root; resolves to the server once it listens.
function serve(root, port = 0) {
  const base = fs.realpathSync(root);
  const server = http.createServer((request, response) => {
    let file;
    try {
      const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
      file = fs.realpathSync(path.join(base, name.endsWith('/') ? `${name}index.html` : name));
    } catch {
      file = null;
    }
    if (!file || !file.startsWith(base + path.sep) || !fs.statSync(file).isFile() ||
        (request.method !== 'GET' && request.method !== 'HEAD')) {
      response.writeHead(404, {'Content-Type': 'text/plain'});
      response.end('not found\n');
      return;
    }
    response.writeHead(200, {'Content-Type': Types[path.extname(file)] || 'application/octet-stream',
                             'Cache-Control': 'no-cache'});
    if (request.method === 'HEAD')
      response.end();
    else
      fs.createReadStream(file).pipe(response);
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
