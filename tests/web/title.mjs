// title.mjs: the page as it opens: loaded without a console error, the title picture drawn at
// 4:3 with black bars in a window of any shape, at the screen's own pixel density.
import path from 'node:path';

import { Failure, differingShare, main, pictureArea, pictureOf, readBmp } from './harness.mjs';

// The picture travels compressed and is drawn as a texture, scaled to the window: nearly every
// pixel lies within a few levels of the picture's own.
const NEAR_SHARE = 0.97;
const NEAR_LEVELS = 16;
const BAR_LEVELS = 4; // a bar's pixel is black to within this, every channel
// The picture's edge may blend with the bar it meets over a pixel or two of the window.
const EDGE = 2;

// The windows, in CSS pixels: the picture's own size, wider and taller than 4:3 (bars at the
// sides, bars above and below), and a screen of density 2, where the canvas has twice as many
// pixels each way.
const WINDOWS = {
  'picture-size': { width: 640, height: 480, density: 1 },
  wider: { width: 1000, height: 480, density: 1 },
  taller: { width: 480, height: 700, density: 1 },
  'density-2': { width: 800, height: 600, density: 2 },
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

function titleIn(window) {
  return async (run) => {
    const game = await run.open(window);
    await game.load();
    const title = await game.page.title();
    if (title !== 'Cirkulon') {
      throw new Failure(`the page's title is ${JSON.stringify(title)}`);
    }
    if ((await game.screen()) !== 'title') {
      throw new Failure(`the screen is ${await game.screen()}, not the title`);
    }
    // Crisp: the canvas has a pixel for each of the screen's.
    const canvas = await game.page.evaluate(() => {
      const c = document.querySelector('canvas');
      return [c.width, c.height, Math.round(innerWidth * devicePixelRatio),
        Math.round(innerHeight * devicePixelRatio)];
    });
    if (canvas[0] !== canvas[2] || canvas[1] !== canvas[3]) {
      throw new Failure(`the canvas is ${canvas[0]}x${canvas[1]} for a window of ` +
        `${canvas[2]}x${canvas[3]} device pixels`);
    }
    await game.canvasOnly();
    const shot = await game.screenshot();
    const picture = readBmp(path.join(run.args.source, 'data', 'menu.bmp'));
    const away = differingShare(pictureOf(shot), picture, NEAR_LEVELS);
    if (away > 1 - NEAR_SHARE) {
      throw new Failure(`${(away * 100).toFixed(1)}% of the picture's pixels differ from ` +
        `data/menu.bmp by more than ${NEAR_LEVELS} levels`);
    }
    const bars = barPixelsNotBlack(shot, pictureArea(shot.width, shot.height));
    if (bars > 0) {
      throw new Failure(`${bars} pixels of the bars are not black`);
    }
    run.say(`title in ${window.width}x${window.height} at density ${window.density}: ` +
      `${(100 - away * 100).toFixed(2)}% of the picture within ${NEAR_LEVELS} levels`);
  };
}

await main(Object.fromEntries(Object.entries(WINDOWS).map(([name, window]) =>
  [name, titleIn(window)])));
