// harness.mjs: drives the browser game in headless Chromium for the web tests.
//
// A scenario is an async function of a `Run`: it opens pages of the game (each a `WebGame`, with
// a browser of its own), acts on them as a player does (keys, clicks, the page hidden) and
// checks what the page shows (pixels of the picture, the hooks of window.cirkulon, the console),
// throwing `Failure` when it is wrong. Every wait polls against a deadline. Any console error or
// page error fails the scenario, and every browser and server it started is stopped at its end.
//
// Run: node SCRIPT --build-web DIR --node-modules DIR --serve tools/serve-web
//        --source . [--replay build/tools/replay/cirkulon-replay]
//        [--node-replay build-web/cirkulon-replay.js] [--game build/cirkulon]
//        [--with-xvfb tests/e2e/with-xvfb] [--wm-close build/tests/e2e/wm_close]
//        [--artifacts DIR] [SCENARIO...]
//      node SCRIPT --list --source .
// --source is the repository, for the recordings, traces and pictures kept there.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

// The game's picture, which the page fits into its window at 4:3 with black bars.
export const PICTURE_WIDTH = 640;
export const PICTURE_HEIGHT = 480;
export const START_POINT = [320, 405]; // the middle of the title's START

// The line the game prints when a game or a playback ends, as on the desktop: "Score 60, 147
// bricks left, 5 s", and where the game placed among the best, when it did.
export const SCORE_LINE = /^Score (\d+), (-?\d+) bricks? left, (?:(\d+) min )?(\d+) s(?:: (.*))?$/;

// The first ball touches its first brick some 2.1 s into play; turned away, the paddle lets it
// go, and the game is over within seconds.
const SCORING_MS = 2500;
const TURN_MS = 500;
const LOSS_TIMEOUT_MS = 20000;
const GAME_OVER_DEAF_MS = 1000; // the game over takes no key for its first 0.7 s

const SERVER_TIMEOUT_MS = 10000; // for the server to print its address
const LAUNCH_TIMEOUT_MS = 30000; // for Chromium to start, even under load
const READY_TIMEOUT_MS = 30000; // for the title to be drawn, under load (the speed test asks 1 s)
const POLL_INTERVAL_MS = 50;
const VISIBILITY_TIMEOUT_MS = 5000; // for the page to be hidden or shown
const SCREEN_TIMEOUT_MS = 10000; // for the screen a key or a click asked for
const SCORE_LINE_TIMEOUT_MS = 5000; // from the game over shown to its score line
const TOOL_TIMEOUT_MS = 120000; // one run of a replay tool
const PROTOCOL_TIMEOUT_MS = 60000; // one call of the browser's, a screenshot under load

// What the flags are for: WebGL on the CPU (SwiftShader, the machine has no GPU); sound that
// starts without a gesture, as a real browser starts it at the first key; nothing reaching for
// the network, which is closed here and which Chromium would otherwise retry again and again.
const CHROMIUM_FLAGS = [
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
  '--autoplay-policy=no-user-gesture-required',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
];

export class Failure extends Error {}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Polls `probe` until it returns a true value, which it returns; fails with `what` and the last
// value seen once `timeoutMs` has passed.
export async function waitFor(what, probe, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await probe();
    if (last) {
      return last;
    }
    if (Date.now() > deadline) {
      throw new Failure(`${what}: not within ${timeoutMs} ms (last seen: ${JSON.stringify(last)})`);
    }
    await sleep(POLL_INTERVAL_MS);
  }
}

// The system's Chromium: CIRKULON_CHROMIUM, or chromium (or chromium-browser) on PATH.
export function findChromium() {
  if (process.env.CIRKULON_CHROMIUM) {
    return process.env.CIRKULON_CHROMIUM;
  }
  for (const name of ['chromium', 'chromium-browser']) {
    for (const dir of (process.env.PATH || '').split(':')) {
      const candidate = path.join(dir || '.', name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not in this folder
      }
    }
  }
  throw new Failure('no chromium on PATH, and CIRKULON_CHROMIUM is not set');
}

