// The keyboard of the page: the browser's key codes as the PC's keys, which keys stay the
// browser's, the page's own control keys, and the on-screen keys of a touch screen.
//
// Every key the PC has goes to the program. The browser keeps its default for Tab (the picture
// gives up the focus, so there is no keyboard trap), for the function keys and for anything held
// with Ctrl, Alt or Meta (F5, Ctrl+F, Ctrl+L, Alt+Left...): the program gets those too, and the
// browser does what it always does. Only keys whose default would scroll or navigate the page
// (the arrows, Space, Backspace...) are kept from the browser while the picture has the focus.

// DOM key codes to USB HID usage IDs: where each key sits on the keyboard, whatever the layout.
export const Usages = {Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46,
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

// The modifier bits the module takes: 1 Shift, 2 Ctrl, 4 Alt, 8 Caps Lock, 16 Num Lock.
export function modifierBits(event) {
  const state = (name) => typeof event.getModifierState === 'function' && event.getModifierState(name);
  return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
         (state('CapsLock') ? 8 : 0) | (state('NumLock') ? 16 : 0);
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

// Builds the on-screen keys into holder: the usual ones and the program's own (key codes);
// press(usage) types one.
export function buildTouchKeys(holder, press, programCodes = []) {
  const extra = programCodes.filter((code) => Usages[code] !== undefined && !TouchKeys.some((k) => k.code === code))
    .map((code) => ({label: capOf(code), code}));
  for (const key of TouchKeys.concat(extra)) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = key.label;
    button.dataset.code = key.code;
    button.setAttribute('aria-label', key.name || key.code);
    // On pointerdown, not click: a key goes in when pressed, and the picture keeps the focus.
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      press(Usages[key.code]);
    });
    holder.appendChild(button);
  }
}
