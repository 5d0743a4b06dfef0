// The keyboard of the page: the PC's keys down and up, which keys stay the browser's, the page's
// own control keys, and the on-screen keys of a touch screen.
//
// Every key the PC has goes to the program. The browser keeps its default for Tab (the picture
// gives up the focus, so there is no keyboard trap), for the function keys and for anything held
// with Ctrl, Alt or Meta (F5, Ctrl+F, Ctrl+L, Alt+Left...): the program gets those too, and the
// browser does what it always does. Only keys whose default would scroll or navigate the page
// (the arrows, Space, Backspace...) are kept from the browser while the picture has the focus.

// The PC's keyboard on the page: each key down and up as the machine's key table has it. The
// module tells the table (the browser's KeyboardEvent codes and their USB usages) when a run
// starts; the page keeps no list of its own. post(code, down) hands a key on; keys are held here
// so that a key let go while the page had no focus is let go in the machine too.
//
// A held key is repeated by the keyboard's typematic in the machine, so the browser's own
// repeats are not passed on.
export class PcKeyboard {
  constructor(post) {
    this.post = post;
    this.usages = null;  // code -> usage, once a module has told its table
    this.held = new Set();
  }

  learn(table) {
    this.usages = new Map(table.trim().split('\n').map((line) => line.split(' ')).map(([code, usage]) => [code, Number(usage)]));
  }

  // Whether the PC has the key (before the table has come, any key is taken to be one).
  has(code) {
    return this.usages === null || this.usages.has(code);
  }

  usage(code) {
    return this.usages ? this.usages.get(code) : undefined;
  }

  down(code) {
    if (!this.has(code) || this.held.has(code))
      return;
    this.held.add(code);
    this.post(code, true);
  }

  up(code) {
    if (this.held.delete(code))
      this.post(code, false);
  }

  releaseAll() {
    for (const code of [...this.held])
      this.up(code);
  }

  // A new run from the start: the keys held now were never down in it.
  forget() {
    this.held.clear();
  }
}

// Whether the browser keeps its own use of the key as well (see the top of this file).
export function browserKeeps(event) {
  return event.code === 'Tab' || /^F\d+$/.test(event.code) || event.ctrlKey || event.altKey || event.metaKey;
}

// The page's own controls, on keys no DOS program needs: one table that the key handler and the
// page's list of keys both read. A control's action is the page's (page.js) by its name.
export const ControlKeys = [
  {keys: 'Alt+P, Pause', action: 'pause', what: 'pause and resume',
   matches: (e) => (e.altKey && e.code === 'KeyP') || e.code === 'Pause'},
  {keys: 'F11, Alt+Enter', action: 'fullscreen', what: 'fullscreen on and off',
   matches: (e) => e.code === 'F11' || (e.altKey && e.code === 'Enter')},
  {keys: 'Alt+S', action: 'screenshot', what: 'save the picture as a PNG file',
   matches: (e) => e.altKey && e.code === 'KeyS'},
  {keys: 'Alt+,  Alt+.', action: 'back', what: 'seek 5 s back or on (Alt+. is forward)',
   matches: (e) => e.altKey && (e.code === 'Comma' || e.code === 'Period')},
  {keys: 'Alt+Home', action: 'restart', what: 'play again from the start',
   matches: (e) => e.altKey && e.code === 'Home'},
  {keys: 'Alt+V', action: 'sideView', what: 'the side view: the VGA\'s state, its DAC (the entry under the pointer) and the planes',
   matches: (e) => e.altKey && e.code === 'KeyV'},
];

export function controlFor(event) {
  const control = ControlKeys.find((c) => c.matches(event));
  if (control && control.action === 'back' && event.code === 'Period')
    return 'forward';
  return control ? control.action : null;
}

// The keys shown on a touch screen: at least those every program of the time read.
export const TouchKeys = [
  {label: 'Esc', code: 'Escape'}, {label: 'Enter', code: 'Enter'}, {label: 'Space', code: 'Space'},
  {label: '←', code: 'ArrowLeft', name: 'left'}, {label: '↑', code: 'ArrowUp', name: 'up'},
  {label: '↓', code: 'ArrowDown', name: 'down'}, {label: '→', code: 'ArrowRight', name: 'right'},
];

// A key code as a key's cap shows it: KeyY as Y, Digit1 as 1, F1 as F1.
const capOf = (code) => code.replace(/^(Key|Digit|Numpad)/, '');

// Builds the on-screen keys into holder: the usual ones and the program's own (key codes); each
// is down on the PC's keyboard while it is touched.
export function buildTouchKeys(holder, keyboard, programCodes = []) {
  const extra = programCodes.filter((code) => !TouchKeys.some((k) => k.code === code))
    .map((code) => ({label: capOf(code), code}));
  for (const key of TouchKeys.concat(extra)) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = key.label;
    button.dataset.code = key.code;
    button.setAttribute('aria-label', key.name || key.code);
    // Down on pointerdown, not click, so the picture keeps the focus; up when the finger lifts or
    // slides off.
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      keyboard.down(key.code);
    });
    for (const end of ['pointerup', 'pointercancel', 'pointerleave'])
      button.addEventListener(end, () => keyboard.up(key.code));
    holder.appendChild(button);
  }
}
