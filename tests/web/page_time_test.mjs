// The page's times and links (host/web/page_time.js), as a link writes them and as the page reads
// them back: a table of cases, run under Node.
//   node tests/web/page_time_test.mjs
import {parseTime, readTypedKeys, writeTypedKeys, readInput, writeInput, packInput, unpackInput, linkToMoment} from
  '../../host/web/page_time.js';

let passed = 0, failed = 0;
const check = (condition, what) => {
  if (condition) {
    passed++;
  } else {
    failed++;
    console.log(`FAIL: ${what}`);
  }
};

const times = [
  ['40s', 40], ['40', 40], ['40.5s', 40.5], ['250ms', 0.25], ['1m20s', 80], ['1m', 60], ['2h', 7200],
  ['1:20', 80], ['1:02:03', 3723], ['1:20.5', 80.5], [' 12s ', 12],
  ['', null], ['s', null], ['soon', null], ['-5s', null], ['1:2', null], ['1e3', null], ['40 s', null], [null, null],
];
for (const [text, seconds] of times)
  check(parseTime(text) === seconds, `parseTime(${JSON.stringify(text)}) is ${seconds} (got ${parseTime(text)})`);

const keys = [{usage: 41, modifiers: 0, ns: 20000000000}, {usage: 4, modifiers: 1, ns: 1234567891}];
const written = writeTypedKeys(keys);
check(written === '41@20000000000,4.1@1234567891', `typed keys are written compactly (${written})`);
const read = readTypedKeys(written);
check(JSON.stringify(read) === JSON.stringify([keys[1], keys[0]]), 'typed keys read back, in time order');
for (const bad of ['41', '41@', 'x@1', '41@1;42@2', '41.1.1@5', '1234@5', '41@1234567890123456'])
  check(readTypedKeys(bad) === null, `readTypedKeys(${bad}) is refused`);
check(readTypedKeys('').length === 0 && readTypedKeys(null).length === 0, 'no typed keys: an empty list');

// The input list: keys down and up and the mouse, each at a whole millisecond, written as time
// steps and moves, read back the same.
const input = [
  {ns: 0, usage: 225, down: true}, {ns: 5e6, usage: 4, down: true}, {ns: 5e6, usage: 4, down: false},
  {ns: 1234e6, x: 320, y: 100, buttons: 0}, {ns: 1248e6, x: 318, y: 103, buttons: 1},
  {ns: 1262e6, x: 639, y: 0, buttons: 7}, {ns: 1262e6, x: 0, y: 199, buttons: 2},
  {ns: 9000e6, usage: 225, down: false}, {ns: 36 ** 6 * 1e6, usage: 41, down: true},
];
const inputText = writeInput(input);
check(inputText === 'D69.5D4.U4.y5M8w_2s.eN-2_3.eT8x-2v.O-hr_5j.5yyU69.zzzt20D15',
      `the input list is written compactly (${inputText})`);
check(JSON.stringify(readInput(inputText)) === JSON.stringify(input), `the input list reads back (${JSON.stringify(readInput(inputText))})`);
check(readInput('').length === 0 && readInput(null).length === 0, 'no input: an empty list');
for (const bad of ['D', 'X4', '5D', 'D4..U4', 'D4,U4', 'Dzz', 'M1', 'M1_', 'M-1_2', 'MZ_1', 'aD4 ', 'zzzzzzzzzD4'])
  check(readInput(bad) === null, `readInput(${bad}) is refused`);

const at = (href, seconds, events = '', typed = []) => linkToMoment(new URL(href), seconds, events, typed);
check(at('http://h/?program=orbilo&pause-at=7s&t=3s&typed=41@5#t=9s', 40) === 'http://h/?program=orbilo&t=40s',
      `a link keeps the program, drops pause-at, the old moment and keys (${at('http://h/?program=orbilo&pause-at=7s&t=3s#t=9s', 40)})`);
// The moment a link names is the millisecond at or after the moment shown, never one before it.
for (const [seconds, t] of [[40.004, '40.004s'], [5.0743, '5.075s'], [5.08, '5.08s'], [0, '0s'], [12.5, '12.5s'],
                            [20.139186, '20.14s'], [99.9995, '100s']])
  check(at('http://h/', seconds) === `http://h/?t=${t}`, `a link to ${seconds} s names t=${t} (${at('http://h/', seconds)})`);
check(at('http://h/?virtual', 12.5, 'D69.5D4.U4') === 'http://h/?virtual&t=12.5s#input=D69.5D4.U4',
      `a link carries the input in its fragment (${at('http://h/?virtual', 12.5, 'D69.5D4.U4')})`);

// A long list is packed (deflated, base64url) and unpacks to the same; a short one stays as it is;
// a packed text that is damaged, or unpacks to more than a list can be, is refused.
const drawing = [];
for (let i = 0; i < 3000; i++)
  drawing.push({ns: (i * 14 + Math.floor(i / 3)) * 1e6, x: 320 + Math.round(200 * Math.sin(i / 40)),
                y: 100 + Math.round(90 * Math.cos(i / 31)), buttons: (i >> 7) & 1});
const packed = await packInput(drawing);
check(packed.startsWith('~') && packed.length * 2 < writeInput(drawing).length && /^~[A-Za-z0-9_-]+$/.test(packed),
      `a long list is packed (${packed.length} characters for ${writeInput(drawing).length})`);
check(JSON.stringify(await unpackInput(packed)) === JSON.stringify(drawing), 'a packed list unpacks to the same');
check(await packInput(input.slice(0, 3)) === 'D69.5D4.U4', 'a short list stays as it is');
check(JSON.stringify(await unpackInput('D69.5D4.U4')) === JSON.stringify(input.slice(0, 3)), 'an unpacked text reads as it is');
const bomb = await packInput([]).then(async () => {
  const stream = new Blob([new Uint8Array(20 * 1024 * 1024).fill(46)]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
  return '~' + Buffer.from(bytes).toString('base64url');
});
for (const bad of ['~', '~!!', `${packed.slice(0, 40)}`, '~AAAA', bomb])
  check(await unpackInput(bad) === null, `unpackInput(${bad.slice(0, 20)}...) is refused`);
check(at('http://h/?virtual', 1, '', keys.slice(0, 1)) === 'http://h/?virtual&t=1s&typed=41@20000000000',
      `an older link's keystrokes stay in their form (${at('http://h/?virtual', 1, '', keys.slice(0, 1))})`);

console.log(`page times: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
