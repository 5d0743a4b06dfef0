// The page: plays one program (?program=NAME, the first of the site's programs by default) on the
// canvas, with a time line that seeks anywhere, a link to any moment (?t=40s or #t=40s), the
// keyboard from the start, keys on a touch screen, and pause, restart, fullscreen and screenshot.
// The query also takes the emulated machine's options keys, start-time and run-for, and the test
// mode: virtual (virtual time, as fast as the host allows) and pause-at=TIME (pause at that
// emulated moment, showing it).
//
// A seek replays the run from the start on virtual time up to the moment, with every key down and
// up and every move and click of the mouse so far at the emulated moment it went in (input=, in a
// link's fragment), so it shows exactly what the run showed there, and goes on as the run went
// on: the run is a recording that later input adds to. Restart plays anew, without it.
import {Programs} from './page_programs.js';
import {PcKeyboard, browserKeeps, controlFor, ControlKeys, buildTouchKeys} from './page_keys.js';
import {parseTime, showTime, readTypedKeys, packInput, unpackInput, linkToMoment} from './page_time.js';
import {Player, StartError} from './page_player.js';
import {View} from './page_view.js';
import {PageSound} from './page_sound.js';
import {SideView} from './page_side.js';

const $ = (id) => document.getElementById(id);
const stage = $('stage');
const status = $('status');
const consoleText = $('console');
const pauseButton = $('pause');
const timeline = $('timeline');
const clock = $('clock');
const view = new View(stage, $('screen'));
const sound = new PageSound();
const sideView = new SideView($('side-view'), () => player && player.module);

const query = new URLSearchParams(location.search);
const hash = new URLSearchParams(location.hash.replace(/^#/, ''));
const info = Programs.find((p) => p.name === (query.get('program') || Programs[0].name));
const program = info ? info.name : query.get('program');

let player = null;
let state = 'loading';
let emulated = 0;         // the emulated seconds the run is at
let farthest = 0;         // the farthest moment any run reached, for the time line's length
let input = [];           // the keys and the mouse on the page (page_input.h): {ns, usage, down}, {ns, x, y, buttons}
let typed = [];           // keystrokes an older link brought: {usage, modifiers, ns}
let pending = [];         // keys down and up before the run could take them: [code, down]
let lastMouse = null;     // the mouse's last entry of input, which moves within its frame may move
let seekStarted = null;   // performance.now() of the seek under way
let lastError = '';
let firstRun = true;
let runs = 0;
let dragging = false;

const say = (text) => { status.textContent = text; };

function write(line) {
  consoleText.textContent += `${line}\n`;
  consoleText.scrollTop = consoleText.scrollHeight;
}

function showMessage(text, offerRestart = true) {
  $('message-text').textContent = text;
  $('message-restart').hidden = !offerRestart;
  $('message').hidden = false;
}

function fail(text) {
  state = 'failed';
  document.body.dataset.state = 'failed';
  say(`${text}`);
  showMessage(text, player !== null);
  pauseButton.disabled = true;
}

// The time line spans the program's known length, or as far as any run has gone.
function updateTimeline() {
  const span = Math.max(info && info.length ? info.length : 60, farthest);
  timeline.max = span.toFixed(2);
  if (!dragging)
    timeline.value = emulated.toFixed(2);
  clock.textContent = `${showTime(dragging ? Number(timeline.value) : emulated)} / ${showTime(span)}`;
}

// The time line follows the frames, redrawn when its tenth of a second moves on.
function followTime(seconds) {
  if (state !== 'running' && state !== 'paused')
    return;
  const tenth = Math.floor(emulated * 10) !== Math.floor(seconds * 10);
  emulated = seconds;
  farthest = Math.max(farthest, seconds);
  if (tenth)
    updateTimeline();
}

function setState(next, seconds) {
  state = next;
  sound.hold(next !== 'running');
  emulated = seconds;
  farthest = Math.max(farthest, seconds);
  document.body.dataset.state = next;
  document.body.dataset.emulatedTime = seconds.toFixed(6);
  pauseButton.textContent = next === 'paused' ? 'Resume' : 'Pause';
  pauseButton.disabled = next === 'ended' || next === 'failed';
  if (seekStarted !== null && next !== 'seeking') {
    document.body.dataset.seekMs = (performance.now() - seekStarted).toFixed(0);
    seekStarted = null;
  }
  if (next === 'running' && pending.length > 0) {
    const keys = pending;
    pending = [];
    keys.forEach(([code, down]) => postKey(code, down));
  }
  const at = `${seconds.toFixed(3)} s`;
  say({running: 'playing', seeking: `seeking… ${showTime(seconds)}`,
       paused: `paused at ${at}`, hidden: `paused while the page is hidden`,
       ended: `ended at ${at}`,
       failed: `ended at ${at} with an error (${lastError || 'see below'})`}[next] || next);
  if (next === 'failed')
    showMessage(`The program ended with an error: ${lastError || 'see the text below the picture'}.`);
  updateTimeline();
}

function offerFile(bytes, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], {type: name.endsWith('.gif') ? 'image/gif' : 'image/png'}));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  say(`saved ${name}`);
}

