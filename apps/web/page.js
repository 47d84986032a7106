'use strict';
// The page around the show: loads a demo (the bundled example, a dropped folder or .zip),
// starts the show on a click (sound needs one), draws its display sharp at 4:3, plays its
// sound, hands it the keys, and offers a rewritten file_id.diz as a download.
// With ?mode=headless it runs the show in lock step instead and writes its timeline into
// <pre id="timeline">.
//   ?demo=example   the bundled example demo
//   ?zip=URL        a demo in a zip archive at URL
//   &start=auto     starts without a click (sound only where the browser allows it)

const params = new URLSearchParams(location.search);
const headless = params.get('mode') === 'headless';
const stage = document.getElementById('stage');
const canvas = document.getElementById('screen');
const note = document.getElementById('note');

function say(text) {
  note.textContent = text;
}

// --- Zip archives -------------------------------------------------------------------------

// Code page 437 from 80h up: names in archives made on DOS.
const CP437_HIGH =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
  '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

function cp437ToString(bytes) {
  let s = '';
  for (const b of bytes) s += b < 0x80 ? String.fromCharCode(b) : CP437_HIGH[b - 0x80];
  return s;
}

async function inflateRaw(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The files of a zip archive, in the archive's order: [{name, data}]. Folders are left out.
async function readZip(buffer) {
  const bytes = new Uint8Array(buffer);
  const view = new DataView(buffer);
  const damaged = () => new Error('the zip archive is damaged');
  // The end record is searched back from the end: a comment of up to 64 KiB may follow it.
  let end = -1;
  for (let i = bytes.length - 22; i >= 0 && i >= bytes.length - 22 - 0xffff; --i) {
    if (view.getUint32(i, true) === 0x06054b50) {
      end = i;
      break;
    }
  }
  if (end < 0) throw new Error('not a zip archive');
  const count = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  const files = [];
  for (let n = 0; n < count; ++n) {
    if (at + 46 > bytes.length || view.getUint32(at, true) !== 0x02014b50) throw damaged();
    const flags = view.getUint16(at + 8, true);
    const method = view.getUint16(at + 10, true);
    const packed = view.getUint32(at + 20, true);
    const size = view.getUint32(at + 24, true);
    const nameLength = view.getUint16(at + 28, true);
    const skip = view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
    const local = view.getUint32(at + 42, true);
    const rawName = bytes.subarray(at + 46, at + 46 + nameLength);
    at += 46 + nameLength + skip;
    const name = flags & 0x800 ? new TextDecoder().decode(rawName) : cp437ToString(rawName);
    if (name.endsWith('/')) continue;
    if (flags & 1) throw new Error(name + ': encrypted');
    if (local + 30 > bytes.length || view.getUint32(local, true) !== 0x04034b50) throw damaged();
    const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
    if (start + packed > bytes.length) throw damaged();
    const stored = bytes.subarray(start, start + packed);
    let data;
    if (method === 0) data = stored.slice();
    else if (method === 8) data = await inflateRaw(stored);
    else throw new Error(name + ': compression method ' + method + ' is not supported');
    if (data.length !== size) throw damaged();
    files.push({ name, data });
  }
  return files;
}

// A demo is one folder of files: an archive holding one folder gives that folder's files.
function demoFiles(files) {
  const tops = new Set(files.map((f) => (f.name.includes('/') ? f.name.split('/')[0] : '')));
  if (tops.size === 1 && !tops.has('')) {
    const top = [...tops][0] + '/';
    files = files.map((f) => ({ name: f.name.slice(top.length), data: f.data }));
  }
  return files.filter((f) => f.name !== '' && !f.name.includes('/'));
}

// --- Dropped folders and files ------------------------------------------------------------

function entryFile(entry) {
  return new Promise((resolve, reject) => entry.file(resolve, reject));
}

async function folderFiles(folder) {
  const reader = folder.createReader();
  const entries = [];
  for (;;) {
    const some = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (some.length === 0) break;
    entries.push(...some);
  }
  return filesOf(entries.filter((e) => e.isFile));
}

async function filesOf(fileEntries) {
  const files = [];
  for (const entry of fileEntries) {
    const file = await entryFile(entry);
    files.push({ name: entry.name, data: new Uint8Array(await file.arrayBuffer()) });
  }
  return files;
}

async function droppedFiles(entries) {
  if (entries.length === 1 && entries[0].isDirectory) return folderFiles(entries[0]);
  if (entries.length === 1 && /\.zip$/i.test(entries[0].name)) {
    const file = await entryFile(entries[0]);
    return demoFiles(await readZip(await file.arrayBuffer()));
  }
  return filesOf(entries.filter((e) => e.isFile));
}

// --- The program --------------------------------------------------------------------------

let program = null;
let demoCount = 0;

// Puts a demo's files into the program's file system; returns its folder.
function mount(files) {
  const dir = '/demos/' + ++demoCount;
  program.FS.mkdirTree(dir);
  for (const f of files) program.FS.writeFile(dir + '/' + f.name, f.data);
  return dir;
}

function snapshot(dir) {
  const files = new Map();
  for (const name of program.FS.readdir(dir)) {
    const path = dir + '/' + name;
    if (program.FS.isFile(program.FS.stat(path).mode)) files.set(name, program.FS.readFile(path));
  }
  return files;
}

function sameBytes(a, b) {
  return a && b && a.length === b.length && a.every((v, i) => v === b[i]);
}

// --- Display: the largest 4:3 area, enlarged by whole factors without smoothing and then
// smoothly to its size, so that pixels stay sharp and even.

const frame = document.createElement('canvas');
const enlarged = document.createElement('canvas');

function drawFrame(rgba, width, height) {
  if (frame.width !== width || frame.height !== height) {
    frame.width = width;
    frame.height = height;
  }
  frame.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
  paint();
}

function paint() {
  const scale = window.devicePixelRatio || 1;
  const W = Math.max(1, Math.round(canvas.clientWidth * scale));
  const H = Math.max(1, Math.round(canvas.clientHeight * scale));
  if (canvas.width !== W || canvas.height !== H) {
    canvas.width = W;
    canvas.height = H;
  }
  const out = canvas.getContext('2d');
  out.fillStyle = '#000';
  out.fillRect(0, 0, W, H);
  if (frame.width === 0) return;
  let w = W;
  let h = Math.floor((W * 3) / 4);
  if (h > H) {
    h = H;
    w = Math.floor((H * 4) / 3);
  }
  const kx = Math.max(1, Math.floor(w / frame.width));
  const ky = Math.max(1, Math.floor(h / frame.height));
  if (enlarged.width !== frame.width * kx || enlarged.height !== frame.height * ky) {
    enlarged.width = frame.width * kx;
    enlarged.height = frame.height * ky;
  }
  const mid = enlarged.getContext('2d');
  mid.imageSmoothingEnabled = false;
  mid.drawImage(frame, 0, 0, enlarged.width, enlarged.height);
  out.imageSmoothingEnabled = true;
  out.imageSmoothingQuality = 'low';
  out.drawImage(enlarged, Math.floor((W - w) / 2), Math.floor((H - h) / 2), w, h);
}

window.addEventListener('resize', paint);

// --- Keys: set-1 scan codes by the key's position on the keyboard ----------------------------

const SCAN_CODES = (() => {
  const codes = {
    Escape: 0x01, Minus: 0x0c, Equal: 0x0d, Backspace: 0x0e, Tab: 0x0f, BracketLeft: 0x1a,
    BracketRight: 0x1b, Enter: 0x1c, ControlLeft: 0x1d, ControlRight: 0x1d, Semicolon: 0x27,
    Quote: 0x28, Backquote: 0x29, ShiftLeft: 0x2a, Backslash: 0x2b, IntlBackslash: 0x56,
    Comma: 0x33, Period: 0x34, Slash: 0x35, ShiftRight: 0x36, NumpadMultiply: 0x37,
    AltLeft: 0x38, AltRight: 0x38, Space: 0x39, CapsLock: 0x3a, NumLock: 0x45,
    ScrollLock: 0x46, Numpad7: 0x47, Home: 0x47, Numpad8: 0x48, ArrowUp: 0x48, Numpad9: 0x49,
    PageUp: 0x49, NumpadSubtract: 0x4a, Numpad4: 0x4b, ArrowLeft: 0x4b, Numpad5: 0x4c,
    Numpad6: 0x4d, ArrowRight: 0x4d, NumpadAdd: 0x4e, Numpad1: 0x4f, End: 0x4f, Numpad2: 0x50,
    ArrowDown: 0x50, Numpad3: 0x51, PageDown: 0x51, Numpad0: 0x52, Insert: 0x52,
    NumpadDecimal: 0x53, Delete: 0x53, NumpadEnter: 0x1c, NumpadDivide: 0x35, F11: 0x57, F12: 0x58,
  };
  '1234567890'.split('').forEach((d, i) => (codes['Digit' + d] = 0x02 + i));
  'QWERTYUIOP'.split('').forEach((c, i) => (codes['Key' + c] = 0x10 + i));
  'ASDFGHJKL'.split('').forEach((c, i) => (codes['Key' + c] = 0x1e + i));
  'ZXCVBNM'.split('').forEach((c, i) => (codes['Key' + c] = 0x2c + i));
  for (let i = 1; i <= 10; ++i) codes['F' + i] = 0x3a + i;
  return codes;
})();
const CONTROL_CHARACTERS = { Enter: 0x0d, NumpadEnter: 0x0d, Backspace: 0x08, Escape: 0x1b, Tab: 0x09 };
const CTRL_C = 1 << 8;
const CHARACTER_SHIFT = 9;

const keys = [];
let showRunning = false;

function onKey(event, down) {
  if (!showRunning) return;
  if (down && event.ctrlKey && event.code === 'KeyC') {
    keys.push(CTRL_C);
    event.preventDefault();
    return;
  }
  const scan = SCAN_CODES[event.code];
  if (scan === undefined) return;
  event.preventDefault();
  if (!down) {
    keys.push(scan | 0x80);
    return;
  }
  let character = CONTROL_CHARACTERS[event.code] || 0;
  const typed = [...event.key];
  if (typed.length === 1 && !event.ctrlKey && !event.altKey && !event.metaKey) {
    character = typed[0].codePointAt(0);
  }
  keys.push(scan | (character << CHARACTER_SHIFT));
}

window.addEventListener('keydown', (e) => onKey(e, true));
window.addEventListener('keyup', (e) => onKey(e, false));

// --- Sound: blocks scheduled back to back on the audio context's clock --------------------

let audioContext = null;
const streams = new Map();
let lastStream = 0;

function makeAudioContext() {
  try {
    return new AudioContext({ sampleRate: 44100, latencyHint: 'interactive' });
  } catch (e) {
    return new AudioContext();
  }
}

// The context time of what leaves the speakers now.
function heardTime(ctx) {
  if (ctx.getOutputTimestamp) {
    const stamp = ctx.getOutputTimestamp();
    if (stamp.contextTime > 0) {
      return stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
    }
  }
  return ctx.currentTime - (ctx.outputLatency || ctx.baseLatency || 0);
}

const page = {
  draw: drawFrame,
  takeKey: () => (keys.length ? keys.shift() : -1),
  report: (line) => {
    console.warn(line);
    say(line);
  },
  audioOpen(rate) {
    const id = ++lastStream;
    const ctx = audioContext;
    if (!ctx) {
      // No sound: time passes all the same.
      streams.set(id, { rate, startMs: performance.now() });
      return id;
    }
    const gain = ctx.createGain();
    gain.connect(ctx.destination);
    streams.set(id, { rate, ctx, gain, start: ctx.currentTime + 0.05, pushed: 0, nodes: new Set() });
    return id;
  },
  audioPush(id, samples, frames) {
    const s = streams.get(id);
    if (!s || !s.ctx) return;
    const buffer = s.ctx.createBuffer(2, frames, s.rate);
    const left = buffer.getChannelData(0);
    const right = buffer.getChannelData(1);
    for (let i = 0; i < frames; ++i) {
      left[i] = samples[2 * i] / 32768;
      right[i] = samples[2 * i + 1] / 32768;
    }
    let when = s.start + s.pushed / s.rate;
    const earliest = s.ctx.currentTime + 0.02;
    if (when < earliest) {
      // Fed too late (a busy or hidden page): a gap, and what is heard moves with it.
      s.start += earliest - when;
      when = earliest;
    }
    const node = s.ctx.createBufferSource();
    node.buffer = buffer;
    node.connect(s.gain);
    node.onended = () => s.nodes.delete(node);
    s.nodes.add(node);
    node.start(when);
    s.pushed += frames;
  },
  audioHeard(id) {
    const s = streams.get(id);
    if (!s) return 0;
    if (!s.ctx) return ((performance.now() - s.startMs) / 1000) * s.rate;
    return Math.max(0, (heardTime(s.ctx) - s.start) * s.rate);
  },
  audioClose(id) {
    const s = streams.get(id);
    streams.delete(id);
    if (!s || !s.ctx) return;
    for (const node of s.nodes) node.stop();
    s.gain.disconnect();
  },
};

// --- Running ------------------------------------------------------------------------------

let demo = null;

function offer(files, label) {
  if (!files.some((f) => /\.(mod|s3m)$/i.test(f.name) || /\.pcx$/i.test(f.name))) {
    say(label + ': no pictures or music here. Drop a demo folder or its .zip.');
    return;
  }
  demo = { dir: mount(files), label };
  say(label + ': click to start. Hold Esc to stop.');
}

function offerDescription(before, after) {
  for (const [name, data] of after) {
    if (name.toLowerCase() !== 'file_id.diz' || sameBytes(before.get(name), data)) continue;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([data], { type: 'application/octet-stream' }));
    link.download = name;
    link.textContent = 'Download the new ' + name;
    note.append(' ', link);
  }
}

