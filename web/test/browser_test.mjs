// The web build in a real browser: Debian's Chromium, headless, driven by playwright-core (never a
// browser of its own). It serves build-web/ on localhost, then plays the page as a child and a parent
// would: taps with the mouse and with several fingers, hears each sound start in the frame of its tap,
// lets the language screen fetch a pack from the served pack folder, reloads and finds the language
// kept, goes offline and still starts, and compares screenshots with the desktop build's for the same
// script. It prints the figures it measured and ends with "N passed, N failed".
//
//   node browser_test.mjs [--web build-web] [--native build] [--shots DIR]
//   DINDOLO_CHROMIUM=/path/to/chromium picks the browser (default: chromium on PATH).
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const arg = (name, fallback) => {
  const i = process.argv.indexOf('--' + name);
  return i > 0 ? path.resolve(process.argv[i + 1]) : fallback;
};
const webDir = arg('web', path.join(repo, 'build-web'));
const nativeDir = arg('native', path.join(repo, 'build'));
const shotsDir = arg('shots', path.join(webDir, 'shots'));
const tour = path.join(repo, 'tests', 'scenario', 'tour');
fs.mkdirSync(shotsDir, { recursive: true });

function findChromium() {
  if (process.env.DINDOLO_CHROMIUM) return process.env.DINDOLO_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    const found = spawnSync('sh', ['-c', 'command -v ' + name], { encoding: 'utf8' });
    if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
  }
  return null;
}

// ---- a plain static server for the page and its pack folder ----
const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm',
                 '.data': 'application/octet-stream', '.zip': 'application/zip', '.png': 'image/png',
                 '.webmanifest': 'application/manifest+json', '.json': 'application/json' };
const served = [];
function serve(root) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const rel = decodeURIComponent(url.pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.resolve(root, rel);
    served.push(rel);
    if (!file.startsWith(path.resolve(root) + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
                         'Content-Length': fs.statSync(file).size, 'Cache-Control': 'no-cache' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- the cases ----
let passed = 0, failed = 0;
const figures = [];
function check(ok, what) {
  if (ok) {
    passed++;
    console.log('ok   ' + what);
  } else {
    failed++;
    console.log('FAIL ' + what);
  }
  return ok;
}
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : NaN;
};
const pct = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(s.length * p))] : NaN;
};

async function waitFrames(page, count) {
  const start = await page.evaluate(() => window.dindolo.frame);
  await page.waitForFunction((n) => window.dindolo.frame >= n, start + count, { timeout: 60000 });
}

async function open(context, query) {
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log('  page error: ' + e.message));
  await page.goto(base + 'index.html?' + query);
  await page.waitForFunction(() => window.dindolo && window.dindolo.frame >= 1, null, { timeout: 60000 });
  return page;
}

// The presses the page noted, each with the game frame that saw it, and the sounds started then.
async function tapAndHear(page, x, y, how) {
  const before = await page.evaluate(() => window.dindolo.presses.length);
  if (how === 'mouse') {
    await page.mouse.move(x, y);
    await page.mouse.down();
    await waitFrames(page, 3);
    await page.mouse.up();
  }
  await page.waitForFunction((n) => window.dindolo.presses.length > n && window.dindolo.presses[n].frame !== null,
                             before, { timeout: 10000 });
  await waitFrames(page, 2);
  return page.evaluate((n) => {
    const press = window.dindolo.presses[n];
    const sounds = window.dindolo.records.sounds.filter((s) => s.op === 'play' && s.frame === press.frame);
    return { frame: press.frame, sounds: sounds.map((s) => s.name) };
  }, before);
}

// A second finger comes down on another key while the first still holds its own, through the
// browser's own touch input.
async function twoFingers(page, cdp, a, b) {
  const before = await page.evaluate(() => window.dindolo.presses.length);
  const first = { x: a[0], y: a[1], id: 1 }, second = { x: b[0], y: b[1], id: 2 };
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [first] });
  await waitFrames(page, 8);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [first, second] });
  await waitFrames(page, 8);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForFunction((n) => window.dindolo.presses.length >= n + 2 &&
                             window.dindolo.presses.slice(n).every((p) => p.frame !== null), before, { timeout: 10000 });
  await waitFrames(page, 2);
  return page.evaluate((n) => window.dindolo.presses.slice(n).map((p) => ({
    frame: p.frame,
    sounds: window.dindolo.records.sounds.filter((s) => s.op === 'play' && s.frame === p.frame).map((s) => s.name),
  })), before);
}