// The run so far as a GIF, rendered in the background by the program's GIF module: from the start
// to the moment shown (the whole run once it has ended), with the page's options and what was
// typed on the page at its moments, so it shows what the user watched. It can be cancelled.
let gifUnderWay = null;   // {cancelled, render} while a GIF is made
async function downloadGif() {
  if (!info || !info.gif || gifUnderWay || !baseArguments)
    return;
  const making = {cancelled: false, render: null};
  gifUnderWay = making;
  const button = $('gif');
  const progress = $('gif-progress');
  const cancelButton = $('gif-cancel');
  button.disabled = true;
  progress.value = 0;
  progress.hidden = false;
  cancelButton.hidden = false;
  document.body.dataset.gifProgressShown = 'yes';
  const args = state === 'ended' || emulated <= 0 ? [...baseArguments] : [...baseArguments, '--to', `${emulated}s`];
  const inputs = replayList();
  const shown = (share) => {
    progress.value = share;
    document.body.dataset.gifProgress = String(share);
    say(`GIF: ${share} %`);
  };
  document.body.dataset.gifArguments = JSON.stringify(args);
  document.body.dataset.gifInputs = JSON.stringify(inputs);
  document.body.dataset.gifOutcome = 'making';
  shown(0);
  try {
    const {renderGif, CancelledGif} = await import('./page_gif.js');
    const render = renderGif(program, args, inputs, shown);
    making.render = render;
    if (making.cancelled)
      render.cancel();
    try {
      offerFile(await render.done, `${program}.gif`);
      document.body.dataset.gifOutcome = 'saved';
    } catch (error) {
      if (!(error instanceof CancelledGif))
        throw error;
      say('GIF cancelled');
      document.body.dataset.gifOutcome = 'cancelled';
    }
  } catch (error) {
    say(`GIF: ${error.message}`);
    showMessage(`The GIF could not be made: ${error.message}. The program plays on; try again, or take a ` +
                'screenshot.', false);
    document.body.dataset.gifOutcome = 'failed';
  } finally {
    gifUnderWay = null;
    button.disabled = false;
    progress.hidden = true;
    cancelButton.hidden = true;
  }
}
$('gif').hidden = !(info && info.gif);

// The page's query as the emulated machine's options.
function programArguments() {
  const args = [];
  for (const [name, option] of [['keys', '--keys'], ['start-time', '--start-time'], ['run-for', '--run-for']]) {
    if (query.has(name))
      args.push(option, query.get(name));
  }
  // In real time the machine starts at the host's time of day, as in the native window; every
  // replay of the run keeps the time it started with.
  if (!query.has('virtual') && !query.has('start-time')) {
    const now = new Date();
    const two = (n) => String(n).padStart(2, '0');
    args.push('--start-time', `${two(now.getHours())}:${two(now.getMinutes())}:${two(now.getSeconds())}`);
  }
  return args;
}
let baseArguments = null;

