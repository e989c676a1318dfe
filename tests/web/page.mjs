// page.mjs: what the page itself adds around the game. A phone's play: a tap on START, a finger
// held on a half of the picture, the on-screen P and a tap on the game over, each reaching the
// game as its own input (the kept game's recording holds them, and the desktop's tool replays it
// to its end); a recording dropped on the page and one chosen with its button, played back; the
// end of the program, shown as a line with Play again; and a browser without WebAssembly told so.
import fs from 'node:fs';
import path from 'node:path';

import { Failure, START_POINT, main, pictureArea, sleep, waitFor, PICTURE_HEIGHT,
  PICTURE_WIDTH } from './harness.mjs';

const SCORING_MS = 2500; // the first ball touches its first brick some 2.1 s into play
const TURN_MS = 500; // a finger held this long turns the paddle away from the ball
const LOSS_TIMEOUT_MS = 20000;
const GAME_OVER_DEAF_MS = 1000; // the game over takes nothing for its first 0.7 s
const PAUSE_GAP_MS = 300;
const QUIT_POINT = [320, 452]; // the middle of the title's QUIT
// The desktop's key numbers, as recordings hold them.
const KEY_RIGHT = 275;
const KEY_P = 112;

// A point of the 640x480 picture in the window's CSS pixels.
async function windowPoint(game, [x, y]) {
  const [width, height] = await game.windowSize();
  const area = pictureArea(width, height);
  return [area.x + ((x + 0.5) * area.width) / PICTURE_WIDTH,
    area.y + ((y + 0.5) * area.height) / PICTURE_HEIGHT];
}

async function tap(game, point) {
  const [x, y] = await windowPoint(game, point);
  await game.page.touchscreen.tap(x, y);
}

// A finger held on the picture at (x, y) for ms, through the browser's own touch events.
async function holdFinger(game, [x, y], ms) {
  const session = await game.cdp();
  await session.send('Input.dispatchTouchEvent', { type: 'touchStart',
    touchPoints: [{ x, y, id: 1 }] });
  await sleep(ms);
  await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

function lineCount(text, line) {
  return text.split('\n').filter((each) => each === line).length;
}

await main({
  // A phone's game, from the title back to the title, with no key at all.
  'touch-game': async (run) => {
    const game = await run.open({ width: 480, height: 640, density: 2 });
    // A touch screen, as a phone's: touch events, and a coarse pointer for the page's style.
    await (await game.cdp()).send('Emulation.setTouchEmulationEnabled', { enabled: true });
    await game.load();
    await tap(game, START_POINT);
    await game.waitForScreen('play');
    const pause = await game.page.$('#pause-button');
    if (!(await pause.isVisible())) {
      throw new Failure('the P button does not show in play on a touch screen');
    }
    await sleep(PAUSE_GAP_MS);
    await pause.tap(); // paused
    await sleep(PAUSE_GAP_MS);
    await pause.tap(); // and on again
    await sleep(SCORING_MS);
    const [width, height] = await game.windowSize();
    await holdFinger(game, [width * 0.9, height / 2], TURN_MS); // the right half: →
    await game.waitForScreen('game-over', LOSS_TIMEOUT_MS);
    await sleep(GAME_OVER_DEAF_MS);
    await tap(game, [320, 240]);
    await game.waitForScreen('title');

    const [kept] = await game.hook('kept');
    if (!kept || kept.score <= 0) {
      throw new Failure(`the touch game is not kept: ${JSON.stringify(kept)}`);
    }
    const recording = await game.hook('recording', kept.name);
    // In play a finger is an arrow, not the mouse; the taps on START and on the game over are
    // clicks, one each, outside play.
    for (const [line, times] of [[`keydown ${KEY_P}`, 2], [`keyup ${KEY_P}`, 2],
      [`keydown ${KEY_RIGHT}`, 1], [`keyup ${KEY_RIGHT}`, 1]]) {
      if (lineCount(recording, line) !== times) {
        run.keep(kept.name, recording);
        throw new Failure(`the recording holds ${lineCount(recording, line)} of "${line}", ` +
          `where the touches made ${times}`);
      }
    }
    const clicks = recording.split('\n').filter((line) => /^mouse(down|up) /.test(line));
    if (clicks.length !== 1 || !clicks[0].startsWith('mouseup ')) {
      run.keep(kept.name, recording);
      throw new Failure(`the recording's clicks are ${JSON.stringify(clicks)}, where the tap on ` +
        'START leaves its release alone');
    }
    const file = path.join(run.scratch, kept.name);
    fs.writeFileSync(file, recording);
    const replay = run.tool(run.args.replay, [file]);
    if (replay.status !== 0 || !/the replay reaches the recorded end/.test(replay.stdout)) {
      run.keep(kept.name, recording);
      throw new Failure(`cirkulon-replay ${kept.name}: status ${replay.status}, ` +
        `${replay.stdout.trim()} ${replay.stderr.trim()}`);
    }
  },

  // A .rec dropped on the page, and one chosen with the Recordings panel's button, each played
  // back; Escape ends a playback and the title comes back.
  'drop-and-choose': async (run) => {
    const file = path.join(run.args.source, 'tests', 'recordings', 'few-balls.rec');
    const game = await run.load();
    const text = fs.readFileSync(file, 'utf8');
    await game.page.evaluate((contents) => {
      const held = new DataTransfer();
      held.items.add(new File([contents], 'few-balls.rec'));
      for (const type of ['dragenter', 'dragover', 'drop']) {
        window.dispatchEvent(new DragEvent(type, { dataTransfer: held, cancelable: true }));
      }
    }, text);
    await game.waitForScreen('playback');
    await game.press('Escape');
    await game.waitForScreen('title');

    await game.page.click('#recordings-button');
    const [chooser] = await Promise.all([game.page.waitForFileChooser(),
      game.page.click('#choose-button')]);
    await chooser.accept([file]);
    await game.waitForScreen('playback');
    if (!(await game.page.$eval('#recordings', (panel) => panel.hidden))) {
      throw new Failure('the Recordings panel stays open over the playback');
    }
  },

  // QUIT ends the program: the page says so, with the Play again button, which loads it anew.
  'end-line': async (run) => {
    const game = await run.load();
    await game.click(...QUIT_POINT);
    await waitFor('the end line', () => game.page.$eval('#end', (end) => !end.hidden), 10000);
    const shown = await game.page.evaluate(() => [cirkulon.screen(),
      document.getElementById('end-line').textContent,
      getComputedStyle(document.getElementById('canvas')).visibility]);
    if (shown[0] !== 'ended' || shown[1] !== 'Cirkulon has ended.' || shown[2] !== 'hidden') {
      throw new Failure(`after QUIT: ${JSON.stringify(shown)}`);
    }
    await Promise.all([game.page.waitForNavigation(), game.page.click('#again-button')]);
    await game.ready();
  },

  // Without WebAssembly the page says what is missing, and loads nothing more.
  'no-webassembly': async (run) => {
    const game = await run.open();
    await game.page.evaluateOnNewDocument(() => {
      delete window.WebAssembly;
    });
    await game.page.goto(run.server.url, { waitUntil: 'load' });
    const said = await game.page.$eval('#status', (line) => line.textContent);
    if (said !== 'Cirkulon needs WebAssembly, which this browser does not give.') {
      throw new Failure(`the page says "${said}"`);
    }
    if (await game.page.evaluate(() => typeof window.Module !== 'undefined')) {
      throw new Failure('the game was loaded all the same');
    }
  },
});