// The tour routes of the desktop's screenshots (tests/scenario/tour), each played headless by the
// native build and by the page from the same script, seed, clock and save files.
const routeOptions = (route) => ({ seed: String(route.seed ?? 3), clock: route.clock ?? '2026-12-30T10:00:00',
                                   platform: route.platform ?? 'android', lang: route.device_language ?? 'en' });
const shotName = (shot) => shot.name ?? shot.scene;

const scriptFile = (route) => {
  if (!route.scriptText) return path.join(tour, route.script);
  const file = path.join(os.tmpdir(), 'dindolo-' + route.name + '.jsonl');
  fs.writeFileSync(file, route.scriptText);
  return file;
};

function nativeShots(route, dir) {
  const save = fs.mkdtempSync(path.join(os.tmpdir(), 'dindolo-native-'));
  for (const [name, text] of Object.entries(route.save || {})) fs.writeFileSync(path.join(save, name), text);
  const o = routeOptions(route);
  execFileSync(path.join(nativeDir, 'dindolo'), [
    '--headless', '--frames', String(route.frames), '--script', scriptFile(route),
    ...(route.network === 'off' ? ['--network', 'off'] : []),
    '--sounds', path.join(dir, route.name + '_native.sounds.jsonl'), '--scenes', path.join(dir, route.name + '_native.scenes.jsonl'),
    '--save-dir', save, '--data-dir', path.join(nativeDir, 'data'), '--seed', o.seed, '--clock', o.clock,
    '--platform', o.platform, '--device-language', o.lang, '--display', '576x1024',
    ...route.shots.flatMap((s) => ['--screenshot', s.frame + ':' + path.join(dir, shotName(s) + '_native.png')])],
    { env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' }, stdio: ['ignore', 'ignore', 'pipe'] });
  fs.rmSync(save, { recursive: true, force: true });
}

async function webShots(browser, route, dir) {
  const context = await browser.newContext({ viewport: { width: 576, height: 1024 }, deviceScaleFactor: 1 });
  const script = fs.readFileSync(scriptFile(route), 'utf8');
  await context.addInitScript(([s, save]) => {
    window.dindoloScript = s;
    window.dindoloSave = save;
  }, [script, route.save || {}]);
  const query = new URLSearchParams({ ...routeOptions(route), headless: '1', offline: 'no', frames: String(route.frames),
                                      ...(route.network === 'off' ? { network: 'off' } : {}),
                                      display: '576x1024' });
  for (const s of route.shots) query.append('screenshot', s.frame + ':' + shotName(s));
  const page = await open(context, query.toString());
  await page.waitForFunction(() => window.dindolo.ended, null, { timeout: 120000 });
  const results = [];
  for (const s of route.shots) {
    const name = shotName(s);
    const bytes = await page.evaluate((n) => Array.from(window.Module.FS.readFile('/tmp/' + n + '.png')), name);
    const web = path.join(dir, name + '_web.png');
    fs.writeFileSync(web, Buffer.from(bytes));
    const native = fs.readFileSync(path.join(dir, name + '_native.png')).toString('base64');
    // Compared in the page, which decodes PNGs itself.
    const diff = await page.evaluate(async ([a, b]) => {
      const decode = async (b64) => {
        const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
        const c = new OffscreenCanvas(bitmap.width, bitmap.height);
        const g = c.getContext('2d');
        g.drawImage(bitmap, 0, 0);
        return g.getImageData(0, 0, bitmap.width, bitmap.height);
      };
      const x = await decode(a), y = await decode(b);
      if (x.width !== y.width || x.height !== y.height) return { size: false };
      let off = 0, total = 0;
      for (let i = 0; i < x.data.length; i += 4) {
        let d = 0;
        for (let k = 0; k < 3; k++) d = Math.max(d, Math.abs(x.data[i + k] - y.data[i + k]));
        total += d;
        if (d > 48) off++;
      }
      const n = x.data.length / 4;
      return { size: true, off: off / n, mean: total / n };
    }, [Buffer.from(bytes).toString('base64'), native]);
    results.push({ name, frame: s.frame, web, ...diff });
  }
  const records = await page.evaluate(() => ({ sounds: window.dindolo.records.sounds, scenes: window.dindolo.records.scenes }));
  await context.close();
  return { shots: results, records };
}

const chromiumPath = findChromium();
if (!chromiumPath) {
  console.log('browser test skipped: no chromium on PATH (apt-get install chromium, or set DINDOLO_CHROMIUM)');
  process.exit(0);
}
for (const need of ['index.html', 'dindolo.js', 'dindolo.wasm', 'dindolo.data', 'packs/de.zip']) {
  if (!fs.existsSync(path.join(webDir, need))) {
    console.log('browser test: ' + path.join(webDir, need) + ' is missing; build the page first (scripts/web --build-only)');
    process.exit(1);
  }
}

const server = await serve(webDir);
const base = 'http://127.0.0.1:' + server.address().port + '/';
const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
if (process.getuid?.() === 0) flags.push('--no-sandbox');
// headless: true has playwright-core pass --headless, and a fresh temporary --user-data-dir, itself.
const browser = await chromium.launch({ executablePath: chromiumPath, headless: true,
                                        args: flags.filter((f) => f !== '--headless') });
console.log('browser: ' + chromiumPath + ' ' + browser.version());

try {
  // ---- the phone: first frame, taps, sounds in the frame of the tap, several fingers ----
  {
    const context = await browser.newContext({ viewport: { width: 576, height: 1024 }, deviceScaleFactor: 1, hasTouch: true });
    const page = await open(context, 'seed=3&platform=android&lang=en&clock=2026-12-30T10:00:00');
    const first = await page.evaluate(() => ({ first: window.dindolo.firstFrameAt, runtime: window.dindolo.runtimeAt }));
    figures.push('time to first frame, first visit: ' + first.first.toFixed(0) + ' ms after navigation' +
                 ' (runtime ready at ' + first.runtime.toFixed(0) + ' ms)');
    check(await page.evaluate(() => window.dindolo.records.scenes[0]?.scene) === 'main', 'a fresh page opens on the phone');
    check(await page.evaluate(() => window.dindolo.audio.kind) === 'worklet', 'the audio plays through an audio worklet');
    await waitFrames(page, 150);  // the side panel's peek is over
    const wheel = await tapAndHear(page, 114, 831.6, 'mouse');
    check(wheel.frame !== null, 'the mode wheel saw the mouse press (frame ' + wheel.frame + ')');
    await waitFrames(page, 60);
    const keys = [[96, 377], [288, 377], [480, 377], [96, 487], [288, 487], [480, 487]];
    let heard = 0;
    const latencies = [];
    for (const [x, y] of keys) {
      await page.evaluate(() => window.dindolo.armLatency());
      const r = await tapAndHear(page, x, y, 'mouse');
      if (r.sounds.length > 0) heard++;
      else console.log('  key at ' + x + ',' + y + ': no sound in frame ' + r.frame);
      await page.waitForFunction((n) => window.dindolo.audio.latencies.length >= n, latencies.length + 1, { timeout: 5000 })
        .then(async () => latencies.push(await page.evaluate(() => window.dindolo.audio.latencies.at(-1))))
        .catch(() => console.log('  no onset heard for the key at ' + x + ',' + y));
      await waitFrames(page, 40);
    }
    check(heard === keys.length, 'every key tapped with the mouse started its sound in the frame of the tap (' +
          heard + '/' + keys.length + ')');
    const cdp = await context.newCDPSession(page);
    const two = await twoFingers(page, cdp, [96, 597], [480, 597]);
    check(two.length === 2 && two[0].frame !== two[1].frame && two.every((p) => p.sounds.length > 0),
          'a second finger on another key, the first still down, starts its own sound in its frame (' +
          JSON.stringify(two) + ')');
    if (latencies.length) {
      const part = (key) => latencies.map((l) => l[key]);
      const say = (key) => 'median ' + median(part(key)).toFixed(1) + ' ms, max ' + Math.max(...part(key)).toFixed(1) + ' ms';
      figures.push('tap to sound through Web Audio, ' + latencies.length + ' taps: press event to the frame that saw it ' +
                   say('toFrame') + '; to the first sample in the audio worklet ' + say('toWorklet') +
                   '; to that sample at the speaker, as the browser reports its output timing, ' + say('ms'));
    }
    check(latencies.length >= keys.length / 2, 'the onset of the tapped sounds reached the audio output');
    // The page's whole main thread as well (the browser's own work around each frame included).
    await cdp.send('Performance.enable');
    const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const taskBefore = await task();
    const before = await page.evaluate(() => ({ frame: window.dindolo.frame, at: performance.now(),
                                                underruns: window.dindolo.audio.underruns }));
    await waitFrames(page, 300);
    const taskAfter = await task();
    const stats = await page.evaluate(() => ({ ms: window.dindolo.frameMs.slice(-300), audio: window.dindolo.audio,
                                               frame: window.dindolo.frame, at: performance.now() }));
    figures.push('frame rate on the phone screen: ' + ((stats.frame - before.frame) * 1000 / (stats.at - before.at)).toFixed(1) +
                 ' game frames a second over ' + ((stats.at - before.at) / 1000).toFixed(1) + ' s; audio underruns meanwhile: ' +
                 (stats.audio.underruns - before.underruns) + ' blocks of 128 frames');
    figures.push('frame CPU on the phone screen (run_frame, last 300 frames, SwiftShader): median ' +
                 median(stats.ms).toFixed(2) + ' ms, p95 ' + pct(stats.ms, 0.95).toFixed(2) + ' ms; the page\'s main ' +
                 'thread busy ' + (1000 * (taskAfter - taskBefore) / (stats.frame - before.frame)).toFixed(2) +
                 ' ms a frame (Chromium\'s TaskDuration; audio pulls and the browser\'s own work included)');
    // A rotation or a resized window: the canvas and the game's frame follow, and the game goes on.
    await page.setViewportSize({ width: 1024, height: 768 });
    await waitFrames(page, 20);
    const turned = await page.evaluate(() => ({ w: document.getElementById('canvas').width,
                                                h: document.getElementById('canvas').height }));
    check(turned.w === 1024 && turned.h === 768, 'the frame follows a resized window (' + turned.w + 'x' + turned.h + ')');
    figures.push('audio: ' + JSON.stringify({ target: stats.audio.target, base: stats.audio.baseLatency,
                                              output: stats.audio.outputLatency, underruns: stats.audio.underruns }));
    await context.close();
  }

  // ---- where audio worklets are not allowed (plain http from another machine): the script processor ----
  {
    const context = await browser.newContext({ viewport: { width: 576, height: 1024 }, deviceScaleFactor: 1 });
    await context.addInitScript(() => {
      Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { get: () => undefined });
    });
    const page = await open(context, 'seed=3&platform=android&lang=en&offline=no');
    await waitFrames(page, 120);
    await tapAndHear(page, 114, 831.6, 'mouse');
    await waitFrames(page, 60);
    const before = await page.evaluate(() => window.dindolo.audio.pulled);
    const key = await tapAndHear(page, 96, 377, 'mouse');
    await waitFrames(page, 30);
    const after = await page.evaluate(() => ({ kind: window.dindolo.audio.kind, pulled: window.dindolo.audio.pulled }));
    check(after.kind === 'script-processor' && after.pulled > before && key.sounds.length > 0,
          'without a worklet the mixer plays through a script processor (' + JSON.stringify({ ...after, before }) + ')');
    await context.close();
  }

  // ---- a pack from the served pack folder; a reload keeps the language; offline after the first visit ----
  {
    const context = await browser.newContext({ viewport: { width: 576, height: 1024 }, deviceScaleFactor: 1 });
    const page = await open(context, 'seed=3&platform=android&lang=de');
    // The first start passes through the language screen, which fetches the pack, then opens the phone.
    await page.waitForFunction(() => {
      const scenes = window.dindolo.records.scenes.map((s) => s.scene);
      return scenes.includes('lang') && scenes.lastIndexOf('main') > scenes.indexOf('lang');
    }, null, { timeout: 60000 });
    const scenes = await page.evaluate(() => window.dindolo.records.scenes.map((s) => s.scene));
    check(scenes.includes('lang'), 'a German device meets the language screen first (' + scenes.join(' > ') + ')');
    check(served.includes('packs/de.zip'), 'the German pack came from the served pack folder');
    const installed = await page.evaluate(() => window.Module.FS.analyzePath('/save/de/.installed').exists);
    check(installed, 'the pack is installed in the save area');
    await waitFrames(page, 60);
    await page.waitForFunction(() => window.dindolo.saves > 0 && !window.dindolo.savePending, null, { timeout: 10000 });
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await page.waitForFunction(() => window.dindolo && window.dindolo.frame >= 5, null, { timeout: 60000 });
    const again = await page.evaluate(() => ({ scenes: window.dindolo.records.scenes.map((s) => s.scene),
                                               first: window.dindolo.firstFrameAt,
                                               pack: window.Module.FS.analyzePath('/save/de/.installed').exists,
                                               ini: new TextDecoder().decode(window.Module.FS.readFile('/save/lang_new.ini')) }));
    check(/lang\s*=\s*"?de/.test(again.ini), 'the chosen language is kept in the save area (' + again.ini.trim() + ')');
    check(!again.scenes.includes('lang') && again.scenes[0] === 'main' && again.pack,
          'after a reload the phone opens at once with the pack kept (' +
          again.scenes.join(' > ') + ')');
    figures.push('time to first frame, page and data from the offline copy: ' + again.first.toFixed(0) + ' ms');
    await context.setOffline(true);
    await page.reload();
    const offline = await page.waitForFunction(() => window.dindolo && window.dindolo.frame >= 5, null, { timeout: 60000 })
      .then(() => true, () => false);
    check(offline, 'offline, the page still starts from its offline copy');
    await context.close();
  }

  // ---- every scene of the desktop's tour, from the same scripts: the phone, calls, messages, the phone
  // book, the languages, the grown-up check, the menus and dances, and every game ----
  {
    const routes = JSON.parse(fs.readFileSync(path.join(tour, 'routes.json'), 'utf8')).routes;
    // And one the tour has not: a Hebrew device offline taps its flag, and the banner says, right to
    // left, in the browser's own canvas text, that there is no connection.
    routes.push({ name: 'offline_banner_he', scriptText: '{"frame":200,"tap":{"x":165,"y":98}}\n', frames: 300,
                  device_language: 'he', network: 'off', shots: [{ frame: 260, name: 'offline_banner_he' }] });
    for (const route of routes.filter((r) => (r.shots || []).length)) {
      nativeShots(route, shotsDir);
      const played = await webShots(browser, route, shotsDir);
      // What the child hears and where the game goes: the same records, frame for frame.
      const lines = (f) => fs.readFileSync(path.join(shotsDir, route.name + f), 'utf8').split('\n').filter(Boolean)
        .map((l) => JSON.stringify(JSON.parse(l)));
      const same = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);
      const webSounds = played.records.sounds.map((r) => JSON.stringify(r));
      const nativeSounds = lines('_native.sounds.jsonl');
      check(same(webSounds, nativeSounds) && same(played.records.scenes.map((r) => JSON.stringify(r)),
                                                  lines('_native.scenes.jsonl')),
            'route ' + route.name + ': the page plays the same ' + nativeSounds.length + ' sound records and enters the ' +
            'same scenes in the same frames as the desktop' +
            (same(webSounds, nativeSounds) ? '' : ' (first difference: ' +
             JSON.stringify([webSounds.find((x, i) => x !== nativeSounds[i]), nativeSounds.find((x, i) => x !== webSounds[i])]) + ')'));
      for (const r of played.shots) {
        check(r.size && r.off < 0.03, 'route ' + route.name + ', frame ' + r.frame + ': the page draws what the desktop ' +
              'draws (' + (r.size ? (100 * r.off).toFixed(2) + '% of pixels off by more than 48, mean difference ' +
              r.mean.toFixed(2) : 'sizes differ') + '): ' + r.web);
      }
    }
  }
} finally {
  await browser.close();
  server.close();
}

const wasm = fs.readFileSync(path.join(webDir, 'dindolo.wasm'));
figures.push('sizes: dindolo.wasm ' + (wasm.length / 1048576).toFixed(2) + ' MiB, gzip -9 ' +
             (zlib.gzipSync(wasm, { level: 9 }).length / 1048576).toFixed(2) + ' MiB, brotli ' +
             (zlib.brotliCompressSync(wasm).length / 1048576).toFixed(2) + ' MiB; dindolo.js ' +
             (fs.statSync(path.join(webDir, 'dindolo.js')).size / 1024).toFixed(0) + ' KiB; dindolo.data ' +
             (fs.statSync(path.join(webDir, 'dindolo.data')).size / 1048576).toFixed(1) + ' MiB');
console.log('figures:');
for (const f of figures) console.log('  ' + f);
console.log(passed + ' passed, ' + failed + ' failed');
process.exit(failed ? 1 : 0);