// A run from the start up to the moment at (seconds; 0: the start), paused there or playing.
function startRun(at, paused) {
  baseArguments = baseArguments || programArguments();
  pending = [];
  consoleText.textContent = '';
  lastError = '';
  $('message').hidden = true;
  emulated = at;
  updateTimeline();
  if (at > 0)
    seekStarted = performance.now();
  const args = at > 0 ? [...baseArguments, '--start-at', `${at}s`] : baseArguments;
  const run = runs + 1;
  const settings = {virtualTime: query.has('virtual'), pauseAt: firstRun ? query.get('pause-at') : null,
                    typedKeys: replayList(), startPaused: paused,
                    keyTable: (table) => keyboard.learn(table),
                    recorded: (event, coalesced) => runs === run && record(event, coalesced),
                    showSideView: (...view) => runs === run && player.module && sideView.show(player.module, ...view),
                    soundRate: () => sound.rate, playSound: (samples) => sound.play(samples)};
  firstRun = false;
  runs += 1;
  document.body.dataset.runs = String(runs);
  setState(at > 0 ? 'seeking' : 'loading', at);
  player.start(args, settings).catch((error) => fail(error instanceof StartError ? error.message : String(error)));
}

function seekTo(seconds) {
  if (!player)
    return;
  const span = Number(timeline.max);
  const target = Math.min(Math.max(0, seconds), span);
  const held = letGoHeldKeys();
  startRun(target, state === 'paused');
  pending = held.map((code) => [code, true]);
}

// Keys held through a seek (Alt, of Alt+, itself): the run left behind lets them go at its moment,
// so that no later replay of it holds one down for ever, and the run sought presses them again
// once it plays, to be let go there when the keyboard lets go of them.
function letGoHeldKeys() {
  const held = [...keyboard.held];
  const end = Math.ceil(emulated * 1000) * 1e6;
  for (const code of held) {
    const usage = keyboard.usage(code);
    const last = input.reduce((found, e) => (e.usage === usage && e.down !== undefined && (!found || e.ns >= found.ns) ? e : found), null);
    if (last && last.down)
      input.push({ns: Math.max(end, last.ns) + 1e6, usage, down: false});
  }
  return held;
}

// A key down or up on the PC's keyboard; the module tells what went in (record).
function postKey(code, down) {
  const module = player && player.module;
  if (!module || state === 'seeking' || state === 'loading') {
    pending.push([code, down]);
    return;
  }
  const usage = keyboard.usage(code);
  if (state === 'ended' || state === 'failed' || usage === undefined)
    return;
  module._orbilo_page_key_event(usage, down ? 1 : 0);
}
const keyboard = new PcKeyboard(postKey);

// What a replay puts in (page_replay.h): an older link's keystrokes and the page's input, in
// time order.
function replayList() {
  return [...typed, ...input].sort((a, b) => a.ns - b.ns);
}

function record(event, coalesced) {
  if (coalesced && lastMouse && lastMouse.ns === event.ns) {
    Object.assign(lastMouse, event);
    return;
  }
  input.push(event);
  if (event.x !== undefined)
    lastMouse = event;
}

const actions = {
  pause: () => player && player.module && state !== 'ended' && state !== 'failed' &&
               player.module._orbilo_page_pause(state === 'paused' ? 0 : 1),
  restart: () => {
    typed = [];
    input = [];
    lastMouse = null;
    keyboard.forget();
    if (player)
      startRun(0, false);
  },
  back: () => seekTo(emulated - 5),
  forward: () => seekTo(emulated + 5),
  screenshot: () => player && player.module && player.module._orbilo_page_screenshot(),
  gif: () => downloadGif(),
  sideView: () => {
    sideView.toggle();
    view.redraw();  // the picture's room has changed
  },
  fullscreen: () => {
    if (document.fullscreenElement)
      document.exitFullscreen();
    else
      $('player').requestFullscreen().then(() => stage.focus()).catch((error) => say(`fullscreen: ${error.message}`));
  },
  copyLink: async () => {
    const at = emulated;
    const link = linkToMoment(location, at, await packInput([...input].sort((a, b) => a.ns - b.ns)), typed);
    document.body.dataset.link = link;
    const done = () => say(`link to ${showTime(at)} copied`);
    if (navigator.clipboard && navigator.clipboard.writeText)
      navigator.clipboard.writeText(link).then(done, () => say(`link: ${link}`));
    else
      say(`link: ${link}`);
  },
};

