// Opens HTML pages in headless Chromium, writes a light and a dark
// screenshot of each for a person to look at, and fails when a page logs an
// error to its console (a script error, a refused or missing resource...).
//
//   node screenshot.js CHROMIUM OUT_DIR PAGE.html...
//
// Needs chrome-remote-interface on NODE_PATH. Exit status 1 on console
// errors, 2 on a usage or browser failure.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const CDP = require('chrome-remote-interface');

const [chromium, outDir, ...pages] = process.argv.slice(2);
if (!chromium || !outDir || pages.length === 0) {
  console.error('usage: node screenshot.js CHROMIUM OUT_DIR PAGE.html...');
  process.exit(2);
}

const WIDTH = 1280;
const HEIGHT = 800;

// Starts Chromium with a new empty profile and resolves with the port its
// DevTools endpoint listens on.
function startBrowser(profile) {
  const args = [
    '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, '--remote-debugging-port=0', `--window-size=${WIDTH},${HEIGHT}`, 'about:blank',
  ];
  const browser = spawn(chromium, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  return new Promise((resolve, reject) => {
    let log = '';
    const timer = setTimeout(() => reject(new Error(`Chromium did not start:\n${log}`)), 30000);
    browser.stderr.on('data', (chunk) => {
      log += chunk;
      const m = /DevTools listening on ws:\/\/[^:]+:(\d+)\//.exec(log);
      if (m) {
        clearTimeout(timer);
        resolve({ browser, port: Number(m[1]) });
      }
    });
    browser.on('exit', (code) => reject(new Error(`Chromium exited with ${code}:\n${log}`)));
  });
}

// Asks Chromium to close, and ends it when it does not within five seconds.
async function stopBrowser({ browser, port }) {
  if (browser.exitCode !== null) return;
  const exited = new Promise((resolve) => browser.once('exit', resolve));
  try {
    const client = await CDP({ port });
    await client.Browser.close();
  } catch {
    browser.kill();
  }
  const timer = setTimeout(() => browser.kill('SIGKILL'), 5000);
  await exited;
  clearTimeout(timer);
}

async function shoot(port, page, scheme, errors) {
  const target = await CDP.New({ port, url: 'about:blank' });
  const client = await CDP({ port, target });
  try {
    const { Page, Runtime, Log, Emulation } = client;
    Runtime.consoleAPICalled(({ type, args }) => {
      if (type === 'error' || type === 'assert') {
        errors.push(`${page}: console.${type}: ${args.map((a) => a.value ?? a.description).join(' ')}`);
      }
    });
    Runtime.exceptionThrown(({ exceptionDetails }) => {
      errors.push(`${page}: uncaught ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    });
    Log.entryAdded(({ entry }) => {
      if (entry.level === 'error') errors.push(`${page}: ${entry.source}: ${entry.text} ${entry.url ?? ''}`.trim());
    });
    await Promise.all([Page.enable(), Runtime.enable(), Log.enable()]);
    await Emulation.setDeviceMetricsOverride({ width: WIDTH, height: HEIGHT, deviceScaleFactor: 1, mobile: false });
    await Emulation.setEmulatedMedia({ features: [{ name: 'prefers-color-scheme', value: scheme }] });
    const loaded = Page.loadEventFired();
    await Page.navigate({ url: 'file://' + path.resolve(page) });
    await loaded;
    const { cssContentSize } = await Page.getLayoutMetrics();
    const height = Math.ceil(Math.max(cssContentSize.height, HEIGHT));
    const shot = await Page.captureScreenshot({
      format: 'png',
      captureBeyondViewport: true,
      clip: { x: 0, y: 0, width: WIDTH, height, scale: 1 },
    });
    const name = `${path.basename(path.dirname(path.resolve(page)))}-${path.basename(page, '.html')}-${scheme}.png`;
    const file = path.join(outDir, name);
    fs.writeFileSync(file, Buffer.from(shot.data, 'base64'));
    console.log(`screenshot: ${file}`);
  } finally {
    await client.close();
    await CDP.Close({ port, id: target.id });
  }
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'velko-chromium-'));
  let started;
  try {
    started = await startBrowser(profile);
    const errors = [];
    for (const page of pages) {
      for (const scheme of ['light', 'dark']) await shoot(started.port, page, scheme, errors);
    }
    for (const e of errors) console.error(`console error: ${e}`);
    return errors.length === 0 ? 0 : 1;
  } finally {
    if (started) await stopBrowser(started);
    // Chromium's helper processes may still be letting go of the profile.
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
}

main().then(
  (code) => process.exit(code),
  (err) => {
    console.error(`screenshot: ${err.message}`);
    process.exit(2);
  },
);
