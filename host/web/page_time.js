// Times as a link writes them (t=40s, t=1m20s, t=1:20, t=250ms, t=40) and the link to a moment.

// Seconds, or null when text is not a time.
export function parseTime(text) {
  if (text === null || text === undefined)
    return null;
  const t = String(text).trim();
  let match;
  if ((match = /^(\d+(?:\.\d+)?)(s?)$/.exec(t)))
    return Number(match[1]);
  if ((match = /^(\d+(?:\.\d+)?)ms$/.exec(t)))
    return Number(match[1]) / 1000;
  if ((match = /^(?:(\d+)h)?(?:(\d+)m)?(?:(\d+(?:\.\d+)?)s)?$/.exec(t)) && t !== '')
    return Number(match[1] || 0) * 3600 + Number(match[2] || 0) * 60 + Number(match[3] || 0);
  if ((match = /^(?:(\d+):)?(\d+):(\d\d(?:\.\d+)?)$/.exec(t)))
    return Number(match[1] || 0) * 3600 + Number(match[2]) * 60 + Number(match[3]);
  return null;
}

// The time a link or the time line shows: 1:05.3
export function showTime(seconds) {
  const minutes = Math.floor(seconds / 60);
  const rest = seconds - minutes * 60;
  return `${minutes}:${rest.toFixed(1).padStart(4, '0')}`;
}

// Keystrokes as links of the older form kept them: USAGE[.MODIFIERS]@NANOSECONDS joined by commas.
// Still read, so those links still load; new links carry the input list (below).
export function writeTypedKeys(keys) {
  return keys.map((k) => `${k.usage}${k.modifiers ? `.${k.modifiers}` : ''}@${k.ns}`).join(',');
}

// The typed keys of a link, or null when the text is not such a list.
export function readTypedKeys(text) {
  if (!text)
    return [];
  const keys = [];
  for (const entry of text.split(',')) {
    const match = /^(\d{1,3})(?:\.(\d{1,2}))?@(\d{1,15})$/.exec(entry);
    if (!match)
      return null;
    keys.push({usage: Number(match[1]), modifiers: Number(match[2] || 0), ns: Number(match[3])});
  }
  keys.sort((a, b) => a.ns - b.ns);
  return keys;
}

// The input list (keys down and up, the mouse) as a link carries it: entries joined by dots, each
// the milliseconds since the entry before (base 36, none for 0) and then
//   D or U and the key's usage (base 36)        a key down or up
//   M to T and dx, dy (base 36, signed)         the mouse: the letter is M plus its buttons (0-7),
//                                               dx, dy the move from the mouse entry before
// so a minute of drawing takes some 5-7 characters a frame of motion. The events go in at whole
// milliseconds (the module's choice), which is what makes the times small.
const MouseLetters = 'MNOPQRST';
const signed = (n) => (n < 0 ? '-' : '') + Math.abs(n).toString(36);

export function writeInput(events) {
  const entries = [];
  let ms = 0, x = 0, y = 0;
  for (const event of events) {
    const at = Math.round(event.ns / 1e6);
    const delta = at - ms;
    ms = at;
    let entry = delta > 0 ? delta.toString(36) : '';
    if (event.usage !== undefined) {
      entry += (event.down ? 'D' : 'U') + event.usage.toString(36);
    } else {
      const dy = signed(event.y - y);
      entry += MouseLetters[event.buttons & 7] + signed(event.x - x) + (dy.startsWith('-') ? '' : '_') + dy;
      x = event.x;
      y = event.y;
    }
    entries.push(entry);
  }
  return entries.join('.');
}