// ---- PNG: the screenshots, decoded with node's zlib alone ----

const PNG_SIGNATURE = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
const PNG_CHANNELS = { 0: 1, 2: 3, 4: 2, 6: 4 }; // by colour type: grey, RGB, grey+alpha, RGBA

function paeth(left, up, upLeft) {
  const estimate = left + up - upLeft;
  const toLeft = Math.abs(estimate - left);
  const toUp = Math.abs(estimate - up);
  const toUpLeft = Math.abs(estimate - upLeft);
  if (toLeft <= toUp && toLeft <= toUpLeft) {
    return left;
  }
  return toUp <= toUpLeft ? up : upLeft;
}

// An 8-bit, non-interlaced PNG (what Chromium writes) as {width, height, rgba}.
export function decodePng(bytes) {
  if (!bytes.subarray(0, 8).equals(PNG_SIGNATURE)) {
    throw new Failure('not a PNG');
  }
  let width = 0;
  let height = 0;
  let channels = 0;
  const compressed = [];
  for (let at = 8; at < bytes.length; ) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = PNG_CHANNELS[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) {
        throw new Failure(`a PNG of depth ${body[8]}, colour type ${body[9]}, interlace ${body[12]}`);
      }
    } else if (type === 'IDAT') {
      compressed.push(body);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(compressed));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = y * stride;
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? rows[out + i - channels] : 0;
      const up = y > 0 ? rows[out - stride + i] : 0;
      const upLeft = y > 0 && i >= channels ? rows[out - stride + i - channels] : 0;
      const predictions = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)];
      rows[out + i] = (line[i] + predictions[filter]) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let p = 0; p < width * height; ++p) {
    const s = p * channels;
    const grey = channels <= 2;
    rgba[p * 4] = rows[s];
    rgba[p * 4 + 1] = grey ? rows[s] : rows[s + 1];
    rgba[p * 4 + 2] = grey ? rows[s] : rows[s + 2];
    rgba[p * 4 + 3] = channels === 4 ? rows[s + 3] : channels === 2 ? rows[s + 1] : 255;
  }
  return { width, height, rgba };
}

// Where the 640x480 picture lies in a window of width x height device pixels: at 4:3, centred,
// with bars on the two other sides, in whole pixels as the game fits it (platform/window.cpp).
export function pictureArea(width, height) {
  const wide = width * PICTURE_HEIGHT;
  const tall = height * PICTURE_WIDTH;
  let w = width;
  let h = height;
  if (wide > tall) {
    w = Math.max(1, Math.floor(tall / PICTURE_HEIGHT));
  } else if (wide < tall) {
    h = Math.max(1, Math.floor(wide / PICTURE_WIDTH));
  }
  return { x: Math.floor((width - w) / 2), y: Math.floor((height - h) / 2), width: w, height: h };
}

// The picture's own 640x480 pixels out of a screenshot of the window, each the window's pixel
// at the middle of the picture's pixel (the same picture when the window is 640x480).
export function pictureOf(image) {
  const area = pictureArea(image.width, image.height);
  const rgba = Buffer.alloc(PICTURE_WIDTH * PICTURE_HEIGHT * 4);
  for (let y = 0; y < PICTURE_HEIGHT; ++y) {
    const sy = Math.min(image.height - 1, area.y + Math.floor(((y + 0.5) * area.height) / PICTURE_HEIGHT));
    for (let x = 0; x < PICTURE_WIDTH; ++x) {
      const sx = Math.min(image.width - 1, area.x + Math.floor(((x + 0.5) * area.width) / PICTURE_WIDTH));
      image.rgba.copy(rgba, (y * PICTURE_WIDTH + x) * 4, (sy * image.width + sx) * 4,
        (sy * image.width + sx) * 4 + 4);
    }
  }
  return { width: PICTURE_WIDTH, height: PICTURE_HEIGHT, rgba };
}

