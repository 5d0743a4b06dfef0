#!/usr/bin/env node
// The page's and the WebAssembly build's figures, each a ratio or a time measured here, in one
// run:
//   - the module's own start under Node: the runner's --run-for 0 less node -e '' (medians of
//     interleaved pairs);
//   - the whole demo on virtual time under Node against the native build, each less its own
//     --run-for 0 (start-up excluded);
//   - in headless Chromium: a seek to moments across the demo, the first frame after the
//     module's load, and the page's CPU while it plays against a minimal page that draws a
//     320 x 200 canvas scaled up at 60 Hz.
//
//   node bench/web_bench.js SITE_DIR NATIVE_BUILD_DIR [SECONDS]
//
// SECONDS (default 10) is the span of each CPU measurement. Needs scripts/web.sh's build and
// tests/web's playwright-core (npm ci there).
'use strict';

const {execFileSync, spawnSync} = require('child_process');
const fs = require('fs');
const path = require('path');

const [site, native, span = '10'] = process.argv.slice(2);
if (!site || !native) {
  process.stderr.write('usage: web_bench.js SITE_DIR NATIVE_BUILD_DIR [SECONDS]\n');
  process.exit(2);
}
const root = path.resolve(__dirname, '..');
const runNode = path.join(root, 'host/web/run_node.js');
const demoModule = path.join(site, 'orbilo.js');
const orbilo = path.join(native, 'orbilo');

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
function wallMs(command, args) {
  const start = process.hrtime.bigint();
  // Output to a pipe: the runner takes a read-write /dev/null on descriptor 1 for a closed one.
  const result = spawnSync(command, args, {stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 1 << 26});
  if (result.status !== 0)
    throw new Error(`${command} ${args.join(' ')} exited ${result.status}`);
  return Number(process.hrtime.bigint() - start) / 1e6;
}
// Medians of the commands' wall times, run in turn count times.
function interleaved(count, commands) {
  const times = commands.map(() => []);
  for (let i = 0; i < count; i++)
    commands.forEach(([command, args], k) => times[k].push(wallMs(command, args)));
  return times.map(median);
}

function nodeFigures() {
  const [bare, start] = interleaved(31, [['node', ['-e', '']], ['node', [runNode, demoModule, '--run-for', '0']]]);
  console.log(`node start: node -e '' ${bare.toFixed(1)} ms, the runner's --run-for 0 ${start.toFixed(1)} ms: ` +
              `the module's own start ${(start - bare).toFixed(1)} ms (goal: at most 25 ms)`);
  const scratch = fs.mkdtempSync(path.join(require('os').tmpdir(), 'web-bench-'));
  const hashes = path.join(scratch, 'hashes.txt');
  const [nativeStart, nativeWhole, nativePlain, webStart, webWhole, webPlain] = interleaved(7, [
    [orbilo, ['--headless', '--run-for', '0']],
    [orbilo, ['--headless', '--frame-hashes', `${hashes}.native`]],
    [orbilo, ['--headless']],
    ['node', [runNode, demoModule, '--run-for', '0']],
    ['node', [runNode, demoModule, '--frame-hashes', hashes]],
    ['node', [runNode, demoModule]],
  ]);
  fs.rmSync(scratch, {recursive: true, force: true});
  const ratio = (what, nativeMs, webMs) => {
    const nativeRun = nativeMs - nativeStart, webRun = webMs - webStart;
    console.log(`whole demo ${what}, virtual time, start-up excluded: native ${nativeRun.toFixed(0)} ms, ` +
                `WebAssembly under Node ${webRun.toFixed(0)} ms: ${(webRun / nativeRun).toFixed(2)}x (goal: at most ` +
                `2x; with start-up ${(webMs / nativeMs).toFixed(2)}x)`);
  };
  ratio('with its frame hashes', nativeWhole, webWhole);
  ratio('played alone', nativePlain, webPlain);
}

