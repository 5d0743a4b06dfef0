#!/usr/bin/env node
// The page in Debian's headless Chromium, as a user would see it:
//   - played in real time, the canvas shows a picture that is not blank; after a click the
//     speaker's samples reach Web Audio, and the sound button stops them;
//   - in the test mode on virtual time, the canvas at 7 s is the native build's PNG of 7 s, pixel
//     for pixel, and a screenshot is an indexed PNG of that moment;
//   - ESC, typed on the page, ends the demo: the closing lines show, and the canvas is the native
//     build's final text screen;
//   - the GIF button renders the run so far in the background with its progress shown, and offers
//     the native build's --record GIF of that stretch, byte for byte; with a key typed on the page
//     the GIF is the native --keys run's; a GIF can be cancelled, and one that fails says so;
//   - ?program= plays an example;
//   - a link to a moment (?t=40s) shows the native build's picture of that moment, a seek back
//     on the time line the same, and keys typed on the page are typed again by a seek;
//   - keys go down and up through the machine's key table (Shift, port 60h, typematic, a key let
//     go without the focus), the mouse draws, and a seek and a link replay both exactly; a link
//     of the older form still loads;
//   - a phone's viewport fits, shows keys to touch, and its Esc ends the demo; Tab leaves the
//     picture; the end offers a restart that plays again; bad links say what is wrong;
//   - the server hands out the compressed copies, smaller, and ranges; what the demo's page loads,
//     as the browser counts it, is at most 200 KB.
//
//   node tests/web/browser_test.js SITE_DIR NATIVE_BUILD_DIR SCRATCH_DIR [TITLE=PROGRAM_SITE_DIR]...
//
// TITLE=PROGRAM_SITE_DIR[=NATIVE_PROGRAM]: a site of one ported program (host/web/web_site.sh,
// orbilo-cc --web), which must play on its own page under that title, and end on ESC; with the
// program's native build, its page's GIF of that run is the native --keys run's GIF.
// input:keys=DIR and input:mouse=DIR are the corpus's key_echo and mouse_draw, for the keys and
// the mouse on the page.
//
// Exit status 0 on success, 1 on a failure, 77 (skipped) where Chromium or playwright-core is
// missing.
'use strict';

const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {serve} = require('../../host/web/serve.js');

const Chromium = '/usr/bin/chromium';
const Bound = 60000;  // generous bounds for a loaded 2-core machine

const [site, nativeBuild, scratch, ...programSites] = process.argv.slice(2);

let chromium;
try {
  ({chromium} = require('playwright-core'));
} catch {
  console.log('SKIP: playwright-core is not installed (scripts/web.sh installs it with npm ci)');
  process.exit(77);
}
if (!fs.existsSync(Chromium)) {
  console.log(`SKIP: ${Chromium} is missing (Debian's chromium package)`);
  process.exit(77);
}

function check(condition, what) {
  if (!condition)
    throw new Error(what);
  console.log(`ok: ${what}`);
}

// The canvas as the emulated picture: the page scales it up by whole numbers, so each emulated
// pixel is the middle of its block. Returns {width, height, rgb: [r, g, b, ...]}.
async function emulatedPicture(page, width, height) {
  return page.evaluate(([width, height]) => {
    const canvas = document.getElementById('screen');
    const fx = canvas.width / width, fy = canvas.height / height;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const rgb = [];
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        const at = ((y * fy + (fy >> 1)) * canvas.width + x * fx + (fx >> 1)) * 4;
        rgb.push(data[at], data[at + 1], data[at + 2]);
      }
    }
    return {whole: Number.isInteger(fx) && Number.isInteger(fy), rgb};
  }, [width, height]);
}

// A PNG file's pixels as the browser decodes them.
async function pngPicture(page, file) {
  const url = `data:image/png;base64,${fs.readFileSync(file).toString('base64')}`;
  return page.evaluate(async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
    const rgb = [];
    for (let i = 0; i < data.length; i += 4)
      rgb.push(data[i], data[i + 1], data[i + 2]);
    return {width: canvas.width, height: canvas.height, rgb};
  }, url);
}

function differing(a, b) {
  let count = 0;
  for (let i = 0; i < a.length; i += 3)
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2])
      count++;
  return count + Math.abs(a.length - b.length) / 3;
}

async function sameAsPng(page, file, what) {
  const expected = await pngPicture(page, file);
  const shown = await emulatedPicture(page, expected.width, expected.height);
  check(shown.whole, `${what}: the canvas is the picture scaled by whole numbers`);
  const wrong = differing(shown.rgb, expected.rgb);
  check(wrong === 0, `${what}: the canvas is the native build's picture (${wrong} pixels differ)`);
}

const notBlank = () => {
  const canvas = document.getElementById('screen');
  if (canvas.width === 0)
    return false;
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  for (let i = 0; i < data.length; i += 4)
    if (data[i] !== 0 || data[i + 1] !== 0 || data[i + 2] !== 0)
      return true;
  return false;
};