// The picture's area of a screenshot (or a whole picture) as the mean colours of a grid of
// `across` x `down` blocks: two drawings of one picture at different scales, each filtered its
// own way, agree there where single pixels do not.
export function blockMeans(image, area = { x: 0, y: 0, width: image.width, height: image.height },
  across = 80, down = 60) {
  const rgba = Buffer.alloc(across * down * 4);
  for (let by = 0; by < down; ++by) {
    const y0 = area.y + Math.floor((by * area.height) / down);
    const y1 = area.y + Math.floor(((by + 1) * area.height) / down);
    for (let bx = 0; bx < across; ++bx) {
      const x0 = area.x + Math.floor((bx * area.width) / across);
      const x1 = area.x + Math.floor(((bx + 1) * area.width) / across);
      const sums = [0, 0, 0];
      for (let y = y0; y < y1; ++y) {
        for (let x = x0; x < x1; ++x) {
          for (let c = 0; c < 3; ++c) {
            sums[c] += image.rgba[(y * image.width + x) * 4 + c];
          }
        }
      }
      const count = Math.max(1, (x1 - x0) * (y1 - y0));
      for (let c = 0; c < 3; ++c) {
        rgba[(by * across + bx) * 4 + c] = Math.round(sums[c] / count);
      }
      rgba[(by * across + bx) * 4 + 3] = 255;
    }
  }
  return { width: across, height: down, rgba };
}

// The share of the image's pixels that differ, channel by channel, by more than `levels`.
export function differingShare(a, b, levels) {
  let differing = 0;
  for (let p = 0; p < a.width * a.height; ++p) {
    for (let c = 0; c < 3; ++c) {
      if (Math.abs(a.rgba[p * 4 + c] - b.rgba[p * 4 + c]) > levels) {
        ++differing;
        break;
      }
    }
  }
  return differing / (a.width * a.height);
}

// A 24-bit BMP (the title pictures in data/) as {width, height, rgba}, top row first.
export function readBmp(file) {
  const bytes = fs.readFileSync(file);
  const offset = bytes.readUInt32LE(10);
  const width = bytes.readInt32LE(18);
  const rawHeight = bytes.readInt32LE(22);
  if (bytes.readUInt16LE(28) !== 24) {
    throw new Failure(`${file} is not a 24-bit BMP`);
  }
  const height = Math.abs(rawHeight);
  const stride = Math.ceil((width * 3) / 4) * 4;
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const row = offset + (rawHeight > 0 ? height - 1 - y : y) * stride; // bottom-up when positive
    for (let x = 0; x < width; ++x) {
      const at = (y * width + x) * 4;
      rgba[at] = bytes[row + x * 3 + 2];
      rgba[at + 1] = bytes[row + x * 3 + 1];
      rgba[at + 2] = bytes[row + x * 3];
      rgba[at + 3] = 255;
    }
  }
  return { width, height, rgba };
}

// A minimal PNG of an RGBA image, for the artifacts a failure leaves to look at.
export function encodePng(image) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) {
      c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    }
    return c >>> 0;
  });
  const crc = (data) => {
    let c = 0xffffffff;
    for (const byte of data) {
      c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    }
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, tail]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(image.width, 0);
  header.writeUInt32BE(image.height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const stride = image.width * 4;
  const raw = Buffer.alloc((stride + 1) * image.height);
  for (let y = 0; y < image.height; ++y) {
    image.rgba.copy(raw, y * (stride + 1) + 1, y * stride, (y + 1) * stride);
  }
  return Buffer.concat([PNG_SIGNATURE, chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0))]);
}

// ---- the server and the browser ----

// The build's folder served on the loopback by tools/serve-web, which prints its address.
async function startServer(serve, directory) {
  const child = spawn(serve, [directory], { stdio: ['ignore', 'pipe', 'pipe'] });
  let printed = '';
  let errors = '';
  child.stderr.on('data', (data) => {
    errors += data;
  });
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Failure(`${serve} printed no address: ${errors}`)),
      SERVER_TIMEOUT_MS);
    child.stdout.on('data', (data) => {
      printed += data;
      const found = printed.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (found) {
        clearTimeout(timer);
        resolve(found[0]);
      }
    });
    child.on('exit', (code) => reject(new Failure(`${serve} ended with ${code}: ${errors}`)));
  });
  return { url, stop: () => child.kill('SIGTERM'), errors: () => errors };
}

