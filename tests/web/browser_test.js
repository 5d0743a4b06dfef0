#!/usr/bin/env node
// The page in Debian's headless Chromium, as a user would see it:
//   - played in real time, the canvas shows a picture that is not blank;
//   - in the test mode on virtual time, the canvas at 7 s is the native build's PNG of 7 s, pixel
//     for pixel, and a screenshot is an indexed PNG of that moment;
//   - ESC, typed on the page, ends the demo: the closing lines show, and the canvas is the native
//     build's final text screen;
//   - ?program= plays an example.
//
//   node tests/web/browser_test.js SITE_DIR NATIVE_BUILD_DIR SCRATCH_DIR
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

const [site, nativeBuild, scratch] = process.argv.slice(2);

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

    await page.click('#screen');
    await page.keyboard.press('Escape');
    await page.click('#pause');
    await page.waitForSelector('body[data-state="ended"]', {timeout: Bound});
    const text = await page.textContent('#console');
    check(text.includes('Power to the Gorurnment???') &&
          text.includes('Extra Greetings to the people who made the HSC songs!!!'),
          'ESC ends the demo with its two closing lines');
    await sameAsPng(page, ended, 'after ESC');

    await page.goto(`${root}?program=sprites_layers&virtual&pause-at=2s`);
    await page.waitForSelector('body[data-state="paused"]', {timeout: Bound});
    await page.waitForFunction(notBlank, null, {timeout: Bound, polling: 100});
    check(true, '?program=sprites_layers plays the example');

    check(problems.length === 0, `no script errors on the page (${problems.join('; ')})`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().then(() => console.log('browser test: all passed'), (error) => {
  console.error(`FAIL: ${error.message}`);
  process.exit(1);
});