async function main() {
  const orbilo = path.join(nativeBuild, 'orbilo');
  const at7 = path.join(scratch, 'native-7s.png');
  const ended = path.join(scratch, 'native-end.png');
  execFileSync(orbilo, ['--headless', '--snapshot', `7s=${at7}`, '--run-for', '7.1s'], {stdio: 'ignore'});
  execFileSync(orbilo, ['--headless', '--keys', 'esc@7.5s', '--png', ended], {stdio: 'ignore'});
  const moments = {};
  for (const second of [10, 40, 60]) {
    moments[second] = path.join(scratch, `native-${second}s.png`);
    execFileSync(orbilo, ['--headless', '--snapshot', `${second}s=${moments[second]}`, '--run-for', `${second + 0.1}s`],
                 {stdio: 'ignore'});
  }

  const server = await serve(site);
  const root = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({executablePath: Chromium, headless: true, args: ['--no-sandbox']});
  try {
    const context = await browser.newContext({viewport: {width: 1024, height: 860}, acceptDownloads: true});
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));

    await page.goto(root);
    await page.waitForFunction(notBlank, null, {timeout: Bound, polling: 100});
    check(true, 'real time: the canvas shows a picture');
    const state = await page.evaluate(() => document.body.dataset.state);
    check(state === 'running', `real time: the page says it is playing (${state})`);

    // Paused, nothing of the emulated time passes: it resumes at the moment it paused.
    await page.click('#pause');
    await page.waitForSelector('body[data-state="paused"]', {timeout: Bound});
    const pausedAt = await page.evaluate(() => document.body.dataset.emulatedTime);
    await page.click('#pause');
    await page.waitForSelector('body[data-state="running"]', {timeout: Bound});
    const resumedAt = await page.evaluate(() => document.body.dataset.emulatedTime);
    check(pausedAt === resumedAt, `the pause button holds the machine (paused at ${pausedAt} s, resumed at ${resumedAt} s)`);

    // The clicks above let the page sound (a browser allows it after a gesture): the speaker's
    // samples reach Web Audio, and the sound button stops them.
    const soundSamples = () => page.evaluate(() => Number(document.body.dataset.soundSamples || 0));
    await page.waitForFunction(() => Number(document.body.dataset.soundSamples || 0) >= 4800, null, {timeout: Bound});
    check(true, 'after a click the speaker\'s samples reach Web Audio');
    await page.click('#mute');
    const mutedAt = await soundSamples();
    for (let i = 0; i < 5; i++) {
      const shown = await page.evaluate(() => document.getElementById('clock').textContent);
      await page.waitForFunction((shown) => document.getElementById('clock').textContent !== shown, shown,
                                 {timeout: Bound});
    }
    const heldAt = await soundSamples();
    check(heldAt - mutedAt <= 2048 && await page.evaluate(() => document.getElementById('mute').textContent) === 'Sound on',
          `the sound button mutes: ${heldAt - mutedAt} samples after it over half a second`);
    await page.click('#mute');

    // A tab sent to the background pauses too.
    const hide = (hidden) => page.evaluate((hidden) => {
      Object.defineProperty(document, 'hidden', {configurable: true, get: () => hidden});
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await hide(true);
    await page.waitForSelector('body[data-state="hidden"]', {timeout: Bound});
    await hide(false);
    await page.waitForSelector('body[data-state="running"]', {timeout: Bound});
    check(true, 'a hidden page holds the machine and goes on when shown');

    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement && document.fullscreenElement.id === 'player',
                               null, {timeout: Bound});
    await page.click('#fullscreen');
    await page.waitForFunction(() => !document.fullscreenElement, null, {timeout: Bound});
    check(true, 'the fullscreen button puts the picture in fullscreen and back');

    await page.goto(`${root}?virtual&pause-at=7s`);
    await page.waitForSelector('body[data-state="paused"]', {timeout: Bound});
    await page.waitForFunction(notBlank, null, {timeout: Bound, polling: 100});
    await sameAsPng(page, at7, 'virtual time, paused at 7 s');

    const [download] = await Promise.all([page.waitForEvent('download', {timeout: Bound}),
                                          page.click('#screenshot')]);
    const shot = path.join(scratch, 'screenshot.png');
    await download.saveAs(shot);
    const bytes = fs.readFileSync(shot);
    check(/^orbilo-\d{8}-\d{6}\.png$/.test(download.suggestedFilename()),
          `the screenshot is named after the program (${download.suggestedFilename()})`);
    check(bytes.readUInt32BE(16) === 320 && bytes.readUInt32BE(20) === 200 && bytes[25] === 3,
          'the screenshot is an indexed 320 x 200 PNG');
    const native = await pngPicture(page, at7);
    const taken = await pngPicture(page, shot);
    check(differing(native.rgb, taken.rgb) === 0, 'the screenshot has the native picture of that moment');

    await gifDownload(page, orbilo);
    await sideView(page);

    await page.click('#screen');
    await page.keyboard.press('Escape');
    await page.click('#pause');
    await page.waitForSelector('body[data-state="ended"]', {timeout: Bound});
    const text = await page.textContent('#console');
    check(text.includes('Power to the Gorurnment???') &&
          text.includes('Extra Greetings to the people who made the HSC songs!!!'),
          'ESC ends the demo with its two closing lines');
    await sameAsPng(page, ended, 'after ESC');
    await gifOfWhatWasWatched(page, orbilo, 'orbilo');
    await gifCancelledAndFailed(page);

    await page.goto(`${root}?program=sprites_layers&virtual&pause-at=2s`);
    await page.waitForSelector('body[data-state="paused"]', {timeout: Bound});
    await page.waitForFunction(notBlank, null, {timeout: Bound, polling: 100});
    check(true, '?program=sprites_layers plays the example');

    await serving(root, site);
    await loadedBytes(browser, root);
    await linksAndSeeks(page, root, moments);
    await endsAndRestarts(page, root);
    await badLinks(page, root);
    await phone(browser, root);
    for (const programSite of programSites) {
      const [name, dir, nativeProgram] = programSite.split('=');
      if (name === 'input:keys')
        await keysOnThePage(browser, dir);
      else if (name === 'input:mouse')
        await mouseInReplays(browser, dir);
      else
        await programOnItsPage(browser, dir, name, nativeProgram);
    }

    check(problems.length === 0, `no script errors on the page (${problems.join('; ')})`);
  } finally {
    await browser.close();
    server.close();
  }
}

