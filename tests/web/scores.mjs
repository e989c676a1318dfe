// scores.mjs: the best games kept in the browser's own storage: a lost game returns to the title
// with its score among the best three drawn there, and they are still there after a reload and
// after the browser itself is closed and opened again on the same profile.
import fs from 'node:fs';
import path from 'node:path';

import { Failure, main, pictureOf, readBmp, waitFor } from './harness.mjs';

// The title picture's free sky, where the best three are written: pixels, bounds included.
const SKY = { left: 512, right: 626, top: 150, bottom: 196 };
const SKY_MIN_INK = 150; // pixels unlike the picture's: three lines of digits cover more
const INK_LEVELS = 32; // a pixel of ink differs from the picture by more than this
const TITLE_TIMEOUT_MS = 10000;

function inkInSky(image, picture) {
  let ink = 0;
  for (let y = SKY.top; y <= SKY.bottom; ++y) {
    for (let x = SKY.left; x <= SKY.right; ++x) {
      const at = (y * image.width + x) * 4;
      for (let c = 0; c < 3; ++c) {
        if (Math.abs(image.rgba[at + c] - picture.rgba[at + c]) > INK_LEVELS) {
          ++ink;
          break;
        }
      }
    }
  }
  return ink;
}

// The title shows `games` (kept(), best first) in its sky, and kept() lists them still.
async function expectBestShown(game, games, picture, when) {
  const kept = await game.hook('kept');
  if (JSON.stringify(kept) !== JSON.stringify(games)) {
    throw new Failure(`${when}: the kept games are ${JSON.stringify(kept)}, not ` +
      `${JSON.stringify(games)}`);
  }
  await game.canvasOnly();
  await waitFor(`${when}: the best three in the title's sky`,
    async () => inkInSky(pictureOf(await game.screenshot()), picture) >= SKY_MIN_INK,
    TITLE_TIMEOUT_MS);
}

await main({
  'kept-across-reloads': async (run) => {
    const picture = readBmp(path.join(run.args.source, 'data', 'menu.bmp'));
    const profile = path.join(run.scratch, 'kept-profile');
    fs.mkdirSync(profile);
    const game = await run.open({ userDataDir: profile });
    await game.load();
    await game.canvasOnly();
    const empty = inkInSky(pictureOf(await game.screenshot()), picture);
    if (empty >= SKY_MIN_INK || (await game.hook('kept')).length !== 0) {
      throw new Failure(`a fresh profile's title shows best games (${empty} pixels of ink)`);
    }

    await game.startPlay();
    const score = await game.scoreAndLose();
    if (score[5] !== '1st of your 1 best') {
      throw new Failure(`the first game's score line says ${JSON.stringify(score[0])}`);
    }
    await game.leaveGameOver();
    const kept = await game.hook('kept');
    if (kept.length !== 1 || kept[0].score !== Number(score[1]) || !/\.rec$/.test(kept[0].name)) {
      throw new Failure(`after ${score[0]}, the kept games are ${JSON.stringify(kept)}`);
    }
    await expectBestShown(game, kept, picture, 'back on the title');

    await game.page.reload({ waitUntil: 'load' });
    await game.ready();
    await expectBestShown(game, kept, picture, 'after a reload');

    await game.close();
    const again = await run.open({ userDataDir: profile });
    await again.load();
    await expectBestShown(again, kept, picture, 'in the browser opened again');
  },
});
