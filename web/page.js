// The page around the web build: starts the program with options from the address, keeps the save
// area in IndexedDB, plays the mixer's blocks through Web Audio, draws text for the program, and keeps
// what the program reports in window.dindolo for tests and for the console.
(function () {
  'use strict';
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const bar = document.getElementById('bar');
  const kKeep = 5000;  // records kept per channel

  const state = (window.dindolo = {
    bootAt: performance.now(),
    firstFrameAt: null,
    frame: -1,
    frameMs: [],
    records: { events: [], sounds: [], scenes: [], notifications: [], misses: [], log: [] },
    presses: [],  // {time, frame}: each press of a finger or the mouse and the game frame that saw it
    audio: { kind: 'none', state: 'closed', underruns: 0, target: 0, pulled: 0, latencies: [] },
    saves: 0,
    savePending: false,
    started: false,
    ended: false,
  });

  function showStatus(text) {
    if (!status) return;
    const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
    if (m && bar) bar.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
    status.dataset.text = text || '';
  }

  // ---- the save area: IndexedDB behind /save, copied back after every write ----
  let syncing = false, syncAgain = false, syncSoon = false;
  function syncSave() {
    if (syncing) {
      syncAgain = true;
      state.savePending = true;
      return;
    }
    syncing = true;
    state.savePending = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      state.savePending = syncAgain;
      if (err) console.warn('dindolo: the save area could not be stored', err);
      else state.saves++;
      if (syncAgain) {
        syncAgain = false;
        syncSave();
      }
    });
  }

  // Any change under /save (a stream the program wrote itself, a folder made or removed) is copied back
  // too, right after the code that made it has run.
  function noteSaveChange(...paths) {
    if (!paths.some((p) => typeof p === 'string' && p.startsWith('/save/')) || syncSoon) return;
    syncSoon = true;
    state.savePending = true;
    setTimeout(() => {
      syncSoon = false;
      syncSave();
    }, 0);
  }

  // ---- Web Audio ----
  const audio = { ctx: null, node: null, frames: 256, running: false, pendingArm: null };
  function pull(frames) {
    state.audio.pulled += frames;
    const ptr = Module._dindolo_audio_render(frames);
    return Module.HEAPF32.slice(ptr >> 2, (ptr >> 2) + frames * 2);
  }
  function contextToPage(t) {
    const ts = audio.ctx.getOutputTimestamp ? audio.ctx.getOutputTimestamp() : null;
    if (!ts || !ts.performanceTime) return performance.now() + (t - audio.ctx.currentTime) * 1000;
    return ts.performanceTime + (t - ts.contextTime) * 1000;
  }
  async function startWorklet(target) {
    await audio.ctx.audioWorklet.addModule('audio-worklet.js');
    const node = new AudioWorkletNode(audio.ctx, 'dindolo-output', {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2], processorOptions: { target },
    });
    node.port.onmessage = (e) => {
      const m = e.data;
      if (m.need) {
        const samples = pull(m.need);
        node.port.postMessage({ samples }, [samples.buffer]);
        state.audio.underruns = m.underruns;
      } else if (m.onset !== undefined && audio.pendingArm) {
        // `left`: when the worklet had the sound's first sample in hand (its message arrives at once);
        // `heard`: when the browser says that sample reaches the speaker.
        const left = performance.now();
        const press = audio.pendingArm;
        audio.pendingArm = null;
        const heard = contextToPage(m.onset);
        state.audio.latencies.push({ press, ms: heard - press.time, toWorklet: left - press.time,
                                     toFrame: press.appliedAt - press.time });
      }
    };
    node.connect(audio.ctx.destination);
    audio.node = node;
    state.audio.kind = 'worklet';
  }
  function startScriptProcessor() {
    // Pages that are not a secure context (a tablet on plain http) get no worklet; this runs on the
    // page's thread and mixes straight into the browser's buffer.
    const node = audio.ctx.createScriptProcessor(1024, 0, 2);
    node.onaudioprocess = (e) => {
      const l = e.outputBuffer.getChannelData(0), r = e.outputBuffer.getChannelData(1);
      const s = pull(l.length);
      for (let i = 0; i < l.length; i++) {
        l[i] = s[2 * i];
        r[i] = s[2 * i + 1];
      }
    };
    node.connect(audio.ctx.destination);
    audio.node = node;
    state.audio.kind = 'script-processor';
  }
  function audioStart(frames) {
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return false;
    audio.frames = frames;
    try {
      audio.ctx = new Ctx({ sampleRate: 48000, latencyHint: 'interactive' });
    } catch (e) {
      audio.ctx = new Ctx();
    }
    if (audio.ctx.sampleRate !== 48000) console.warn('dindolo: the audio runs at ' + audio.ctx.sampleRate + ' Hz');
    // The browser runs the worklet for one device buffer (its base latency) at a time, back to back: the
    // ring must outlast such a burst and the page's answer to it.
    const burst = Math.ceil((audio.ctx.baseLatency || 0) * audio.ctx.sampleRate / 128) * 128;
    const asked = Number(params.get('audio_target'));
    const target = asked >= 128 && asked <= 8192 ? Math.round(asked) : Math.max(2 * frames, burst + frames);
    state.audio.target = target;
    const update = () => {
      state.audio.state = audio.ctx.state;
      state.audio.baseLatency = audio.ctx.baseLatency;
      state.audio.outputLatency = audio.ctx.outputLatency;
      audio.running = audio.ctx.state === 'running' && !!audio.node;
    };
    audio.ctx.onstatechange = update;
    const ready = audio.ctx.audioWorklet ? startWorklet(target) : Promise.resolve(startScriptProcessor());
    ready.catch((e) => {
      console.warn('dindolo: no audio worklet (' + e + '); using a script processor');
      startScriptProcessor();
    }).then(update);
    // Browsers start audio only from a gesture: the first touch, click or key unlocks it.
    const unlock = () => {
      if (audio.ctx && audio.ctx.state === 'suspended' && !document.hidden) audio.ctx.resume().then(update);
    };
    for (const type of ['pointerdown', 'touchstart', 'mousedown', 'keydown'])
      window.addEventListener(type, unlock, { capture: true, passive: true });
    return true;
  }
  function audioStop() {
    if (audio.node) audio.node.disconnect();
    if (audio.ctx) audio.ctx.close();
    audio.node = audio.ctx = null;
    audio.running = false;
  }

  // Each press is noted with its time here; the program says which frame saw it.
  let unmatched = [];
  function notePress(e) {
    const press = { time: e.timeStamp, frame: null };
    unmatched.push(press);
    state.presses.push(press);
    if (state.presses.length > kKeep) state.presses.shift();
    if (audio.armed) {
      audio.armed = false;
      audio.pendingArm = press;
      if (audio.node && audio.node.port) audio.node.port.postMessage({ arm: true });
    }
  }
  canvas.addEventListener('mousedown', notePress, { capture: true });
  canvas.addEventListener('touchstart', (e) => {
    for (let i = 0; i < e.changedTouches.length; i++) notePress(e);
  }, { capture: true, passive: true });

  // ---- text for the program ----
  let textCanvas = null;
  const kRtl = /[\u0590-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFF]/;
  const kLtr = /[A-Za-z\u00C0-\u024F\u0370-\u03FF\u0400-\u04FF\u0E00-\u0E7F\u3040-\u30FF\u4E00-\u9FFF\uAC00-\uD7AF]/;
  function firstStrongIsRtl(chars) {
    for (const c of chars) {
      if (kRtl.test(c)) return true;
      if (kLtr.test(c)) return false;
    }
    return false;
  }
  function textImage(text, size, style, wrap, family, language, pad, maxSide) {
    textCanvas = textCanvas || document.createElement('canvas');
    const g = textCanvas.getContext('2d', { willReadFrequently: true });
    const families = family.split(',').map((f) => f.trim()).filter(Boolean).map((f) => '"' + f + '"');
    const font = (style & 4 ? 'italic ' : '') + (style & 1 ? 'bold ' : '') + size + 'px ' +
                 families.concat(['sans-serif']).join(', ');
    const chars = Array.from(text);
    const rtl = firstStrongIsRtl(chars);
    const setup = () => {
      g.font = font;
      g.direction = rtl ? 'rtl' : 'ltr';
      g.textBaseline = 'alphabetic';
      g.fillStyle = '#fff';
    };
    setup();
    // Lines as ranges of code points: breaks at new lines, and at spaces (or anywhere in a word that
    // alone is too wide) when wrapping.
    const lines = [];
    let start = 0;
    const width = (a, b) => g.measureText(chars.slice(a, b).join('')).width;
    for (let i = 0; i <= chars.length; i++) {
      if (i < chars.length && chars[i] !== '\n') continue;
      let a = start;
      while (wrap > 0 && a < i && width(a, i) > wrap) {
        let b = i, space = -1;
        for (let k = a + 1; k < i; k++) {
          if (width(a, k) > wrap) break;
          if (chars[k] === ' ') space = k;
          b = k;
        }
        const end = space > a ? space : Math.max(a + 1, b);
        lines.push([a, end]);
        a = space > a ? space + 1 : end;
      }
      lines.push([a, i]);
      start = i + 1;
    }
    const m = g.measureText('Mg\u0639');
    const ascent = m.fontBoundingBoxAscent || size * 0.8, descent = m.fontBoundingBoxDescent || size * 0.25;
    const lineHeight = ascent + descent;
    const widths = lines.map(([a, b]) => width(a, b));
    const W = Math.ceil(Math.max(1, ...widths)) + 2 * pad, H = Math.ceil(lineHeight * lines.length) + 2 * pad;
    if (W > maxSide || H > maxSide) return null;
    textCanvas.width = W;
    textCanvas.height = H;
    setup();
    const centres = new Int32Array(chars.length);
    let last = pad;
    lines.forEach(([a, b], li) => {
      const w = widths[li];
      const left = style & 2 ? (W - w) / 2 : rtl ? W - pad - w : pad;
      g.textAlign = 'left';
      g.direction = rtl ? 'rtl' : 'ltr';
      const y = pad + ascent + li * lineHeight;
      if (rtl) {
        g.textAlign = 'right';
        g.fillText(chars.slice(a, b).join(''), left + w, y);
      } else {
        g.fillText(chars.slice(a, b).join(''), left, y);
      }
      for (let k = a; k < b; k++) {
        const mid = width(a, k) + width(k, k + 1) / 2;
        last = Math.round(rtl ? left + w - mid : left + mid);
        centres[k] = last;
      }
      if (b < chars.length) centres[b] = last;
    });
    const pixels = g.getImageData(0, 0, W, H).data;
    const block = new Uint8Array(16 + 4 * chars.length + pixels.length);
    const view = new DataView(block.buffer);
    view.setInt32(0, W, true);
    view.setInt32(4, H, true);
    view.setInt32(8, rtl ? 1 : 0, true);
    view.setInt32(12, chars.length, true);
    block.set(new Uint8Array(centres.buffer), 16);
    block.set(pixels, 16 + 4 * chars.length);
    return block;
  }

  // ---- the rest of what the program asks ----
  let wakeLock = null;
  const page = {
    record(channel, json) {
      const list = state.records[channel];
      if (!list) return;
      list.push(JSON.parse(json));
      if (list.length > kKeep) list.shift();
    },
    frameDone(frame, ms) {
      state.frame = frame;
      state.frameMs.push(ms);
      if (state.frameMs.length > 600) state.frameMs.shift();
      if (state.firstFrameAt === null) {
        state.firstFrameAt = performance.now();
        document.body.classList.add('running');
      }
      // While the browser holds the audio back (no gesture yet, a hidden page), the mixer's time still
      // follows the game's, so nothing started meanwhile plays late.
      if (audio.ctx && !audio.running) Module._dindolo_audio_render(800);
    },
    pressApplied(frame) {
      const press = unmatched.shift();
      if (press) {
        press.frame = frame;
        press.appliedAt = performance.now();
      }
    },
    runStarted() { state.started = true; },
    runEnded() { state.ended = true; },
    message(title, text) {
      const note = document.createElement('div');
      note.className = 'note';
      note.textContent = title + ': ' + text;
      note.onclick = () => note.remove();
      document.body.appendChild(note);
    },
    openUrl(url) {
      // A new tab that cannot reach back into the game; null when a pop-up blocker keeps it shut.
      const tab = window.open(url, '_blank');
      if (!tab) return false;
      try {
        tab.opener = null;
      } catch (e) {}
      return true;
    },
    syncSave,
    audioStart,
    audioStop,
    keepAwake(on) {
      if (!navigator.wakeLock) return;
      if (on && !wakeLock) navigator.wakeLock.request('screen').then((l) => (wakeLock = l)).catch(() => {});
      if (!on && wakeLock) wakeLock.release().then(() => (wakeLock = null));
    },
    textImage,
  };

  // For tests: the next press is timed until its sound leaves the audio worklet.
  state.armLatency = () => { audio.armed = true; };

  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      if (state.started) syncSave();
      if (audio.ctx) audio.ctx.suspend();
    } else if (audio.ctx && audio.ctx.state === 'suspended') {
      audio.ctx.resume();
    }
  });
  window.addEventListener('pagehide', () => { if (state.started) syncSave(); });

  // The address is anyone's to write: each option is taken only in its expected form, so that a link
  // can never name a file or a path for the program.
  const kForms = {
    lang: /^[a-z]{2,3}$/, platform: /^(android|ios|desktop)$/, seed: /^\d{1,10}$/, frames: /^\d{1,9}$/,
    clock: /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$/, 'build-config': /^[A-Za-z0-9_]{1,32}$/,
  };
  const option = (name) => {
    const value = params.get(name);
    return value !== null && kForms[name].test(value) ? value : null;
  };

  function deviceLanguage() {
    const code = (navigator.language || 'en').toLowerCase().split('-')[0];
    const known = { iw: 'he', id: 'in' }[code] || code;
    return kForms.lang.test(known) ? known : 'en';
  }

  function options() {
    const dpr = window.devicePixelRatio || 1;
    const w = Math.round(canvas.clientWidth * dpr), h = Math.round(canvas.clientHeight * dpr);
    const args = ['--save-dir', '/save', '--data-dir', '/data', '--display', w + 'x' + h,
                  '--platform', option('platform') || 'android',
                  '--device-language', option('lang') || deviceLanguage(),
                  '--pack-source', new URL('packs', location.href).href];
    for (const name of ['seed', 'clock', 'frames', 'build-config'])
      if (option(name)) args.push('--' + name, option(name));
    if (params.get('network') === 'off') args.push('--network', 'off');
    // A replay, as the desktop's --headless: frames as fast as they go, the sound mixed along with them.
    if (params.get('headless') === '1') args.push('--headless');
    // FRAME:NAME saves that frame as /tmp/NAME.png, in the page's memory only.
    for (const shot of params.getAll('screenshot')) {
      const m = /^(\d{1,9}):([A-Za-z0-9_-]{1,64})$/.exec(shot);
      if (m) args.push('--screenshot', m[1] + ':/tmp/' + m[2] + '.png');
    }
    if (window.dindoloScript) {
      Module.FS.writeFile('/tmp/script.jsonl', window.dindoloScript);
      args.push('--script', '/tmp/script.jsonl');
    }
    return args;
  }

  window.Module = {
    canvas,
    page,
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    setStatus: showStatus,
    preRun: [() => {
      Module.FS.mkdir('/save');
      Module.FS.mount(Module.IDBFS, {}, '/save');
      // Every write, rename, removal and new folder under /save is noted, whoever makes it.
      const fs = Module.FS;
      for (const name of ['write', 'rename', 'unlink', 'rmdir', 'mkdir']) {
        const original = fs[name];
        fs[name] = function (...args) {
          const result = original.apply(this, args);
          noteSaveChange(...args.map((a) => (a && typeof a === 'object' ? a.path : a)));
          return result;
        };
      }
      Module.addRunDependency('save-area');
      Module.FS.syncfs(true, (err) => {
        if (err) console.warn('dindolo: the save area could not be read', err);
        // Files a test lays in the save area before the start, as the desktop's tour routes do.
        for (const [name, text] of Object.entries(window.dindoloSave || {}))
          if (/^[A-Za-z0-9_][A-Za-z0-9_.-]*$/.test(name) && !Module.FS.analyzePath('/save/' + name).exists)
            Module.FS.writeFile('/save/' + name, text);
        Module.removeRunDependency('save-area');
      });
    }],
    onRuntimeInitialized() {
      state.runtimeAt = performance.now();
      Module.callMain(options());
    },
  };

  if ('serviceWorker' in navigator && params.get('offline') !== 'no')
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('dindolo: no offline copy:', e));
})();