// The side view (Alt+V, or its button) shows the VGA's state and the DAC beside the picture, and
// names the DAC entry under the pointer, in the DAC's grid and in the picture, with the levels the
// cell or the pixel is drawn in.
async function sideView(page) {
  await page.focus('#stage');
  await page.keyboard.press('Alt+KeyV');
  await page.waitForFunction(() => !document.getElementById('side-view').hidden &&
                             document.getElementById('side-dac').textContent !== '', null, {timeout: Bound});
  const level = (v) => (v << 2) | (v >> 4);  // a DAC level of 0-63 as 8 bits
  const named = async (entry) => {
    await page.waitForFunction((entry) => document.getElementById('side-dac').dataset.entry === String(entry), entry,
                               {timeout: Bound});
    const text = await page.textContent('#side-dac');
    const match = /^DAC (\d+): (\d+), (\d+), (\d+)/.exec(text);
    return {text, entry: Number(match[1]), rgb: match.slice(2).map(Number).map(level)};
  };
  const panel = await page.locator('#side-panel').boundingBox();
  const cell = {index: 37, x: (37 % 16) * 16 + 8, y: 128 + Math.floor(37 / 16) * 8 + 4};  // the grid: 16 x 8 pixel cells
  await page.mouse.move(panel.x + panel.width * cell.x / 256, panel.y + panel.height * cell.y / 256);
  const inGrid = await named(cell.index);
  const drawn = await page.evaluate(([x, y]) => [...document.getElementById('side-panel').getContext('2d')
    .getImageData(x, y, 1, 1).data.slice(0, 3)], [cell.x, cell.y]);
  check(JSON.stringify(inGrid.rgb) === JSON.stringify(drawn),
        `the side view opens on Alt+V and names the DAC entry under the pointer in its grid (${inGrid.text})`);

  const screen = await page.locator('#screen').boundingBox();
  const {rgb} = await emulatedPicture(page, 320, 200);
  let pixel = 0;  // a lit pixel of the picture
  while (pixel < 320 * 200 && rgb[3 * pixel] + rgb[3 * pixel + 1] + rgb[3 * pixel + 2] === 0)
    pixel++;
  const [px, py] = [pixel % 320, Math.floor(pixel / 320)];
  await page.mouse.move(screen.x + screen.width * (px + 0.5) / 320, screen.y + screen.height * (py + 0.5) / 200);
  await page.waitForFunction((was) => ![was, '-1'].includes(document.getElementById('side-dac').dataset.entry),
                             String(cell.index), {timeout: Bound});
  const inPicture = await named(Number(await page.evaluate(() => document.getElementById('side-dac').dataset.entry)));
  check(JSON.stringify(inPicture.rgb) === JSON.stringify(rgb.slice(3 * pixel, 3 * pixel + 3)),
        `over the picture it names the pixel's DAC entry (${px},${py}: ${inPicture.text})`);
  await page.click('#side');
  await page.waitForFunction(() => document.getElementById('side-view').hidden, null, {timeout: Bound});
  check(true, 'the side view\'s button closes it');
}