// The input list of a link, in time order, or null when the text is not one.
export function readInput(text) {
  if (!text)
    return [];
  const events = [];
  let ms = 0, x = 0, y = 0;
  const number = (t) => (t.startsWith('-') ? -parseInt(t.slice(1), 36) : parseInt(t, 36));
  for (const entry of text.split('.')) {
    const match = /^([0-9a-z]{0,8})(?:([DU])([0-9a-z]{1,2})|([M-T])(-?[0-9a-z]{1,3})(?:_|(?=-))(-?[0-9a-z]{1,3}))$/.exec(entry);
    if (!match)
      return null;
    ms += match[1] ? parseInt(match[1], 36) : 0;
    const ns = ms * 1e6;
    if (match[2]) {
      const usage = parseInt(match[3], 36);
      if (usage > 255)
        return null;
      events.push({ns, usage, down: match[2] === 'D'});
    } else {
      x += number(match[5]);
      y += number(match[6]);
      if (x < 0 || y < 0 || x > 4095 || y > 4095)
        return null;
      events.push({ns, x, y, buttons: MouseLetters.indexOf(match[4])});
    }
  }
  if (!Number.isSafeInteger(ms * 1e6))
    return null;
  return events;
}

// The input list as a link's fragment holds it: the text above or, once that is long, '~' and the
// text deflated (raw deflate, the browser's CompressionStream) in base64url, about a third as
// long for a drawing: a minute of it takes some 6 KB.
const Packed = '~';
const PackFrom = 256;                 // characters: below, the text is shorter than the packing
const MostUnpacked = 16 * 1024 * 1024; // a link's list is refused past this, whatever it packs to

export async function packInput(events) {
  const text = writeInput(events);
  if (text.length < PackFrom || typeof CompressionStream !== 'function')
    return text;
  const bytes = await transformed(new TextEncoder().encode(text), new CompressionStream('deflate-raw'), Infinity);
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  const packed = Packed + btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  return packed.length < text.length ? packed : text;
}

// The input list of a link's text, packed or not; null when it is not one (or this browser cannot
// unpack it).
export async function unpackInput(value) {
  if (!value || !value.startsWith(Packed))
    return readInput(value);
  if (typeof DecompressionStream !== 'function' || !/^[A-Za-z0-9_-]+$/.test(value.slice(1)))
    return null;
  try {
    const binary = atob(value.slice(1).replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    const text = new TextDecoder().decode(await transformed(bytes, new DecompressionStream('deflate-raw'), MostUnpacked));
    return readInput(text);
  } catch {
    return null;
  }
}

// bytes through a compression stream, refused (thrown) past most bytes.
async function transformed(bytes, stream, most) {
  const reader = new Blob([bytes]).stream().pipeThrough(stream).getReader();
  const chunks = [];
  let length = 0;
  for (;;) {
    const {done, value} = await reader.read();
    if (done)
      break;
    length += value.length;
    if (length > most) {
      await reader.cancel();
      throw new Error('too long');
    }
    chunks.push(value);
  }
  const out = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.length;
  }
  return out;
}

// The link to this moment: the page's own address with t, less the test mode's one-off pause; the
// keystrokes an older link brought (typed) stay in their form. The input list (as packInput gives
// it) goes in the fragment: it can be long, and a fragment never reaches the server (whose
// request line may be limited to a few kilobytes).
export function linkToMoment(location, seconds, input = '', typed = []) {
  const url = new URL(location.href);
  url.hash = '';
  for (const name of ['t', 'typed', 'input', 'pause-at'])
    url.searchParams.delete(name);
  // The millisecond at or after the moment: a link opens with what the machine holds at its moment,
  // and a moment rounded to a coarser step (or down) may fall where the program draws the next
  // frame, or had not yet drawn this one.
  const moment = Math.ceil(seconds * 1000 - 1e-6) / 1000;
  url.searchParams.set('t', `${moment.toFixed(3).replace(/\.?0+$/, '')}s`);
  // Written by hand: the list's dots may stand in a link as they are.
  let link = url.toString().replace(/=(&|$)/g, '$1');
  if (typed.length > 0)
    link += `&typed=${writeTypedKeys(typed)}`;
  return input ? `${link}#input=${input}` : link;
}