async function play() {
  if (showRunning || !demo) return;
  showRunning = true;
  if (!audioContext) audioContext = makeAudioContext();
  await audioContext.resume();
  say('');
  const before = snapshot(demo.dir);
  let code;
  try {
    code = await program.ccall('tk_web_show', 'number', ['string'], [demo.dir], { async: true });
  } finally {
    showRunning = false;
    keys.length = 0;
  }
  say(demo.label + ': the show ended (exit code ' + code + '). Click to play it again, or drop another demo.');
  offerDescription(before, snapshot(demo.dir));
}

async function fetchZip(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
  return demoFiles(await readZip(await response.arrayBuffer()));
}

function requestedZip() {
  if (params.get('demo') === 'example') return ['example.zip', 'The example demo'];
  if (params.get('zip')) return [params.get('zip'), params.get('zip')];
  return null;
}

async function runHeadless() {
  const out = document.getElementById('timeline');
  try {
    const wanted = requestedZip();
    if (!wanted) throw new Error('no demo named (?demo=example or ?zip=URL)');
    const dir = mount(await fetchZip(wanted[0]));
    out.textContent = program.ccall('tk_web_timeline', 'string', ['string'], [dir]);
  } catch (e) {
    out.textContent = 'error: ' + e.message;
  }
  say('done');
}