// The CPU time of a process's descendants (the browser's processes, for this one), in ms, from
// /proc.
function descendantsCpuMs(pid) {
  const ticks = 100;  // USER_HZ
  let total = 0;
  const children = (id) => {
    try {
      return fs.readFileSync(`/proc/${id}/task/${id}/children`, 'utf8').trim().split(/\s+/).filter(Boolean).map(Number);
    } catch {
      return [];
    }
  };
  const visit = (id) => {
    try {
      const fields = fs.readFileSync(`/proc/${id}/stat`, 'utf8').split(') ')[1].split(' ');
      total += (Number(fields[11]) + Number(fields[12])) * 1000 / ticks;
    } catch {
      return;
    }
    children(id).forEach(visit);
  };
  children(pid).forEach(visit);
  return total;
}

const MinimalPage = `<!doctype html><html><body style="margin:0;background:#000">
<canvas id="screen" style="display:block"></canvas><script>
const source = document.createElement('canvas'); source.width = 320; source.height = 200;
const screen = document.getElementById('screen');
const box = Math.min(innerWidth, innerHeight * 4 / 3);
screen.width = 320 * Math.ceil(box / 320); screen.height = 200 * Math.ceil(box * 3 / 4 / 200);
screen.style.width = box + 'px'; screen.style.height = box * 3 / 4 + 'px';
const pixels = new Uint8ClampedArray(320 * 200 * 4);
for (let i = 0; i < pixels.length; i += 4) { pixels[i] = i & 255; pixels[i + 3] = 255; }
function draw() {
  requestAnimationFrame(draw);
  source.getContext('2d').putImageData(new ImageData(pixels, 320, 200), 0, 0);
  const c = screen.getContext('2d'); c.imageSmoothingEnabled = false;
  c.drawImage(source, 0, 0, screen.width, screen.height);
}
requestAnimationFrame(draw);
</script></body></html>`;

async function browserFigures() {
  const {chromium} = require(path.join(root, 'tests/web/node_modules/playwright-core'));
  const {serve} = require(path.join(root, 'host/web/serve.js'));
  const server = await serve(site);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({executablePath: '/usr/bin/chromium', headless: true,
                                         args: ['--no-sandbox']});
  try {
    const page = await browser.newPage({viewport: {width: 1024, height: 860}});
    const seeks = [];
    for (const at of [10, 40, 71]) {
      await page.goto(`${base}?t=${at}s&pause-at=${at}s`);
      await page.waitForSelector('body[data-state="paused"]', {timeout: 60000});
      seeks.push(Number(await page.evaluate(() => document.body.dataset.seekMs)));
    }
    console.log(`page: a seek from the start to 10, 40 and 71 s takes ${seeks.join(', ')} ms (goal: within 1,000 ms)`);

    const firsts = [];
    for (let i = 0; i < 5; i++) {
      await page.goto(`${base}?virtual&pause-at=5s`);
      await page.waitForSelector('body[data-state="paused"]', {timeout: 60000});
      firsts.push(await page.evaluate(() => {
        const wasm = performance.getEntriesByType('resource').find((e) => e.name.endsWith('.wasm'));
        return Number(document.body.dataset.firstFrameAt) - wasm.responseEnd;
      }));
    }
    console.log(`page: the first frame shows ${median(firsts).toFixed(0)} ms after the module has loaded ` +
                `(median of 5; goal: within 100 ms)`);

    const cpuOf = async (url) => {
      const context = await browser.newContext({viewport: {width: 1024, height: 860}});
      const tab = await context.newPage();
      if (url)
        await tab.goto(url);
      else
        await tab.setContent(MinimalPage);
      await tab.waitForTimeout(1000);  // start-up is left out
      const before = descendantsCpuMs(process.pid);
      const start = Date.now();
      await tab.waitForTimeout(Number(span) * 1000);
      const used = (descendantsCpuMs(process.pid) - before) / (Date.now() - start);
      await context.close();
      return used;
    };
    const minimal = [], player = [];
    for (let i = 0; i < 3; i++) {
      minimal.push(await cpuOf(null));
      player.push(await cpuOf(`${base}?t=5s`));
    }
    const [m, p] = [median(minimal), median(player)];
    console.log(`page: CPU while it plays ${(p * 100).toFixed(0)} % of a core, the minimal page ` +
                `${(m * 100).toFixed(0)} %: ${(p / m).toFixed(2)}x (goal: at most 1.1x)`);
  } finally {
    await browser.close();
    server.close();
  }
}

nodeFigures();
browserFigures().catch((error) => {
  console.error(`web_bench: ${error.message}`);
  process.exit(1);
});
