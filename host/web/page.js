// The page: loads one program's module (?program=NAME, the demo by default), shows its frames on
// the canvas, takes the keyboard once the screen is clicked, and has pause, fullscreen and
// screenshot buttons. The query string also takes the emulated machine's options keys,
// start-time and run-for, and the test mode: virtual (virtual time, as fast as the host allows)
// and pause-at=TIME (pause at that emulated moment, showing it).
'use strict';

(() => {
  const Programs = ['orbilo', 'sprites_layers', 'double_buffer_frames', 'modez_pages'];

  const stage = document.getElementById('stage');
  const screen = document.getElementById('screen');
  const status = document.getElementById('status');
  const consoleText = document.getElementById('console');
  const pauseButton = document.getElementById('pause');
  const source = document.createElement('canvas');  // the picture at its own size
  let module = null;  // the module's object, once its script is loaded
  let shown = null;  // the latest frame: {pointer, width, height}
  let state = 'loading';

  const say = (text) => { status.textContent = text; };
  const query = new URLSearchParams(location.search);
  const program = query.get('program') || 'orbilo';

  const nav = document.getElementById('programs');
  for (const name of Programs) {
    const link = document.createElement('a');
    link.href = `?program=${name}`;
    link.textContent = name;
    nav.appendChild(link);
  }

  // The page's query as the emulated machine's options.
  function programArguments() {
    const args = [];
    for (const [name, option] of [['keys', '--keys'], ['start-time', '--start-time'], ['run-for', '--run-for']]) {
      if (query.has(name))
        args.push(option, query.get(name));
    }
    // In real time the machine starts at the host's time of day, as in the native window.
    if (!query.has('virtual') && !query.has('start-time')) {
      const now = new Date();
      const two = (n) => String(n).padStart(2, '0');
      args.push('--start-time', `${two(now.getHours())}:${two(now.getMinutes())}:${two(now.getSeconds())}`);
    }
    return args;
  }

  // Every VGA mode filled the same 4:3 monitor. The picture is scaled up by whole numbers with
  // sharp pixels to at least the size it is shown at, then shown at the largest 4:3 box that fits.
  function layout() {
    if (!shown)
      return;
    const ratio = window.devicePixelRatio || 1;
    const room = stage.getBoundingClientRect();
    const width = Math.max(1, Math.min(room.width, room.height * 4 / 3));
    const height = width * 3 / 4;
    const factorX = Math.max(1, Math.ceil(width * ratio / shown.width));
    const factorY = Math.max(1, Math.ceil(height * ratio / shown.height));
    if (screen.width !== shown.width * factorX || screen.height !== shown.height * factorY) {
      screen.width = shown.width * factorX;
      screen.height = shown.height * factorY;
    }
    screen.style.width = `${Math.floor(width)}px`;
    screen.style.height = `${Math.floor(height)}px`;
  }

  let drawn = null;
  function draw() {
    requestAnimationFrame(draw);
    if (!shown || shown === drawn)
      return;
    drawn = shown;
    if (source.width !== shown.width || source.height !== shown.height) {
      source.width = shown.width;
      source.height = shown.height;
    }
    const bytes = new Uint8ClampedArray(module.HEAPU8.buffer, shown.pointer, shown.width * shown.height * 4);
    source.getContext('2d').putImageData(new ImageData(bytes, shown.width, shown.height), 0, 0);
    layout();
    const context = screen.getContext('2d');
    context.imageSmoothingEnabled = false;
    context.drawImage(source, 0, 0, screen.width, screen.height);
  }

  function setState(next, seconds) {
    state = next;
    document.body.dataset.state = next;
    document.body.dataset.emulatedTime = seconds.toFixed(6);
    pauseButton.textContent = next === 'paused' ? 'Resume' : 'Pause';
    pauseButton.disabled = next === 'ended' || next === 'failed';
    const at = `${seconds.toFixed(3)} s`;
    say({running: `${program}: playing`, paused: `${program}: paused at ${at}`,
         hidden: `${program}: paused while the page is hidden`, ended: `${program}: ended at ${at}`,
         failed: `${program}: ended at ${at} with an error (below)`}[next] || next);
  }

  function offerFile(bytes, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'image/png'}));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    say(`${program}: screenshot ${name}`);
  }

  function write(line) {
    consoleText.textContent += `${line}\n`;
    consoleText.scrollTop = consoleText.scrollHeight;
  }

  // DOM key codes to USB HID usage IDs: where each key sits on the keyboard, whatever the layout.
  const Usages = {Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46,
                  BracketLeft: 47, BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52, Backquote: 53,
                  Comma: 54, Period: 55, Slash: 56, Insert: 73, Home: 74, PageUp: 75, Delete: 76, End: 77,
                  PageDown: 78, ArrowRight: 79, ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82, NumpadDivide: 84,
                  NumpadMultiply: 85, NumpadSubtract: 86, NumpadAdd: 87, NumpadEnter: 88, NumpadDecimal: 99};
  for (let i = 0; i < 26; i++)
    Usages[`Key${String.fromCharCode(65 + i)}`] = 4 + i;
  for (let i = 1; i <= 9; i++) {
    Usages[`Digit${i}`] = 29 + i;
    Usages[`Numpad${i}`] = 88 + i;
  }
  Usages.Digit0 = 39;
  Usages.Numpad0 = 98;
  for (let i = 1; i <= 10; i++)
    Usages[`F${i}`] = 57 + i;

  stage.addEventListener('keydown', (event) => {
    const usage = Usages[event.code];
    if (!module || usage === undefined || state === 'ended' || state === 'failed')
      return;
    event.preventDefault();
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                      (event.getModifierState('CapsLock') ? 8 : 0) | (event.getModifierState('NumLock') ? 16 : 0);
    module._orbilo_page_key(usage, modifiers);
  });
  stage.addEventListener('click', () => stage.focus());
  pauseButton.addEventListener('click', () => module && module._orbilo_page_pause(state === 'paused' ? 0 : 1));
  document.getElementById('screenshot').addEventListener('click', () => module && module._orbilo_page_screenshot());
  document.getElementById('fullscreen').addEventListener('click', () => {
    if (document.fullscreenElement)
      document.exitFullscreen();
    else
      document.getElementById('player').requestFullscreen().then(() => stage.focus()).catch((error) => say(`fullscreen: ${error.message}`));
  });
  // A tab in the background pauses: browsers slow its timers, and the program would fall behind.
  document.addEventListener('visibilitychange', () => module && module._orbilo_page_hidden(document.hidden ? 1 : 0));
  window.addEventListener('resize', () => { drawn = null; });
  document.addEventListener('fullscreenchange', () => { drawn = null; });

  // Opened from a file rather than through a web server, for one, the browser refuses to fetch
  // the module.
  function cannotStart(what) {
    say(`${program}: the module could not start (${what && what.message ? what.message : what}); ` +
        'serve the site over HTTP, for example with scripts/web.sh --serve');
    document.body.dataset.state = 'failed';
  }
  window.addEventListener('unhandledrejection', (event) => {
    if (state === 'loading')
      cannotStart(event.reason);
  });

  if (!Programs.includes(program)) {
    say(`No program '${program}' here; choose one of: ${Programs.join(', ')}`);
    document.body.dataset.state = 'failed';
    return;
  }
  const script = document.createElement('script');
  script.src = `${program}.js`;
  script.onerror = () => { say(`${program}.js could not be loaded`); document.body.dataset.state = 'failed'; };
  script.onload = () => {
    // The module's object is this one: the frames it shows arrive before its promise settles.
    module = {
      arguments: programArguments(),
      print: write,
      printErr: (line) => { write(line); say(line); },
      orbiloPage: {
        virtualTime: query.has('virtual'),
        pauseAt: query.get('pause-at'),
        showFrame: (pointer, width, height) => { shown = {pointer, width, height}; },
        setState,
        offerFile,
      },
      onExit: (code) => {
        if (code !== 0)
          document.body.dataset.state = 'failed';
      },
      onAbort: cannotStart,
      onRuntimeInitialized: () => {
        if (document.hidden)
          module._orbilo_page_hidden(1);
      },
    };
    createOrbilo(module).catch(cannotStart);
  };
  document.head.appendChild(script);
  requestAnimationFrame(draw);
})();
