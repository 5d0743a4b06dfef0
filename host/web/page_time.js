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

// The typed keys as a link keeps them: USAGE[.MODIFIERS]@NANOSECONDS joined by commas.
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

// The link to this moment: the page's own address with t and the keys typed so far, less the
// test mode's one-off pause.
export function linkToMoment(location, seconds, keys) {
  const url = new URL(location.href);
  url.hash = '';
  for (const name of ['t', 'typed', 'pause-at'])
    url.searchParams.delete(name);
  url.searchParams.set('t', `${seconds.toFixed(2).replace(/\.?0+$/, '')}s`);
  // Written by hand: the list's @ and commas may stand in a query as they are.
  const link = url.toString().replace(/=(&|$)/g, '$1');
  return keys.length > 0 ? `${link}&typed=${writeTypedKeys(keys)}` : link;
}
