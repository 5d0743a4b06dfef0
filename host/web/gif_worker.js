// Renders a program's run as a GIF in a worker of its own, so that the page goes on playing: the
// program's GIF module (NAME_gif.js, the native build's GIF writer) runs headless on virtual time
// with the page's options and --record, the inputs typed on the page typed again at their moments
// (the page's own list, read by the module as the page's module reads it for a seek), and the
// file comes back whole. The page ends the worker to cancel it.
//
// In:  {name, args, typedKeys}  the module's name, its arguments (without --record), and the
//                               page's list of what was typed
// Out: {progress}    the share done, 0 to 100, as the recorder's progress bar draws it
//      {gif}         the file's bytes, once the run has ended well
//      {failed}      why there is no file
'use strict';

const GifPath = '/recording.gif';
let started = false;

onmessage = ({data: {name, args, typedKeys}}) => {
  if (started)
    return;
  started = true;
  const fail = (why) => postMessage({failed: why && why.message ? why.message : String(why)});
  try {
    importScripts(`${name}.js`);
  } catch (error) {
    fail(`the program's GIF module ${name}.js could not be loaded (${error.message})`);
    return;
  }
  const messages = [];
  const module = {
    arguments: [...args, '--record', GifPath],
    orbiloPage: {typedKeys},
    print: () => {},
    printErr: (line) => messages.push(line),
    instantiateWasm: (imports, receive) => {
      fetch(`${name}.wasm`)
        .then((response) => {
          if (!response.ok)
            throw new Error(`the program's GIF module ${name}.wasm could not be loaded (the server said ${response.status})`);
          return response.arrayBuffer();
        })
        .then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then(({instance, module: compiled}) => receive(instance, compiled), fail);
      return {};
    },
    // The recorder redraws its bar in place ("\r..."); the module's terminal would hand it over
    // only at the line's end, so each redraw is read as it is written.
    onRuntimeInitialized: () => {
      const tty = module.FS.getStream(2).tty;
      const ops = tty.ops;
      let drawn = '';
      tty.ops = {...ops, put_char: (device, value) => {
        if (value === 13 || value === 10) {
          const share = /\]\s+(\d+)%/.exec(drawn);
          if (share)
            postMessage({progress: Number(share[1])});
          drawn = '';
        } else if (drawn.length < 256) {
          drawn += String.fromCharCode(value);
        }
        ops.put_char(device, value);
      }};
    },
    onExit: (code) => {
      if (code !== 0) {
        fail(messages.filter((line) => !/^Try '/.test(line)).pop() || `the run ended with status ${code}`);
        return;
      }
      const bytes = module.FS.readFile(GifPath);
      postMessage({gif: bytes}, [bytes.buffer]);
    },
    onAbort: fail,
  };
  createOrbilo(module).catch(fail);
};
