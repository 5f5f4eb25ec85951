// The phone page's script against the real server (remote_page_server) in
// Node, with a small stand-in for the browser's document: it lists the
// buttons, a tap plays, stop stops, the volume follows both ways, a lost
// board is told and reconnected to, a new secret ends the page.
//
// Usage: node test_remote_page.mjs PATH/TO/remote_page_server
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import assert from 'node:assert/strict';

const server = spawn(process.argv[2], [], { stdio: ['pipe', 'pipe', 'inherit'] });
process.on('exit', () => server.kill());
const lines = createInterface({ input: server.stdout });
const waiting = [];
lines.on('line', (line) => waiting.shift()?.(line));
const answer = () => new Promise((resolve) => waiting.push(resolve));
const ask = (command) => { const a = answer(); server.stdin.write(command + '\n'); return a; };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Asks the board until it answers `expected` (the page's requests are on their way).
async function askUntil(command, expected) {
  let got = '';
  for (let i = 0; i < 100 && got !== expected; ++i) {
    got = await ask(command);
    if (got !== expected) await sleep(50);
  }
  assert.equal(got, expected);
}
async function until(what, test, ms = 15000) {
  const end = Date.now() + ms;
  while (!test()) {
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await sleep(20);
  }
}

// --- a document with just what the page uses ---
class Element {
  constructor(tag, id) {
    this.tagName = tag; this.id = id; this.children = []; this.listeners = {};
    this.attributes = {}; this.text = ''; this.className = ''; this.hidden = false;
    this.disabled = false; this.value = '50'; this.type = '';
    this.classList = {
      set: new Set(),
      add(c) { this.set.add(c); }, remove(c) { this.set.delete(c); },
    };
  }
  get textContent() { return this.text + this.children.map((c) => c.textContent).join(''); }
  set textContent(t) { this.text = String(t); this.children = []; }
  appendChild(child) { this.children.push(child); return child; }
  setAttribute(name, value) { this.attributes[name] = String(value); }
  getAttribute(name) { return this.attributes[name]; }
  addEventListener(type, f) { (this.listeners[type] ??= []).push(f); }
  fire(type) { (this.listeners[type] || []).forEach((f) => f({ target: this })); }
  querySelectorAll(selector) {
    assert.equal(selector, 'button');
    const found = [];
    const walk = (e) => e.children.forEach((c) => { if (c.tagName === 'button') found.push(c); walk(c); });
    walk(this);
    return found;
  }
}
const elements = {};
for (const [id, tag] of Object.entries({ status: 'p', tabs: 'nav', grid: 'div', empty: 'p',
  stop: 'button', 'volume-value': 'span', volume: 'input' })) {
  elements[id] = new Element(tag, id);
}
const documentListeners = {};
globalThis.document = {
  getElementById: (id) => elements[id],
  createElement: (tag) => new Element(tag),
  addEventListener: (type, f) => { (documentListeners[type] ??= []).push(f); },
  visibilityState: 'visible',
};

const [, url] = (await answer()).split(' ');
const address = new URL(url);
const base = address.origin;
const realFetch = globalThis.fetch;
globalThis.fetch = (path, init) => realFetch(base + path, init);
globalThis.location = { hash: address.hash };

const { readFileSync } = await import('node:fs');
const page = readFileSync(new URL('../../remote/page/remote.html', import.meta.url), 'utf8');
const script = /<script>([\s\S]*)<\/script>/.exec(page)[1];
new Function(script)();

const status = elements.status, grid = elements.grid, tabs = elements.tabs;
const volume = elements.volume, stop = elements.stop;
try {
  // Connected, the first page of buttons listed with their captions.
  await until('connected', () => status.className === 'ok');
  await until('buttons', () => grid.children.length === 30);
  assert.equal(tabs.children.length, 3);
  assert.equal(tabs.children[0].textContent, '主播常用');
  assert.equal(grid.children[0].textContent, '按钮1"F5"');
  assert.equal(volume.disabled, false);

  // A tap plays, on another page too; stop stops.
  grid.children[0].fire('click');
  tabs.children[1].fire('click');
  assert.equal(grid.children.length, 29);  // 按钮41 has no clip
  grid.children[0].fire('click');
  await askUntil('played', 'played 1 31');
  stop.fire('click');
  await askUntil('state', 'state 1 50');

  // The volume both ways: the window's slider moves the page's, the page's the board's.
  assert.equal(await ask('slider 20'), 'ok');
  await until('the page follows the window', () => volume.value === '20');
  assert.equal(elements['volume-value'].textContent, '20');
  volume.value = '37';
  volume.fire('input');
  volume.fire('change');
  await askUntil('state', 'state 1 37');

  // A move the board refuses as too many at once (another client of this
  // address used the bucket up) is sent again, not lost.
  const key = new URLSearchParams(address.hash.slice(1)).get('k');
  const flood = [];
  for (let i = 0; i < 40; ++i) {
    flood.push(realFetch(base + '/api/volume', { headers: { Authorization: 'Bearer ' + key } }));
  }
  const statuses = (await Promise.all(flood)).map((r) => r.status);
  assert.ok(statuses.includes(429), 'the flood was never refused: ' + statuses.join(' '));
  volume.value = '12';
  volume.fire('change');  // a tap on the track: sent at once, into the empty bucket
  await askUntil('state', 'state 1 12');

  // The remote turned off: the page says so and comes back by itself.
  assert.equal(await ask('stop'), 'ok');
  await until('told it is off', () => status.textContent.includes('已关闭'));
  assert.equal(stop.disabled, true);
  assert.equal(await ask('start'), 'ok');
  await until('reconnected', () => status.className === 'ok', 20000);
  assert.equal(stop.disabled, false);

  // A new secret: the page ends and says how to pair again.
  await ask('renew');
  await until('unpaired', () => status.className === 'bad');
  assert.match(status.textContent, /配对已失效/);
  assert.equal(stop.disabled, true);
  console.log('1 passed, 0 failed');
} finally {
  server.stdin.end();
  setTimeout(() => process.exit(process.exitCode ?? 0), 100).unref();
}
