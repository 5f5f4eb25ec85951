// A phone on the home network, for the e2e tests: the board's remote page in
// headless Chromium (the system's, found on PATH or in SB_CHROMIUM) through
// playwright-core, in a phone's viewport with touch. Driven line by line on
// stdin; each command answers one line on stdout ("ok ...", or "error ...").
//
//   open URL          opens the page and waits until it is connected
//   tap CAPTION       taps the sound button of that caption (on its page)
//   tap-timed CAPTION taps it and answers "ok T": when its request left the
//                     browser, in CLOCK_MONOTONIC seconds (Chromium's
//                     monotonic clock, as the DevTools protocol reports it)
//   stop              taps 停止
//   volume N          moves the page's volume slider to N (as a drag ends there)
//   shown             "ok VOLUME|STATUS": the page's slider value and status line
//   when-shown TEXT   waits until the status line contains TEXT
//   quit
//
// Usage: node remote_phone.mjs   (playwright-core from tests/e2e/node_modules)
import { chromium } from 'playwright-core';
import { createInterface } from 'node:readline';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

function chromiumPath() {
  if (process.env.SB_CHROMIUM) return process.env.SB_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (scripts/install-deps.sh installs it)');
}

// Without these the browser reaches for the internet at every start, which a
// closed network refuses, many connections at a time.
const QUIET_FLAGS = ['--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

const profile = mkdtempSync(join(tmpdir(), 'sb-phone-'));
let context = null;
let page = null;
let devtools = null;

async function start() {
  context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args: QUIET_FLAGS,
    viewport: { width: 360, height: 740 },
    deviceScaleFactor: 2,
    isMobile: true,
    hasTouch: true,
  });
  page = context.pages()[0] || await context.newPage();
  devtools = await context.newCDPSession(page);
  await devtools.send('Network.enable');
}

// The moment the next POST to `path` leaves the browser.
function requestLeaving(path) {
  return new Promise((resolve) => {
    const seen = (event) => {
      if (event.request.method === 'POST' && new URL(event.request.url).pathname === path) {
        devtools.off('Network.requestWillBeSent', seen);
        resolve(event.timestamp);
      }
    };
    devtools.on('Network.requestWillBeSent', seen);
  });
}

const commands = {
  async open(url) {
    await page.goto(url);
    await page.waitForSelector('#status.ok', { timeout: 15000 });
    await page.waitForSelector('#grid button.sound', { timeout: 15000 });
    return 'ok';
  },
  async tap(caption) {
    const tabs = page.locator('#tabs button');
    for (let i = 0, n = await tabs.count(); i < n; ++i) {
      await tabs.nth(i).tap();
      const button = page.locator('#grid button.sound').getByText(caption, { exact: true });
      if (await button.count() > 0) {
        await button.first().tap();
        return 'ok ' + Date.now();
      }
    }
    return 'error no button ' + caption;
  },
  async 'tap-timed'(caption) {
    // The button's number, as the page's own list gives it (the visible page).
    const n = await page.evaluate(async (text) => {
      const key = /k=([A-Za-z0-9_-]+)/.exec(location.hash)[1];
      const r = await fetch('/api/buttons', { headers: { Authorization: 'Bearer ' + key } });
      const found = (await r.json()).buttons.find((b) => b.caption === text);
      return found ? found.n : 0;
    }, caption);
    if (!n) return 'error no button ' + caption;
    const button = page.locator('#grid button.sound').getByText(caption, { exact: true });
    const leaving = requestLeaving('/api/play/' + n);
    await button.first().tap();
    return 'ok ' + (await leaving).toFixed(6);
  },
  async stop() {
    await page.locator('#stop').tap();
    return 'ok ' + Date.now();
  },
  async volume(n) {
    // What a drag leaves behind: input events on the way, change at the end.
    await page.locator('#volume').evaluate((slider, value) => {
      slider.value = value;
      slider.dispatchEvent(new Event('input', { bubbles: true }));
      slider.dispatchEvent(new Event('change', { bubbles: true }));
    }, String(n));
    return 'ok ' + Date.now();
  },
  async shown() {
    const value = await page.locator('#volume').inputValue();
    const status = await page.locator('#status').textContent();
    return 'ok ' + value + '|' + status;
  },
  async 'when-shown'(text) {
    await page.waitForFunction((t) => document.getElementById('status').textContent.includes(t),
      text, { timeout: 20000 });
    return 'ok';
  },
};

async function main() {
  await start();
  console.log('ready');
  const lines = createInterface({ input: process.stdin });
  for await (const line of lines) {
    const space = line.indexOf(' ');
    const name = space < 0 ? line : line.slice(0, space);
    const argument = space < 0 ? '' : line.slice(space + 1);
    if (name === 'quit') break;
    const command = commands[name];
    let answer;
    try {
      answer = command ? await command(argument) : 'error unknown command ' + name;
    } catch (e) {
      answer = 'error ' + String(e.message || e).split('\n')[0];
    }
    console.log(answer);
  }
  await context.close();
  rmSync(profile, { recursive: true, force: true });
}

main().catch((e) => {
  console.log('error ' + String(e.message || e).split('\n')[0]);
  rmSync(profile, { recursive: true, force: true });
  process.exit(1);
});