// One page of the game in a browser of its own.
export class WebGame {
  constructor(run, browser, page, userDataDir) {
    this.run = run;
    this.browser = browser;
    this.page = page;
    this.userDataDir = userDataDir;
    this.lines = []; // the console, as {type, text}
    this.errors = [];
    page.on('console', (message) => {
      const line = { type: message.type(), text: message.text() };
      this.lines.push(line);
      if (line.type === 'error') {
        this.errors.push(`console error: ${line.text}`);
      }
    });
    page.on('pageerror', (error) => this.errors.push(`page error: ${error.message}`));
    page.on('requestfailed', (request) =>
      this.errors.push(`request failed: ${request.url()} (${request.failure()?.errorText})`));
  }

  // The game's page, loaded, with its title drawn; returns cirkulon.readyMs.
  async load(query = '') {
    await this.page.goto(this.run.server.url + query, { waitUntil: 'load' });
    return this.ready();
  }

  async ready() {
    // The hooks come with the page's script; `ready` is a Promise, which waitForFunction would
    // wait for and take its value of.
    await this.page.waitForFunction(() => Boolean(window.cirkulon && window.cirkulon.ready),
      { timeout: READY_TIMEOUT_MS, polling: POLL_INTERVAL_MS });
    const [readiness, readyMs, screen] = await this.page.evaluate(async (timeoutMs) => {
      const late = new Promise((resolve) => setTimeout(() => resolve('late'), timeoutMs));
      const readiness = await Promise.race([window.cirkulon.ready.then(() => 'ready'), late]);
      return [readiness, window.cirkulon.readyMs, window.cirkulon.screen()];
    }, READY_TIMEOUT_MS);
    if (readiness !== 'ready') {
      throw new Failure(`the title was not drawn within ${READY_TIMEOUT_MS} ms (screen ${screen})`);
    }
    return readyMs;
  }

  // A hook of window.cirkulon, called with `args`.
  async hook(name, ...args) {
    return this.page.evaluate((n, a) => window.cirkulon[n](...a), name, args);
  }

  screen() {
    return this.hook('screen');
  }

  frames() {
    return this.hook('frames');
  }

  balls() {
    return this.hook('balls');
  }

  // Waits for the screen `name` ("title", "play", ...).
  async waitForScreen(name, timeoutMs = SCREEN_TIMEOUT_MS) {
    await waitFor(`the ${name} screen`, async () => (await this.screen()) === name, timeoutMs);
  }

  // The console's lines that the game wrote on its standard output (console.log).
  output() {
    return this.lines.filter((line) => line.type === 'log').map((line) => line.text);
  }

  // Keys by puppeteer's names: 'Space', 'KeyP', 'ArrowLeft', 'Escape', 'KeyD'...
  keyDown(key) {
    return this.page.keyboard.down(key);
  }

  keyUp(key) {
    return this.page.keyboard.up(key);
  }

  async press(key) {
    await this.keyDown(key);
    await this.keyUp(key);
  }

  async hold(key, ms) {
    await this.keyDown(key);
    await sleep(ms);
    await this.keyUp(key);
  }

  // The game's score lines so far, each as its match of SCORE_LINE.
  scoreLines() {
    return this.output().map((line) => line.match(SCORE_LINE)).filter(Boolean);
  }

  // From the title, play started by SPACE (or by a click at START with `by` 'click').
  async startPlay(by = 'space') {
    if (by === 'click') {
      await this.click(...START_POINT);
    } else {
      await this.press('Space');
    }
    await this.waitForScreen('play');
  }

  // From play just started, a game that scores and is lost: played long enough to touch a
  // brick, then the paddle turned away by `turn` (Right held, by default), which is given how
  // long to turn. Returns the score line's match once the game is over.
  async scoreAndLose(turn = (ms) => this.hold('ArrowRight', ms)) {
    const before = this.scoreLines().length;
    await sleep(SCORING_MS);
    await turn(TURN_MS);
    await this.waitForScreen('game-over', LOSS_TIMEOUT_MS);
    const lines = await waitFor('the score line', () => this.scoreLines().length > before &&
      this.scoreLines(), SCORE_LINE_TIMEOUT_MS);
    return lines[lines.length - 1];
  }