// The GIF button renders the run so far (paused at 7 s) in the background, shows its progress and
// offers the file: the native build's --record GIF of the same stretch, byte for byte.
async function gifDownload(page, orbilo) {
  await page.evaluate(() => {
    window.gifShares = [];
    new MutationObserver(() => window.gifShares.push(Number(document.body.dataset.gifProgress)))
      .observe(document.body, {attributes: true, attributeFilter: ['data-gif-progress']});
  });
  const [download] = await Promise.all([page.waitForEvent('download', {timeout: Bound}), page.click('#gif')]);
  const file = path.join(scratch, 'page.gif');
  await download.saveAs(file);
  const {shares, args, shown, state} = await page.evaluate(() => ({
    shares: window.gifShares, args: document.body.dataset.gifArguments, state: document.body.dataset.state,
    shown: document.body.dataset.gifProgressShown}));
  check(download.suggestedFilename() === 'orbilo.gif', `the GIF is named after the program (${download.suggestedFilename()})`);
  check(shown === 'yes' && shares.length >= 2 && shares[0] === 0 && shares[shares.length - 1] === 100 &&
        shares.every((share, i) => i === 0 || share >= shares[i - 1]),
        `the page shows the GIF's progress, 0 to 100 (${shares.join(', ')})`);
  check(state === 'paused', `the run on the page stays as it was while the GIF is made (${state})`);
  const nativeGif = path.join(scratch, 'native-page.gif');
  execFileSync(orbilo, [...JSON.parse(args), '--record', nativeGif], {stdio: 'ignore'});
  check(fs.readFileSync(file).equals(fs.readFileSync(nativeGif)),
        `the page's GIF (${JSON.parse(args).join(' ')}) is the native --record GIF, byte for byte`);
}

// The page's list of what was put in as the native options: keys down and up (usage, down) as
// --typed-keys, whole keystrokes of an older link (usage, modifiers) as --keys, at their emulated
// ns. The tests type Escape alone.
function nativeInputs(inputs) {
  const events = inputs.filter((input) => 'down' in input)
    .map((input) => `${input.down ? '+' : '-'}${input.usage.toString(16).padStart(2, '0')}@` +
                   `${Math.floor(input.ns / 1e9)}.${String(input.ns % 1e9).padStart(9, '0')}s`);
  const keys = inputs.filter((input) => !('down' in input)).map((input) => {
    if (input.usage !== 41 || input.modifiers)
      throw new Error(`the test knows no native name for the page's key ${JSON.stringify(input)}`);
    return `esc@${input.ns / 1e9}s`;
  });
  return [...(events.length ? ['--typed-keys', events.join(',')] : []), ...(keys.length ? ['--keys', keys.join(',')] : [])];
}

// After a key typed on the page has ended the run, the GIF shows that run: the native --record
// GIF of the same options with the key scripted at the moment it went in, byte for byte.
async function gifOfWhatWasWatched(page, program, name) {
  const [download] = await Promise.all([page.waitForEvent('download', {timeout: Bound}), page.click('#gif')]);
  const file = path.join(scratch, `typed-${name}.gif`);
  await download.saveAs(file);
  const {args, inputs} = await page.evaluate(() => ({args: JSON.parse(document.body.dataset.gifArguments),
                                                     inputs: JSON.parse(document.body.dataset.gifInputs)}));
  check(inputs.length > 0, `${name}: the GIF is given the keys typed on the page (${JSON.stringify(inputs)})`);
  const keys = nativeInputs(inputs);
  const nativeGif = path.join(scratch, `typed-${name}-native.gif`);
  execFileSync(program, [...args, ...keys, '--record', nativeGif], {stdio: 'ignore'});
  check(download.suggestedFilename() === `${name}.gif` && fs.readFileSync(file).equals(fs.readFileSync(nativeGif)),
        `${name}: the GIF of the run with a key typed on the page is the native ${keys.join(' ')} GIF, byte for byte`);
}

// A GIF under way stops on Cancel, offering nothing; a GIF whose module cannot be fetched says so
// in the page's message, and the page plays on.
async function gifCancelledAndFailed(page) {
  let downloads = 0;
  const count = () => { downloads += 1; };
  page.on('download', count);
  await page.click('#gif');
  await page.click('#gif-cancel');
  await page.waitForSelector('body[data-gif-outcome="cancelled"]', {timeout: Bound});
  const cancelled = await page.evaluate(() => ({button: document.getElementById('gif').disabled,
                                                cancel: document.getElementById('gif-cancel').hidden,
                                                status: document.getElementById('status').textContent}));
  check(!cancelled.button && cancelled.cancel && cancelled.status === 'GIF cancelled' && downloads === 0,
        `a GIF under way is cancelled, with nothing offered (${JSON.stringify(cancelled)})`);
  await page.context().route('**/*_gif.wasm', (route) => route.fulfill({status: 404, body: 'gone'}));
  await page.click('#gif');
  await page.waitForSelector('body[data-gif-outcome="failed"]', {timeout: Bound});
  const message = await page.evaluate(() => document.getElementById('message').hidden ? '' :
                                              document.getElementById('message-text').textContent);
  check(/^The GIF could not be made: the program.s GIF module .*404/.test(message) && downloads === 0,
        `a GIF that cannot be made says why (${message})`);
  await page.context().unroute('**/*_gif.wasm');
  page.off('download', count);
}