// The page's controls take their keys wherever the focus is; the PC's keys go in while the
// picture has it.
document.addEventListener('keydown', (event) => {
  const action = controlFor(event);
  if (action) {
    event.preventDefault();
    actions[action]();
    return;
  }
  if (document.activeElement !== stage || !keyboard.has(event.code))
    return;
  if (!browserKeeps(event))
    event.preventDefault();
  if (!event.repeat)
    keyboard.down(event.code);  // a held key repeats by the keyboard's typematic, in the machine
});
document.addEventListener('keyup', (event) => {
  if (document.activeElement === stage && keyboard.has(event.code) && !browserKeeps(event))
    event.preventDefault();
  keyboard.up(event.code);
});
// Keys let go while the picture has no focus would stay down in the machine: they go up now.
stage.addEventListener('blur', () => keyboard.releaseAll());
window.addEventListener('blur', () => keyboard.releaseAll());

stage.addEventListener('pointerdown', () => stage.focus());

// The pointer over the picture is the PC's mouse: where it is on the canvas, as fractions of the
// picture, and its buttons (the browser's bits are the mouse driver's: 1 left, 2 right, 4 middle).
const screenCanvas = $('screen');
function moveMouse(event) {
  const module = player && player.module;
  if (!module || state !== 'running' || typeof module._orbilo_page_mouse !== 'function')
    return;
  const box = screenCanvas.getBoundingClientRect();
  if (box.width <= 0 || box.height <= 0)
    return;
  module._orbilo_page_mouse((event.clientX - box.left) / box.width, (event.clientY - box.top) / box.height,
                            event.buttons & 7);
}
for (const kind of ['pointermove', 'pointerdown', 'pointerup'])
  screenCanvas.addEventListener(kind, moveMouse);
// A press holds the pointer to the picture, as the window holds the mouse: a drag that leaves the
// picture goes on at its edge and its release is the PC's too. A touch the browser takes over
// lets its button go.
screenCanvas.addEventListener('pointerdown', (event) => screenCanvas.setPointerCapture(event.pointerId));
screenCanvas.addEventListener('pointercancel', (event) => moveMouse({clientX: event.clientX, clientY: event.clientY, buttons: 0}));
screenCanvas.addEventListener('contextmenu', (event) => event.preventDefault());  // the right button is the PC's
pauseButton.addEventListener('click', actions.pause);
$('restart').addEventListener('click', actions.restart);
$('message-restart').addEventListener('click', actions.restart);
$('message').addEventListener('click', (event) => {
  if (event.target.id !== 'message-restart')
    $('message').hidden = true;
});
$('screenshot').addEventListener('click', actions.screenshot);
$('gif').addEventListener('click', actions.gif);
$('gif-cancel').addEventListener('click', () => {
  if (!gifUnderWay)
    return;
  gifUnderWay.cancelled = true;
  if (gifUnderWay.render)
    gifUnderWay.render.cancel();
});
$('fullscreen').addEventListener('click', actions.fullscreen);
$('copy-link').addEventListener('click', actions.copyLink);
$('side').addEventListener('click', actions.sideView);
$('screen').addEventListener('pointermove', sideView.pointPicture);
// The browser lets the page sound once the user has done something on it.
for (const gesture of ['pointerdown', 'keydown'])
  document.addEventListener(gesture, () => sound.enable(), {capture: true});
