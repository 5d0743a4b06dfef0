#!/usr/bin/env node
// Runs a program of the WebAssembly build headless under Node, on virtual time, with the native
// command's options:
//
//   node host/web/run_node.js build-web/site/orbilo.js --frame-hashes hashes.txt --keys esc@1s
//
// It is the very module the page loads. The host's files are reached through the module's file
// system (the host's root mounted at /host, and the current directory kept), so paths mean what
// they mean on the command line. The exit status is the program's.
'use strict';

const fs = require('fs');
const path = require('path');

const [script, ...options] = process.argv.slice(2);
if (!script || !script.endsWith('.js')) {
  process.stderr.write('usage: run_node.js MODULE.js [OPTION]...\n');
  process.exit(2);
}
const modulePath = path.resolve(script);
let wasmBinary;
try {
  wasmBinary = fs.readFileSync(modulePath.replace(/\.js$/, '.wasm'));
} catch (error) {
  process.stderr.write(`run_node.js: cannot read the module: ${error.message}\n`);
  process.exit(1);
}

const HostRoot = '/host';
// An absolute path on the command line, alone or after "=" (--snapshot 7s=/tmp/x.png), is the
// host's.
const onHost = (arg) => arg.replace(/^\//, `${HostRoot}/`).replace(/=\//, `=${HostRoot}/`);

require(modulePath)({
  arguments: ['--headless', ...options.map(onHost)],
  // The generated loader would fetch the module by path, which Node's fetch cannot; it is handed
  // over read.
  wasmBinary,
  preRun: [(module) => {
    module.FS.mkdir(HostRoot);
    module.FS.mount(module.FS.filesystems.NODEFS, {root: '/'}, HostRoot);
    module.FS.chdir(HostRoot + process.cwd());
  }],
});