const stateIs = (state) => `body[data-state="${state}"]`;
const pageState = (page) => page.evaluate(() => ({state: document.body.dataset.state,
                                                 at: Number(document.body.dataset.emulatedTime),
                                                 seekMs: document.body.dataset.seekMs}));

// Seeks by the time line, as a user drags it and lets go.
async function seekOnTimeline(page, seconds) {
  await page.evaluate((seconds) => {
    const timeline = document.getElementById('timeline');
    timeline.value = String(seconds);
    timeline.dispatchEvent(new Event('input'));
    timeline.dispatchEvent(new Event('change'));
  }, seconds);
}

// The server as any client sees it: each file in the encoding asked for, with its headers.
async function serving(root, site) {
  const cases = [
    {file: 'orbilo.wasm', accept: 'br, gzip', encoding: 'br', type: 'application/wasm'},
    {file: 'orbilo.wasm', accept: 'gzip', encoding: 'gzip', type: 'application/wasm'},
    {file: 'orbilo.wasm', accept: 'identity', encoding: null, type: 'application/wasm'},
    {file: 'orbilo.js', accept: 'gzip, deflate, br;q=0', encoding: 'gzip', type: 'text/javascript'},
    {file: '', accept: 'br', encoding: 'br', type: 'text/html'},
  ];
  for (const c of cases) {
    const response = await fetch(root + c.file, {headers: {'Accept-Encoding': c.accept}});
    const body = Buffer.from(await response.arrayBuffer());  // Node's fetch decodes it
    const raw = fs.readFileSync(path.join(site, c.file || 'index.html'));
    const length = Number(response.headers.get('content-length'));
    check(response.status === 200 && response.headers.get('content-encoding') === c.encoding &&
          response.headers.get('content-type').startsWith(c.type) && body.equals(raw) &&
          (c.encoding ? length < raw.length : length === raw.length) &&
          /accept-encoding/i.test(response.headers.get('vary') || ''),
          `/${c.file} asked as ${c.accept}: ${c.encoding || 'as it is'}, ${length} of ${raw.length} bytes`);
  }
  const raw = fs.readFileSync(path.join(site, 'orbilo.wasm'));
  for (const [range, start, end] of [['bytes=0-0', 0, 0], ['bytes=100-199', 100, 199], ['bytes=-16', raw.length - 16, raw.length - 1]]) {
    const response = await fetch(`${root}orbilo.wasm`, {headers: {Range: range, 'Accept-Encoding': 'br'}});
    const body = Buffer.from(await response.arrayBuffer());
    check(response.status === 206 && body.equals(raw.subarray(start, end + 1)) &&
          response.headers.get('content-range') === `bytes ${start}-${end}/${raw.length}`,
          `a range request (${range}) gets those bytes of the file`);
  }
  for (const file of ['../CMakeLists.txt', 'orbilo.wasm.br', 'missing.js', '%2e%2e/%2e%2e/README.md'])
    check((await fetch(root + file)).status === 404, `/${file} is not served`);
}

// What the demo's page loads, compressed, as the browser counts it.
async function loadedBytes(browser, root) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`${root}?virtual&pause-at=1s`);
  await page.waitForSelector(stateIs('paused'), {timeout: Bound});
  const loaded = await page.evaluate(() => performance.getEntriesByType('resource').concat(performance.getEntriesByType('navigation'))
    .reduce((sum, entry) => sum + entry.transferSize, 0));
  check(loaded > 0 && loaded <= 200 * 1024, `the demo's page loads ${Math.round(loaded / 1024)} KB, at most 200 KB`);
  await context.close();
}