  // From the game over, SPACE back to the title.
  async leaveGameOver() {
    await sleep(GAME_OVER_DEAF_MS);
    await this.press('Space');
    await this.waitForScreen('title');
  }

  // The window's size in CSS pixels.
  async windowSize() {
    return this.page.evaluate(() => [window.innerWidth, window.innerHeight]);
  }

  // The point (x, y) of the 640x480 picture in the window's CSS pixels.
  async windowPoint(x, y) {
    const [width, height] = await this.windowSize();
    const area = pictureArea(width, height);
    return [area.x + ((x + 0.5) * area.width) / PICTURE_WIDTH,
      area.y + ((y + 0.5) * area.height) / PICTURE_HEIGHT];
  }

  // A click of the left button at the point (x, y) of the 640x480 picture.
  async click(x, y) {
    await this.page.mouse.click(...(await this.windowPoint(x, y)));
  }

  // A finger's tap at the point (x, y) of the picture, and one held there for `ms` (a page
  // opened with `touch`).
  async tap(x, y) {
    await this.page.touchscreen.tap(...(await this.windowPoint(x, y)));
  }

  async touchHold(x, y, ms) {
    await this.page.touchscreen.touchStart(...(await this.windowPoint(x, y)));
    await sleep(ms);
    await this.page.touchscreen.touchEnd();
  }

  // The window as it is drawn, in device pixels: {width, height, rgba}.
  async screenshot() {
    return decodePng(Buffer.from(await this.page.screenshot({ type: 'png' })));
  }

  // Only the canvas shown, the page's own buttons and lines hidden: the picture as the game
  // draws it, for the pixel checks.
  async canvasOnly() {
    await this.page.addStyleTag({
      content: '* { visibility: hidden !important } canvas { visibility: visible !important }',
    });
  }

  // The page hidden, as when the player turns to another tab, and shown again: the page's
  // visibility and focus as Chromium's own tabs switch them.
  async hide() {
    // Puppeteer keeps every page focused for the scripts it runs: the real focus, which the
    // other tab takes, is let through here.
    const session = await this.cdp();
    await session.send('Emulation.setFocusEmulationEnabled', { enabled: false });
    this.other = await this.browser.newPage();
    await this.other.bringToFront();
    await waitFor('the page hidden',
      () => this.page.evaluate(() => document.visibilityState === 'hidden'), VISIBILITY_TIMEOUT_MS);
  }

  async show() {
    await this.page.bringToFront();
    await this.other?.close();
    this.other = null;
    await waitFor('the page shown',
      () => this.page.evaluate(() => document.visibilityState === 'visible'),
      VISIBILITY_TIMEOUT_MS);
  }

  // A kept game's recording downloaded as the browser downloads a file, into `folder`: the
  // file's path once it is whole.
  async download(name, folder, timeoutMs) {
    const index = (await this.hook('kept')).findIndex((game) => game.name === name);
    if (index < 0) {
      throw new Failure(`no kept game is named ${name}`);
    }
    fs.mkdirSync(folder, { recursive: true });
    const session = await this.cdp();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder,
      eventsEnabled: true });
    let timer;
    const done = new Promise((resolve, reject) => {
      timer = setTimeout(() => reject(new Failure(`${name} was not downloaded within ` +
        `${timeoutMs} ms`)), timeoutMs);
      session.on('Browser.downloadProgress', (progress) => {
        if (progress.state === 'completed') {
          resolve();
        }
      });
    });
    // The page's own way: its Recordings panel, and the Download button of the game's row.
    try {
      await this.page.click('#recordings-button');
      const rows = await this.page.$$('#recordings-table tbody tr');
      const button = await rows[index]?.$('::-p-text(Download)');
      if (!button) {
        throw new Failure(`the Recordings panel has no Download button in row ${index + 1}`);
      }
      await button.click();
      await done;
    } finally {
      clearTimeout(timer);
    }
    await this.page.click('#close-button');
    return path.join(folder, name);
  }

  async cdp() {
    this.session ??= await this.page.createCDPSession();
    return this.session;
  }

  async close() {
    await this.browser.close();
  }

  // Fails with whatever went wrong in the page: console errors, page errors, failed loads.
  check() {
    if (this.errors.length > 0) {
      throw new Failure(this.errors.join('\n'));
    }
  }
}

