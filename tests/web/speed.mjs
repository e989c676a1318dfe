// speed.mjs: the page's pace under headless Chromium with SwiftShader on this machine: the time
// from loading to the title drawn, the frames a second of play at one ball, and at the ball
// limit, 4096 balls, in a 640x480 window. Each figure is printed on a line of its own.
//
// The browser draws a frame for each of the display's, 60 a second: a page that keeps up shows
// 60, and one frame late in a second shows 59. So the frames are counted twice: at the
// display's pace, as a player sees them (printed), and with the browser's frame limit off, as
// fast as the page can draw them: that count must reach the limits.
import { Failure, main, sleep, waitFor } from './harness.mjs';

const READY_LIMIT_MS = 1000;
const ONE_BALL_FPS = 60;
const BALL_LIMIT_FPS = 30;
const BALL_LIMIT = 4096;
const WARM_UP_MS = 500; // play's first frames build the renderer's programs and buffers
const MEASURED_S = 3; // whole seconds counted
const PACES = {
  'at the display\'s pace': [],
  unlimited: ['--disable-gpu-vsync', '--disable-frame-rate-limit'],
};
const SPLIT_EVERY_MS = 40; // D tapped as a held key repeats: the balls stay near the limit
const LIMIT_TIMEOUT_MS = 20000;

// The frames drawn in each whole second of the next `seconds`, as the page counts them.
function framesBySecond(game, seconds) {
  return game.page.evaluate((span) => new Promise((resolve) => {
    const start = performance.now();
    const counts = [];
    let second = 0;
    let mark = window.cirkulon.frames();
    const tick = (now) => {
      if (now - start >= (second + 1) * 1000) {
        const frames = window.cirkulon.frames();
        counts.push(frames - mark);
        mark = frames;
        ++second;
      }
      if (second < span) {
        requestAnimationFrame(tick);
      } else {
        resolve(counts);
      }
    };
    requestAnimationFrame(tick);
  }), seconds);
}

async function readyTime(run) {
  const game = await run.open();
  const readyMs = await game.load();
  run.say(`web speed: ready ${(readyMs / 1000).toFixed(3)} s after loading`);
  if (!(readyMs <= READY_LIMIT_MS)) {
    throw new Failure(`the title was drawn ${readyMs} ms after loading (at most ${READY_LIMIT_MS})`);
  }
}

// The frames of each whole second of MEASURED_S at each pace, after `setUp` readies the page.
async function countAtEachPace(run, setUp) {
  const counts = {};
  for (const [pace, flags] of Object.entries(PACES)) {
    const game = await run.load({ flags });
    const end = await setUp(game);
    try {
      counts[pace] = await framesBySecond(game, MEASURED_S);
    } finally {
      await end?.();
    }
    await game.close();
  }
  return counts;
}

async function oneBall(run) {
  const counts = await countAtEachPace(run, async (game) => {
    await game.startPlay();
    await sleep(WARM_UP_MS);
    return async () => {
      if ((await game.balls()) !== 1 || (await game.screen()) !== 'play') {
        throw new Failure(`play did not go on with its one ball (${await game.balls()} balls, ` +
          `${await game.screen()})`);
      }
    };
  });
  let fps = 0;
  for (const [pace, seconds] of Object.entries(counts)) {
    fps = seconds.reduce((a, b) => a + b, 0) / seconds.length;
    run.say(`web speed: 1 ball ${fps.toFixed(1)} fps ${pace} (seconds of ${seconds.join(', ')} ` +
      'frames)');
  }
  if (fps < ONE_BALL_FPS) {
    throw new Failure(`${fps.toFixed(1)} frames a second at 1 ball (at least ${ONE_BALL_FPS})`);
  }
}

async function ballLimit(run) {
  let balls = 0;
  const counts = await countAtEachPace(run, async (game) => {
    await game.startPlay();
    let splitting = true;
    const split = (async () => {
      while (splitting) {
        await game.press('KeyD');
        await sleep(SPLIT_EVERY_MS);
      }
    })();
    const stop = async () => {
      splitting = false;
      await split;
      balls = await game.balls();
    };
    try {
      await waitFor(`${BALL_LIMIT} balls`, async () => (await game.balls()) >= BALL_LIMIT,
        LIMIT_TIMEOUT_MS);
    } catch (error) {
      await stop();
      throw error;
    }
    return stop;
  });
  let lowest = 0;
  for (const [pace, seconds] of Object.entries(counts)) {
    lowest = Math.min(...seconds);
    run.say(`web speed: ${BALL_LIMIT} balls ${lowest.toFixed(1)} fps ${pace} (the lowest of ` +
      `seconds of ${seconds.join(', ')} frames)`);
  }
  run.say(`web speed: ${balls} balls in play at the end of the unlimited count`);
  if (lowest < BALL_LIMIT_FPS) {
    throw new Failure(`${lowest} frames in a second at ${BALL_LIMIT} balls ` +
      `(at least ${BALL_LIMIT_FPS})`);
  }
}

await main({ ready: readyTime, 'one-ball': oneBall, 'ball-limit': ballLimit });