async function runInteractive() {
  stage.addEventListener('click', () => play().catch((e) => say('error: ' + e.message)));
  stage.addEventListener('dragover', (e) => {
    e.preventDefault();
    stage.classList.add('dragging');
  });
  stage.addEventListener('dragleave', () => stage.classList.remove('dragging'));
  stage.addEventListener('drop', (e) => {
    e.preventDefault();
    stage.classList.remove('dragging');
    if (showRunning) return;
    // The entries must be taken while the event lasts.
    const entries = [...e.dataTransfer.items].map((i) => i.webkitGetAsEntry()).filter((x) => x);
    if (entries.length === 0) return;
    const label = entries.length === 1 ? entries[0].name : entries.length + ' files';
    say('Reading ' + label + '…');
    droppedFiles(entries)
      .then((files) => offer(files, label))
      .catch((err) => say(label + ': ' + err.message));
  });
  const wanted = requestedZip();
  if (wanted) {
    say('Loading ' + wanted[1] + '…');
    offer(await fetchZip(wanted[0]), wanted[1]);
    if (params.get('start') === 'auto') await play();
  } else {
    say('Drop a demo here (its folder or a .zip), or open this page with ?demo=example.');
  }
}

window.Module = {
  tkPage: page,
  print: (line) => console.log(line),
  printErr: (line) => {
    console.error(line);
    if (!headless) say(line);
  },
  onRuntimeInitialized() {
    program = window.Module;
    (headless ? runHeadless() : runInteractive()).catch((e) => say('error: ' + e.message));
  },
};
const script = document.createElement('script');
script.src = 'tuikekone.js';
document.body.append(script);
