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
const name = path.basename(modulePath, '.js');

// The module's messages name the paths as the user typed them, without the mount point.
const typed = options.map((arg) => [onHost(arg), arg]).filter(([ mounted, arg ]) => mounted !== arg);
const asTyped = (line) => typed.reduce((text, [ mounted, arg ]) => text.split(mounted).join(arg), line);

// The module's standard output goes to the host's descriptor 1 byte for byte (PNG and hash files
// through -, the program's text), and a write that fails fails the module's write (EIO), as a
// full disk or a closed pipe does natively. Node puts /dev/null, read-write, where it found
// descriptor 1 closed: that counts as closed.
const stdoutClosed = (() => {
    try {
        return fs.readlinkSync('/proc/self/fd/1') === '/dev/null' &&
               (parseInt(fs.readFileSync('/proc/self/fdinfo/1', 'utf8').match(/flags:\s*(\d+)/)[1], 8) & 3) === 2;
    } catch {
        return false;
    }
})();
const pending = Buffer.alloc(1 << 16);
let pendingBytes = 0;
let stdoutError = null;
const flushStdout = () => {
    let at = 0;
    while (at < pendingBytes && !stdoutError) {
        try {
            if (stdoutClosed)
                throw Object.assign(new Error('Bad file descriptor'), {code : 'EBADF'});
            at += fs.writeSync(1, pending, at, pendingBytes - at);
        } catch (error) {
            if (error.code !== 'EAGAIN')
                stdoutError = error;
        }
    }
    pendingBytes = 0;
    if (stdoutError)
        throw stdoutError;
};
const writeStdout = (byte) => {
    if (stdoutError)
        throw stdoutError;
    pending[pendingBytes++] = byte;
    if (byte === 10 || pendingBytes === pending.length)
        flushStdout();
};
process.on('exit', (status) => {
    try {
        flushStdout();
    } catch {
        // Said below.
    }
    // A failure the module saw it has said itself; this one came after its last write.
    if (stdoutError && status === 0) {
        process.stderr.write(`${name}: cannot write to standard output: ${stdoutError.code || stdoutError.message}\n`);
        process.exitCode = 1;
    }
});

require(modulePath)({
    arguments : [ '--headless', ...options.map(onHost) ],
    stdout : writeStdout,
    printErr : (line) => process.stderr.write(asTyped(line) + '\n'),
    // The generated loader would fetch the module by path, which Node's fetch cannot; it is handed
    // over read.
    wasmBinary,
    // Compiled and instantiated here and now, on this thread: the loader's own way goes through
    // promises, and the program would start only after the event loop's next turns (on a busy
    // host, after the compiler's threads have had theirs too).
    instantiateWasm : (imports, receive) => {
        let instance;
        try {
            instance = new WebAssembly.Instance(new WebAssembly.Module(wasmBinary), imports);
        } catch (error) {
            process.stderr.write(`run_node.js: cannot load the module: ${error.message}\n`);
            process.exit(1);
        }
        receive(instance);
        return instance.exports;
    },
    preRun : [ (module) => {
        module.FS.mkdir(HostRoot);
        module.FS.mount(module.FS.filesystems.NODEFS, {root : '/'}, HostRoot);
        module.FS.chdir(HostRoot + process.cwd());
    } ],
});