// What a scenario is given: the options, the server, a scratch folder, and the pages it opens.
export class Run {
  constructor(args, puppeteer, server, scratch) {
    this.args = args;
    this.puppeteer = puppeteer;
    this.server = server;
    this.scratch = scratch;
    this.games = [];
  }

  // A page of the game in a new headless Chromium, with the window `width` x `height` CSS
  // pixels at `density` device pixels each, a touch screen with `touch`, Chromium's own `flags`
  // besides, and a fresh profile unless `userDataDir` names one to keep (the reload test's);
  // not loaded yet.
  async open({ width = PICTURE_WIDTH, height = PICTURE_HEIGHT, density = 1, userDataDir,
    flags: extraFlags = [], touch = false } = {}) {
    const profile = userDataDir ?? fs.mkdtempSync(path.join(this.scratch, 'profile-'));
    const flags = [...CHROMIUM_FLAGS, `--window-size=${width},${height}`, ...extraFlags];
    if (process.getuid && process.getuid() === 0) {
      flags.push('--no-sandbox'); // Chromium's sandbox refuses to run as root
    }
    const browser = await this.puppeteer.launch({
      executablePath: findChromium(),
      headless: true,
      userDataDir: profile,
      args: flags,
      defaultViewport: { width, height, deviceScaleFactor: density, hasTouch: touch },
      timeout: LAUNCH_TIMEOUT_MS,
      protocolTimeout: PROTOCOL_TIMEOUT_MS,
    });
    const [page] = await browser.pages();
    const game = new WebGame(this, browser, page, profile);
    this.games.push(game);
    return game;
  }

  // A game opened and loaded to its title.
  async load(options = {}) {
    const game = await this.open(options);
    await game.load();
    return game;
  }

  // A line of the scenario's own findings (figures, what it measured), on standard output.
  say(line) {
    console.log(line);
  }

  // A file to keep when the scenario fails, in the artifacts folder when one is given.
  keep(name, data) {
    if (this.args.artifacts) {
      fs.mkdirSync(this.args.artifacts, { recursive: true });
      fs.writeFileSync(path.join(this.args.artifacts, name), data);
    }
  }

  // Runs a program to its end: {status, stdout, stderr}.
  tool(command, args, options = {}) {
    const result = spawnSync(command, args, { encoding: 'utf8', timeout: TOOL_TIMEOUT_MS,
      maxBuffer: 256 << 20, ...options });
    if (result.error) {
      throw new Failure(`${command}: ${result.error.message}`);
    }
    return { status: result.status, stdout: result.stdout, stderr: result.stderr };
  }

  // The same, beside what the scenario does meanwhile: a Promise of {status, stdout, stderr}.
  toolBeside(command, args, options = {}) {
    return new Promise((resolve, reject) => {
      const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'], ...options });
      let stdout = '';
      let stderr = '';
      child.stdout.on('data', (data) => {
        stdout += data;
      });
      child.stderr.on('data', (data) => {
        stderr += data;
      });
      const timer = setTimeout(() => child.kill('SIGTERM'), TOOL_TIMEOUT_MS);
      child.on('error', (error) => reject(new Failure(`${command}: ${error.message}`)));
      child.on('close', (status) => {
        clearTimeout(timer);
        resolve({ status, stdout, stderr });
      });
    });
  }