async function linksAndSeeks(page, root, moments) {
  // A link to 40 s, held there to compare: the same picture as the native run's at 40 s.
  await page.goto(`${root}?t=40s&pause-at=40s`);
  await page.waitForSelector(stateIs('paused'), {timeout: Bound});
  let now = await pageState(page);
  check(now.at === 40, `?t=40s opens the demo at 40 s (${now.at} s, the seek took ${now.seekMs} ms)`);
  await sameAsPng(page, moments[40], '?t=40s');

  // The hash form, and the link the page copies names the moment it is at.
  await page.goto(`${root}?virtual&pause-at=60s#t=60s`);
  await page.waitForSelector(stateIs('paused'), {timeout: Bound});
  await sameAsPng(page, moments[60], '#t=60s');
  const link = await copiedLink(page);
  check(/[?&]t=60s/.test(link), `"Copy link to this moment" gives a link to 60 s (${link})`);

  // Back to 10 s while paused: paused at 10 s, showing what the run showed there.
  await seekOnTimeline(page, 10);
  await page.waitForFunction(() => document.body.dataset.state === 'paused' &&
                             Number(document.body.dataset.emulatedTime) === 10, null, {timeout: Bound});
  now = await pageState(page);
  await sameAsPng(page, moments[10], `a seek from 60 s back to 10 s (${now.seekMs} ms)`);

  // ESC typed at 20 s ends the demo; a seek back to 19 s replays the run with that key, which
  // ends it at the very same moment.
  await page.goto(`${root}?virtual&pause-at=20s`);
  await page.waitForSelector(stateIs('paused'), {timeout: Bound});
  await page.focus('#stage');
  await page.keyboard.press('Escape');
  await page.click('#pause');
  await page.waitForSelector(stateIs('ended'), {timeout: Bound});
  const endedAt = (await pageState(page)).at;
  await seekOnTimeline(page, 19);
  await page.waitForFunction((endedAt) => document.body.dataset.state === 'ended' &&
                             Number(document.body.dataset.emulatedTime) === endedAt, endedAt, {timeout: Bound});
  check(true, `a seek back replays the key typed at 20 s: the run ends again at ${endedAt} s`);
  const typedLink = await copiedLink(page);
  check(/#input=fflD15(\.|$)/.test(typedLink), `the link keeps ESC's down at 20.001 s (${typedLink})`);

  // A link of the older form (whole keystrokes) still loads: ESC typed at 20 s ends the demo.
  await page.goto(`${root}?virtual&typed=41@20000000000`);
  await page.waitForSelector(stateIs('ended'), {timeout: Bound});
  const oldEnd = (await pageState(page)).at;
  check(oldEnd > 20 && oldEnd < 21 && (await page.textContent('#console')).includes('Power to the Gorurnment???'),
        `a link of the older form (typed=41@20000000000) still types ESC at 20 s: the demo ends at ${oldEnd} s`);
}

// The console text of a page, once it holds text.
const consoleHas = (page, text) => page.waitForFunction((text) => document.getElementById('console').textContent.includes(text),
                                                        text, {timeout: Bound, polling: 50});
const consoleText = (page) => page.textContent('#console');

// "Copy link to this moment", and the link it copied (the input list is packed on the way, which
// takes a moment of its own).
async function copiedLink(page) {
  await page.evaluate(() => delete document.body.dataset.link);
  await page.click('#copy-link');
  await page.waitForFunction(() => document.body.dataset.link !== undefined, null, {timeout: Bound});
  return page.evaluate(() => document.body.dataset.link);
}

// Pauses the page, then shows the same moment again two ways: a seek on the time line (which
// replays the run with everything put in so far) and the copied link opened anew. Returns what
// shown() gave at each, and the link.
async function replayedTwice(page, shown) {
  await page.click('#pause');
  await page.waitForSelector(stateIs('paused'), {timeout: Bound});
  const live = await shown();
  const at = (await pageState(page)).at;
  const moment = Math.ceil(at * 100) / 100;  // the time line's and the link's steps
  await seekOnTimeline(page, moment);
  await page.waitForFunction((moment) => document.body.dataset.state === 'paused' &&
                             Number(document.body.dataset.emulatedTime) === moment, moment, {timeout: Bound});
  const sought = await shown();
  const link = await copiedLink(page);
  const [address, fragment] = link.split('#');
  await page.goto(`${address}&pause-at=${moment}s#${fragment}`);
  await page.waitForSelector(stateIs('paused'), {timeout: Bound});
  const linked = await shown();
  return {live, sought, linked, link, at};
}

// The keys on the page go down and up through the machine's key table: Shift held round A gives
// the capital through INT 16h with Shift's flag, a held arrow key shows its make code at port 60h,
// repeated by the keyboard, then its break code, a key held while the page loses the focus goes up;
// a seek and a link replay all of it exactly.
async function keysOnThePage(browser, site) {
  const server = await serve(site);
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await consoleHas(page, 'ready');
    await page.focus('#stage');
    await page.keyboard.down('Shift');
    await consoleHas(page, '60h 2A');
    await page.keyboard.press('KeyA');
    await consoleHas(page, 'key 1E41');
    await page.keyboard.up('Shift');
    await consoleHas(page, '60h AA');
    const typed = await consoleText(page);
    check(/60h 2A\n[^]*key 1E41 A flags 02\n[^]*60h AA\n/.test(typed),
          'Shift+A on the page: Shift\'s make 2A at port 60h, the capital with the left Shift flag through INT 16h, ' +
          'then Shift\'s break AA');

    await page.keyboard.down('ArrowUp');
    await page.waitForFunction(() => (document.getElementById('console').textContent.match(/key 48E0/g) || []).length >= 3,
                               null, {timeout: Bound, polling: 50});
    await page.keyboard.up('ArrowUp');
    await consoleHas(page, '60h C8');
    const held = (await consoleText(page)).split('\n');
    const repeats = held.filter((line) => line.startsWith('key 48E0')).length;
    check(held.indexOf('60h 48') >= 0 && held.indexOf('60h 48') < held.indexOf('60h C8') && repeats >= 3,
          `a held arrow key: its make code 48 at port 60h, ${repeats} keystrokes by the keyboard's typematic, then its ` +
          'break code C8');

    await page.keyboard.down('KeyB');
    await consoleHas(page, '60h 30');
    await page.focus('#pause');
    await consoleHas(page, '60h B0');
    check(true, 'a key held while the picture loses the focus goes up in the machine (B\'s break B0)');
    await page.focus('#stage');

    const {live, sought, linked, link} = await replayedTwice(page, () => consoleText(page));
    check(sought === live, 'a seek replays the keys\' downs and ups: the program printed the same');
    check(linked === live, `the copied link replays them the same (${link.length} characters: ${link.slice(link.indexOf('#'))})`);

    // A key held through a seek back is let go in the run left behind: once the run sought has
    // passed the moment it went down, it is not held there (A is a small a, with no Shift).
    await page.click('#pause');
    await page.waitForSelector(stateIs('running'), {timeout: Bound});
    await page.focus('#stage');
    await page.evaluate(() => { document.getElementById('console').textContent = ''; });
    await page.keyboard.down('Shift');
    await consoleHas(page, '60h 2A');
    const heldFrom = await page.evaluate(() => Number(document.getElementById('timeline').value));
    await seekOnTimeline(page, 0.1);
    await page.waitForSelector(stateIs('running'), {timeout: Bound});
    await page.keyboard.up('Shift');
    await page.waitForFunction((heldFrom) => Number(document.getElementById('timeline').value) > heldFrom + 0.3, heldFrom,
                               {timeout: Bound});
    await page.evaluate(() => { document.getElementById('console').textContent = ''; });
    await page.keyboard.press('KeyA');
    await consoleHas(page, 'key 1E');
    const after = (await consoleText(page)).split('\n').find((line) => line.startsWith('key 1E'));
    check(after === 'key 1E61 a flags 00', `a key held through a seek is not held for ever in its replay (${after})`);
    await page.close();
  } finally {
    server.close();
  }
}

