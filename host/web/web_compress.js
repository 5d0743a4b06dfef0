#!/usr/bin/env node
// Writes a gzip copy (FILE.gz) and a brotli copy (FILE.br) beside each file named, at the
// strongest settings of Node's zlib: a site is compressed once, when built, and any static host
// (or serve.js) hands the copy to a browser that takes it.
//   node web_compress.js FILE...
'use strict';

const fs = require('fs');
const zlib = require('zlib');

// Writes through a temporary name, so that a stopped build leaves no partial copy.
function writeBeside(file, suffix, bytes) {
  const temporary = `${file}${suffix}.partial`;
  fs.writeFileSync(temporary, bytes);
  fs.renameSync(temporary, file + suffix);
}

const files = process.argv.slice(2);
if (files.length === 0) {
  process.stderr.write('usage: web_compress.js FILE...\n');
  process.exit(2);
}
for (const file of files) {
  let bytes;
  try {
    bytes = fs.readFileSync(file);
  } catch (error) {
    process.stderr.write(`web_compress.js: cannot read ${file}: ${error.message}\n`);
    process.exit(1);
  }
  writeBeside(file, '.gz', zlib.gzipSync(bytes, {level: 9}));
  writeBeside(file, '.br', zlib.brotliCompressSync(bytes, {
    params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
             [zlib.constants.BROTLI_PARAM_MODE]: file.endsWith('.wasm') ? zlib.constants.BROTLI_MODE_GENERIC
                                                                         : zlib.constants.BROTLI_MODE_TEXT}}));
}
