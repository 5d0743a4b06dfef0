// Runs of one program's module on the page. The module's script is loaded and its WebAssembly
// compiled once; each run is a new instance of it, so a seek (a replay from the start on virtual
// time up to the moment, deterministic as every run) or a restart costs an instantiation, not a
// download or a compile. The run that is left is asked to stop, and nothing it says later counts.

// Why a program cannot start, in words for the page (the module's raw message stays in the
// console text for whoever wants it).
export class StartError extends Error {}

function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new StartError(`the program's script ${src} could not be loaded`));
    document.head.appendChild(script);
  });
}

async function compile(url) {
  let response;
  try {
    response = await fetch(url);
  } catch (error) {
    throw new StartError(`the program's module ${url} could not be loaded (${error.message})`);
  }
  if (!response.ok)
    throw new StartError(`the program's module ${url} could not be loaded (the server said ${response.status})`);
  try {
    if (typeof WebAssembly.compileStreaming === 'function' &&
        (response.headers.get('Content-Type') || '').startsWith('application/wasm'))
      return await WebAssembly.compileStreaming(response);
    return await WebAssembly.compile(await response.arrayBuffer());
  } catch (error) {
    throw new StartError(`the program's module ${url} is not one this browser can run (${error.message})`);
  }
}

export class Player {
  // name: the program; hooks: {showFrame, setState, offerFile, print, printErr, initialized,
  // exited, failed}, each called for the current run only.
  constructor(name, hooks) {
    this.name = name;
    this.hooks = hooks;
    this.ready = null;
    this.run = null;  // {module, serial}
    this.serial = 0;
  }

  // Loads the script and compiles the module, once.
  load() {
    if (!this.ready) {
      this.ready = Promise.all([loadScript(`${this.name}.js`), compile(`${this.name}.wasm`)]).then(([, wasm]) => {
        if (typeof createOrbilo !== 'function')
          throw new StartError(`${this.name}.js is not a program's module`);
        return wasm;
      });
    }
    return this.ready;
  }

  // Starts a new run with the module's arguments and the page's settings of it (orbiloPage:
  // virtualTime, pauseAt, typedKeys); the run before it is left.
  async start(args, settings) {
    const wasm = await this.load();
    this.leave();
    const serial = ++this.serial;
    const current = () => this.run && this.run.serial === serial;
    const hooks = this.hooks;
    const module = {
      arguments: args,
      print: (line) => current() && hooks.print(line),
      printErr: (line) => current() && hooks.printErr(line),
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm),
                                                     (error) => current() && hooks.failed(error));
        return {};
      },
      orbiloPage: {
        ...settings,
        showFrame: (...frame) => current() && hooks.showFrame(module, ...frame),
        showTime: (seconds) => current() && hooks.showTime(seconds),
        setState: (state, seconds) => current() && hooks.setState(state, seconds),
        offerFile: (bytes, name) => current() && hooks.offerFile(bytes, name),
      },
      onRuntimeInitialized: () => {
        if (current()) {
          if (settings.startPaused)
            module._orbilo_page_pause(1);
          hooks.initialized(module);
        }
      },
      onExit: (code) => current() && hooks.exited(code),
      onAbort: (what) => current() && hooks.failed(what),
    };
    this.run = {module, serial};
    createOrbilo(module).catch((error) => current() && hooks.failed(error));
    return module;
  }

  // The module of the current run, once its runtime is up.
  get module() {
    return this.run && this.run.module.calledRun ? this.run.module : null;
  }

  leave() {
    if (this.run && this.run.module.calledRun && typeof this.run.module._orbilo_page_leave === 'function') {
      try {
        this.run.module._orbilo_page_leave();
      } catch {
        // A run that has already exited has nothing to leave.
      }
    }
    this.run = null;
  }
}