  // The desktop game under Xvfb, running a scenario of tests/web/desktop.py that leaves what it
  // made in the scenario's scratch folder; beside what the scenario does meanwhile.
  desktop(scenario) {
    for (const needed of ['game', 'withXvfb', 'wmClose']) {
      if (!this.args[needed]) {
        throw new Failure('the desktop game, with-xvfb and wm_close are needed: --game, ' +
          '--with-xvfb, --wm-close');
      }
    }
    return this.toolBeside(this.args.withXvfb, ['/usr/bin/python3', '-B',
      path.join(this.args.source, 'tests', 'web', 'desktop.py'), '--game', this.args.game,
      '--picture', path.join(this.args.source, 'data', 'menu.bmp'), '--wm-close',
      this.args.wmClose, scenario],
    { env: { ...process.env, CIRKULON_WEB_DESKTOP_OUT: this.scratch } }).then((made) => {
      if (made.status !== 0) {
        throw new Failure(`desktop.py ${scenario}: ${made.stdout}${made.stderr}`);
      }
      return made;
    });
  }

  async closeAll() {
    for (const game of this.games) {
      await game.close().catch(() => {});
    }
  }
}

function parseArgs(argv) {
  const args = { names: [] };
  const valued = ['build-web', 'node-modules', 'serve', 'replay', 'node-replay', 'game',
    'with-xvfb', 'wm-close', 'source', 'artifacts'];
  for (let i = 0; i < argv.length; ++i) {
    const word = argv[i];
    if (word === '--list') {
      args.list = true;
    } else if (word.startsWith('--') && valued.includes(word.slice(2))) {
      args[word.slice(2).replace(/-(.)/g, (_, c) => c.toUpperCase())] = path.resolve(argv[++i]);
    } else if (word.startsWith('--')) {
      throw new Failure(`unknown option ${word}`);
    } else {
      args.names.push(word);
    }
  }
  return args;
}

// Runs the scenarios named on the command line (all by default), each with its own server and
// browsers, and prints "N passed, N failed".
// `scenarios`: {name: async (run) => ...}, or a function of the options that gives them (for
// scenarios made from the files of a folder).
export async function main(scenarios) {
  const args = parseArgs(process.argv.slice(2));
  if (typeof scenarios === 'function') {
    scenarios = scenarios(args);
  }
  const names = Object.keys(scenarios);
  if (args.list) {
    console.log(names.join(';'));
    return;
  }
  for (const needed of ['buildWeb', 'nodeModules', 'serve']) {
    if (!args[needed]) {
      throw new Failure('--build-web, --node-modules and --serve are needed to run scenarios');
    }
  }
  const unknown = args.names.filter((name) => !names.includes(name));
  if (unknown.length > 0) {
    throw new Failure(`no scenario named ${unknown.join(', ')}`);
  }
  const require = createRequire(path.join(args.nodeModules, 'package.json'));
  const puppeteer = require('puppeteer-core');
  let passed = 0;
  let failed = 0;
  for (const name of args.names.length > 0 ? args.names : names) {
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), `cirkulon-web-${name}-`));
    const started = Date.now();
    let server;
    let run;
    try {
      server = await startServer(args.serve, args.buildWeb);
      // Stopped however the scenario ends, a CTest time-out's SIGTERM included (puppeteer then
      // closes its browsers and ends the process).
      process.once('exit', server.stop);
      run = new Run(args, puppeteer, server, scratch);
      await scenarios[name](run);
      for (const game of run.games) {
        game.check();
      }
      ++passed;
      console.log(`PASS ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (error) {
      ++failed;
      console.log(`FAIL ${name}: ${error instanceof Failure ? error.message : error.stack}`);
      for (const [index, game] of (run?.games ?? []).entries()) {
        console.log(`-- console of page ${index + 1}:`);
        for (const line of game.lines) {
          console.log(`  [${line.type}] ${line.text}`);
        }
        try {
          run.keep(`${name}-page${index + 1}.png`, await game.page.screenshot({ type: 'png' }));
        } catch {
          // the page is gone
        }
      }
    } finally {
      await run?.closeAll();
      if (server) {
        process.removeListener('exit', server.stop);
        server.stop();
      }
      fs.rmSync(scratch, { recursive: true, force: true });
    }
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}
