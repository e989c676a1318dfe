// title.mjs: the page as it opens: loaded without a console error, the title picture drawn at
// 4:3 with black bars in a window of any shape, at the screen's own pixel density, and the
// window followed when it is resized.
import path from 'node:path';

import { Failure, blockMeans, differingShare, main, pictureArea, readBmp, sleep, waitFor } from
  './harness.mjs';

// The picture travels compressed and is drawn as a texture, scaled to the window: at its own
// size nearly every pixel lies within a few levels of the picture's, and scaled, nearly every
// block of 8x8 of its pixels, in the mean.
const NEAR_SHARE = 0.97;
const NEAR_LEVELS = 16;
const BAR_LEVELS = 4; // a bar's pixel is black to within this, every channel
// The picture's edge may blend with the bar it meets over a pixel or two of the window.
const EDGE = 2;
const TAB_NAME_TIMEOUT_MS = 2000;
const RESIZED = { width: 1000, height: 600 }; // CSS pixels, density 1
const RESIZE_TIMEOUT_MS = 3000;
const MOVE_GAP_MS = 300; // between two screenshots of play, which must differ

// The windows, in CSS pixels: the picture's own size, wider and taller than 4:3 (bars at the
// sides, bars above and below), and screens of density 2, where the canvas has twice as many
// pixels each way: at 640x480 the picture drawn at 2x fills it pixel for pixel. `exact` names
// the picture that the window shows at its own size.
const WINDOWS = {
  'picture-size': { width: 640, height: 480, density: 1, exact: 'menu.bmp' },
  wider: { width: 1000, height: 480, density: 1 },
  taller: { width: 480, height: 700, density: 1 },
  'density-2': { width: 640, height: 480, density: 2, exact: 'menu-2x.bmp' },
  'density-2-wider': { width: 900, height: 600, density: 2 },
};

function barPixelsNotBlack(image, area) {
  let count = 0;
  for (let y = 0; y < image.height; ++y) {
    for (let x = 0; x < image.width; ++x) {
      const inside = x >= area.x - EDGE && x < area.x + area.width + EDGE &&
        y >= area.y - EDGE && y < area.y + area.height + EDGE;
      const at = (y * image.width + x) * 4;
      if (!inside && Math.max(image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]) > BAR_LEVELS) {
        ++count;
      }
    }
  }
  return count;
}

// The canvas has a pixel for each of the screen's, within the wait given (a resize is taken at
// the game's next step).
async function expectCrisp(game, timeoutMs = 0) {
  const sizes = () => game.page.evaluate(() => {
    const c = document.querySelector('canvas');
    return [c.width, c.height, Math.round(innerWidth * devicePixelRatio),
      Math.round(innerHeight * devicePixelRatio)];
  });
  const crisp = async () => {
    const [width, height, windowWidth, windowHeight] = await sizes();
    return width === windowWidth && height === windowHeight;
  };
  await waitFor('the canvas as large as the window', crisp, timeoutMs).catch(async () => {
    const canvas = await sizes();
    throw new Failure(`the canvas is ${canvas[0]}x${canvas[1]} for a window of ` +
      `${canvas[2]}x${canvas[3]} device pixels`);
  });
}

// The title picture fills the window at 4:3 between black bars: pixel for pixel against the
// picture named `exact`, else block by block against menu.bmp. The share within the levels.
async function expectTitleDrawn(run, game, exact) {
  const shot = await game.screenshot();
  const area = pictureArea(shot.width, shot.height);
  const data = path.join(run.args.source, 'data');
  let away;
  if (exact) {
    const picture = readBmp(path.join(data, exact));
    if (picture.width !== shot.width || picture.height !== shot.height) {
      throw new Failure(`the window is ${shot.width}x${shot.height}, ${exact} is ` +
        `${picture.width}x${picture.height}`);
    }
    away = differingShare(shot, picture, NEAR_LEVELS);
  } else {
    away = differingShare(blockMeans(shot, area),
      blockMeans(readBmp(path.join(data, 'menu.bmp'))), NEAR_LEVELS);
  }
  if (away > 1 - NEAR_SHARE) {
    throw new Failure(`${(away * 100).toFixed(1)}% of the picture's ` +
      `${exact ? 'pixels' : 'blocks'} differ from ${exact ?? 'menu.bmp'} by more ` +
      `than ${NEAR_LEVELS} levels`);
  }
  const bars = barPixelsNotBlack(shot, area);
  if (bars > 0) {
    throw new Failure(`${bars} pixels of the bars are not black`);
  }
  return 1 - away;
}

function titleIn(window) {
  return async (run) => {
    const game = await run.open(window);
    await game.load();
    // The tab's name, as the page keeps it over the game's caption (within a frame or two).
    await waitFor('the tab named Cirkulon', async () => (await game.page.title()) === 'Cirkulon',
      TAB_NAME_TIMEOUT_MS).catch(async () => {
      throw new Failure(`the page's title is ${JSON.stringify(await game.page.title())}`);
    });
    if ((await game.screen()) !== 'title') {
      throw new Failure(`the screen is ${await game.screen()}, not the title`);
    }
    await expectCrisp(game);
    await game.canvasOnly();
    const near = await expectTitleDrawn(run, game, window.exact);
    run.say(`title in ${window.width}x${window.height} at density ${window.density}: ` +
      `${(near * 100).toFixed(2)}% of the picture's ${window.exact ? 'pixels' : 'blocks'} ` +
      `within ${NEAR_LEVELS} levels`);
  };
}

// The window resized (a phone turned, a browser window dragged) while the title stands, and
// again in play: each screen opens its window anew at the window's size, crisp, the title
// between its bars, play going on.
async function followsResizes(run) {
  const game = await run.open(WINDOWS['picture-size']);
  await game.load();
  await game.canvasOnly();
  await game.page.setViewport({ width: RESIZED.width, height: RESIZED.height });
  await expectCrisp(game, RESIZE_TIMEOUT_MS);
  await expectTitleDrawn(run, game);
  await game.startPlay();
  await game.page.setViewport({ width: WINDOWS.taller.width, height: WINDOWS.taller.height });
  await expectCrisp(game, RESIZE_TIMEOUT_MS);
  const before = await game.screenshot();
  await sleep(MOVE_GAP_MS);
  if (differingShare(await game.screenshot(), before, 0) === 0) {
    throw new Failure('play stands still after the resize');
  }
}

await main({
  ...Object.fromEntries(Object.entries(WINDOWS).map(([name, window]) =>
    [name, titleIn(window)])),
  'follows-resizes': followsResizes,
});