// The pointer over the picture is the PC's mouse, and a seek and a link replay it exactly: a
// drawing made on the page is drawn again the same, pixel for pixel.
async function mouseInReplays(browser, site) {
  const server = await serve(site);
  try {
    const page = await browser.newPage({viewport: {width: 1024, height: 860}});
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForSelector(stateIs('running'), {timeout: Bound});
    await page.waitForFunction(notBlank, null, {timeout: Bound, polling: 100});
    const box = await page.locator('#screen').boundingBox();
    const to = (x, y) => [box.x + box.width * x / 320, box.y + box.height * y / 200];
    await page.mouse.move(...to(90, 10));  // the colour strip: pick red (held as a hand holds a click)
    await page.mouse.down();
    for (let tenth = 0; tenth < 2; tenth++) {  // emulated time passes: the program's polls see the button
      const shown = await page.textContent('#clock');
      await page.waitForFunction((shown) => document.getElementById('clock').textContent !== shown, shown, {timeout: Bound});
    }
    await page.mouse.up();
    await page.mouse.move(...to(40, 60));
    await page.mouse.down();
    for (let i = 0; i <= 80; i++) {
      await page.mouse.move(...to(40 + 3 * i, 100 + 80 * Math.sin(i / 12)));
      await page.waitForTimeout(15);
    }
    // On down past the picture's bottom edge, and let go there: the PC's mouse stays at the edge
    // while the button is held, as the window's does.
    for (let i = 1; i <= 8; i++) {
      await page.mouse.move(...to(280, 130 + 15 * i));
      await page.waitForTimeout(15);
    }
    await page.mouse.up();
    await page.mouse.move(...to(300, 190));
    await page.waitForTimeout(300);
    let red = 0;
    const picture = async () => {
      const {rgb} = await emulatedPicture(page, 320, 200);
      red = 0;
      for (let i = 320 * 3 * 16; i < rgb.length; i += 3)
        red += rgb[i] === 170 && rgb[i + 1] === 0 && rgb[i + 2] === 0 ? 1 : 0;
      return require('crypto').createHash('sha256').update(Buffer.from(rgb)).digest('hex');
    };
    const {rgb} = await emulatedPicture(page, 320, 200);
    const bottom = rgb.slice(320 * 3 * 199).filter((v, i) => i % 3 === 0 && v === 170).length;
    check(bottom > 0, `a drag that leaves the picture goes on at its edge: the line reaches the bottom row (${bottom} pixels)`);
    const {live, sought, linked, link} = await replayedTwice(page, picture);
    check(red >= 200, `the mouse on the page draws: a red line of ${red} pixels below the colour strip`);
    check(sought === live, `a seek replays the mouse: the same drawing, pixel for pixel (${live.slice(0, 16)})`);
    check(linked === live && link.includes('#input=~'),
          `the copied link, its input packed, replays it the same (${link.length - link.indexOf('#')} characters of input)`);
    await page.close();
  } finally {
    server.close();
  }
}