$('mute').addEventListener('click', () => {
  const muted = sound.toggleMute();
  $('mute').textContent = muted ? 'Sound on' : 'Sound off';
  $('mute').setAttribute('aria-pressed', String(muted));
});
timeline.addEventListener('input', () => { dragging = true; updateTimeline(); });
timeline.addEventListener('change', () => { dragging = false; seekTo(Number(timeline.value)); });
window.addEventListener('hashchange', () => {
  const fragment = new URLSearchParams(location.hash.replace(/^#/, ''));
  if (fragment.has('input')) {
    location.reload();  // another run's input: that run, from its link
    return;
  }
  const at = parseTime(fragment.get('t'));
  if (at !== null)
    seekTo(at);
});
// A tab in the background pauses: browsers slow its timers, and the program would fall behind.
document.addEventListener('visibilitychange', () => {
  if (player && player.module)
    player.module._orbilo_page_hidden(document.hidden ? 1 : 0);
});

// Touch screens get the keys a program reads on the screen.
buildTouchKeys($('touch-keys'), keyboard, info && info.keys ? info.keys : []);
if (navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches)
  document.body.classList.add('touch');
window.addEventListener('touchstart', () => document.body.classList.add('touch'), {once: true, passive: true});

for (const control of ControlKeys.concat([{keys: 'Tab', what: 'leave the picture: the browser has its keyboard back'},
                                          {keys: 'every other key', what: 'goes to the emulated PC'}])) {
  const term = document.createElement('dt');
  term.textContent = control.keys;
  const meaning = document.createElement('dd');
  meaning.textContent = control.what;
  $('key-list').append(term, meaning);
}
for (const other of Programs) {
  const link = document.createElement('a');
  link.href = `?program=${encodeURIComponent(other.name)}`;
  link.textContent = other.title || other.name;
  $('programs').appendChild(link);
}
$('programs').hidden = Programs.length < 2;

async function begin() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('this browser cannot run WebAssembly (it is too old, or WebAssembly is switched off in its ' +
         'settings), and the emulated PC is built as WebAssembly');
    return;
  }
  if (!info) {
    fail(`there is no program '${program}' on this site; choose one of: ${Programs.map((p) => p.name).join(', ')}`);
    return;
  }
  document.title = info.title || program;
  $('title').textContent = info.title || program;
  const moment = query.get('t') !== null ? query.get('t') : hash.get('t');
  let at = 0;
  const notices = [];
  if (moment !== null) {
    at = parseTime(moment);
    if (at === null) {
      notices.push(`this link's time 't=${moment}' is not a time (write it as 40s, 1m20s, 1:20 or 40), so it ` +
                   'plays from the start');
      at = 0;
    }
  }
  const keys = readTypedKeys(query.get('typed'));
  if (keys === null)
    notices.push("this link's typed keys are not in the page's form, so they are left out");
  else
    typed = keys;
  const events = await unpackInput(query.get('input') !== null ? query.get('input') : hash.get('input'));
  if (events === null)
    notices.push("this link's keys and mouse (input=) are not in the page's form, so they are left out");
  else
    input = events;
  player = new Player(program, {
    showFrame: (module, pointer, width, height, aspectX, aspectY, seconds) => {
      view.show(module, pointer, width, height);
      followTime(seconds);
    },
    showTime: followTime,
    setState,
    offerFile,
    print: write,
    printErr: (line) => {
      if (/^Try '.*--help'\.?$/.test(line))
        return;
      write(line);
      lastError = line.replace(/^[\w.-]+: /, '');
    },
    initialized: (module) => {
      sideView.tell();
      if (document.hidden)
        module._orbilo_page_hidden(1);
    },
    exited: (code) => {
      if (code === 2)
        fail(`this link asks for something the program cannot do: ${lastError || 'bad options'}`);
      else if (code !== 0 && state !== 'failed')
        fail(`the program could not run: ${lastError || `exit status ${code}`}`);
    },
    failed: (what) => {
      write(String(what && what.message ? what.message : what));
      fail('the program stopped with an internal error (the text below says where); it can play again from the start');
    },
  });
  startRun(at, false);
  if (notices.length > 0)
    showMessage(`Note: ${notices.join('; ')}.`, false);
}

stage.focus();
begin();