async function endsAndRestarts(page, root) {
  await page.goto(`${root}?virtual&pause-at=3s`);
  await page.waitForSelector(stateIs('paused'), {timeout: Bound});
  const stage = async () => page.evaluate(() => JSON.stringify(document.getElementById('stage').getBoundingClientRect()));
  const before = await stage();
  check(await page.evaluate(() => document.activeElement.id) === 'stage', 'the picture has the keyboard from the start');
  await page.keyboard.press('Escape');
  await page.click('#pause');
  await page.waitForSelector(stateIs('ended'), {timeout: Bound});
  check(await stage() === before, 'the closing text moves nothing on the page');

  await page.focus('#stage');
  await page.keyboard.press('Tab');
  check(await page.evaluate(() => document.activeElement.id) !== 'stage', 'Tab leaves the picture');

  await page.click('#restart');
  await page.waitForFunction(() => document.body.dataset.state === 'ended' && document.body.dataset.runs === '2' &&
                             document.getElementById('console').textContent.includes('Power to the'), null,
                             {timeout: Bound});
  check(true, 'Restart after the end plays the demo again, to its end');
}

async function badLinks(page, root) {
  const cases = [
    {what: 'a time that is not one', query: '?t=soon', says: "'t=soon' is not a time", plays: true},
    {what: 'a program that is not there', query: '?program=nothing', says: "no program 'nothing'", plays: false},
    {what: 'keys the machine does not take', query: '?keys=esc@never', says: 'cannot do', plays: false},
  ];
  for (const c of cases) {
    await page.goto(`${root}${c.query}&virtual`);
    await page.waitForFunction(() => !document.getElementById('message').hidden, null, {timeout: Bound});
    const text = await page.evaluate(() => document.getElementById('message').textContent + document.body.textContent);
    check(text.includes(c.says) && !text.includes('--help') && !text.includes('Aborted('),
          `${c.what}: the page says so plainly ("${c.says}")`);
    if (c.plays)
      await page.waitForSelector(`${stateIs('running')}, ${stateIs('ended')}`, {timeout: Bound});
  }

  // A browser with WebAssembly switched off, and a module that is not there.
  const context = await page.context().browser().newContext();
  const bare = await context.newPage();
  await bare.addInitScript(() => { delete globalThis.WebAssembly; });
  await bare.goto(`${root}?virtual`);
  await bare.waitForSelector(stateIs('failed'), {timeout: Bound});
  check((await bare.textContent('#message')).includes('cannot run WebAssembly'),
        'a browser without WebAssembly: the page says so plainly');
  const missing = await context.newPage();
  await missing.route('**/orbilo.wasm', (route) => route.fulfill({status: 404, body: 'not found'}));
  await missing.goto(`${root}?virtual`);
  await missing.waitForSelector(stateIs('failed'), {timeout: Bound});
  check((await missing.textContent('#message')).includes('could not be loaded (the server said 404)'),
        'a module that fails to load: the page says which and why');
  await context.close();
}

async function phone(browser, root) {
  for (const viewport of [{width: 375, height: 667}, {width: 667, height: 375}, {width: 320, height: 568}]) {
    const context = await browser.newContext({viewport, hasTouch: true, isMobile: true, deviceScaleFactor: 2});
    const page = await context.newPage();
    await page.goto(`${root}?virtual&pause-at=2s`);
    await page.waitForSelector(stateIs('paused'), {timeout: Bound});
    const fits = await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth);
    check(fits, `${viewport.width} x ${viewport.height}: the page fits the width without zooming out`);
    await page.tap('#touch-keys button[data-code="Escape"]');
    await page.tap('#pause');
    await page.waitForSelector(stateIs('ended'), {timeout: Bound});
    check(true, `${viewport.width} x ${viewport.height}: the on-screen Esc, touched, ends the demo`);
    await context.close();
  }
}

async function programOnItsPage(browser, programSite, name, nativeProgram) {
  const server = await serve(programSite);
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/?virtual&pause-at=3s`);
    await page.waitForSelector(stateIs('paused'), {timeout: Bound});
    await page.waitForFunction(notBlank, null, {timeout: Bound, polling: 100});
    const title = await page.evaluate(() => [document.title, document.getElementById('title').textContent]);
    check(title[0] === name && title[1] === name, `${name} plays on a page of its own, by its name (${title})`);
    await page.keyboard.press('Escape');
    await page.click('#pause');
    await page.waitForSelector(stateIs('ended'), {timeout: Bound});
    check(true, `${name}'s page has the same controls: ESC on its keyboard ends it`);
    if (nativeProgram)
      await gifOfWhatWasWatched(page, nativeProgram, name.toLowerCase());
    await page.close();
  } finally {
    server.close();
  }
}

main().then(() => console.log('browser test: all passed'), (error) => {
  console.error(`FAIL: ${error.message}`);
  process.exit(1);
});
