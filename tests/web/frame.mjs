// frame.mjs: the page's frame of play against the desktop shader renderer's, at 640x480, drawn
// from the same recording's first pass.
//
// Both show a recording cut after its first pass, whose second pass is due long after: the
// playback holds the first pass's frame on the screen meanwhile, the same field and the same
// moment on both, whatever the machine's pace.
import fs from 'node:fs';
import path from 'node:path';

import { Failure, decodePng, differingShare, encodePng, main, sleep, waitFor } from './harness.mjs';

// The renderer's own tolerance, as its frame tests take it: nearly every pixel within a few
// levels, and as much of the picture lit on both.
const NEAR_SHARE = 0.97;
const NEAR_LEVELS = 16;
const LIT_SHARE = 0.02;
const HELD_MS = 60000; // the first pass's frame stays this long: the second pass is due then
const STILL_GAP_MS = 500;
const STILL_TIMEOUT_MS = 20000;
const FRAME_RECORDING = 'first-pass.rec'; // the name desktop.py's first-frame looks for

// The recording's lines to its first pass, then the clock read once more, HELD_MS later, as
// often as it was before that pass, for a second pass.
function firstPassHeld(text) {
  const lines = text.split('\n');
  const first = lines.indexOf('pass');
  const reading = first > 0 && lines[first - 1].match(/^reads (\d+)(?: (\d+))?$/);
  if (!reading) {
    throw new Failure('the recording has no reading before its first pass');
  }
  const count = reading[2] ? ` ${reading[2]}` : '';
  return [...lines.slice(0, first + 1), `reads ${Number(reading[1]) + HELD_MS}${count}`, 'pass',
    ''].join('\n');
}

function litPixels(image) {
  let lit = 0;
  for (let p = 0; p < image.width * image.height; ++p) {
    lit += image.rgba[p * 4] | image.rgba[p * 4 + 1] | image.rgba[p * 4 + 2] ? 1 : 0;
  }
  return lit;
}

async function firstFrame(run) {
  const source = path.join(run.args.source, 'tests', 'recordings', 'few-balls.rec');
  const text = firstPassHeld(fs.readFileSync(source, 'utf8'));
  fs.writeFileSync(path.join(run.scratch, FRAME_RECORDING), text);
  const desktopDone = run.desktop('first-frame');

  const game = await run.load();
  await game.canvasOnly();
  await game.hook('play', FRAME_RECORDING, text);
  await game.waitForScreen('playback');
  const page = await waitFor('the playback\'s frame standing still', async () => {
    const shot = await game.screenshot();
    await sleep(STILL_GAP_MS);
    return differingShare(shot, await game.screenshot(), 0) === 0 && shot;
  }, STILL_TIMEOUT_MS);
  await desktopDone;
  const desktop = decodePng(fs.readFileSync(path.join(run.scratch, 'first-frame.png')));
  if (desktop.width !== page.width || desktop.height !== page.height) {
    throw new Failure(`the desktop's frame is ${desktop.width}x${desktop.height}, the page's ` +
      `${page.width}x${page.height}`);
  }
  const near = 1 - differingShare(page, desktop, NEAR_LEVELS);
  const pageLit = litPixels(page);
  const desktopLit = litPixels(desktop);
  const litDifference = Math.abs(pageLit - desktopLit) / Math.max(desktopLit, 1);
  run.say(`web frame: ${(near * 100).toFixed(2)}% of the pixels within ${NEAR_LEVELS} levels ` +
    `of the desktop's, lit area ${pageLit} against ${desktopLit} pixels ` +
    `(${(litDifference * 100).toFixed(2)}% apart)`);
  if (near < NEAR_SHARE || litDifference > LIT_SHARE) {
    run.keep('first-frame-page.png', encodePng(page));
    run.keep('first-frame-desktop.png', encodePng(desktop));
    throw new Failure(`the page's first frame is not the desktop's: ${(near * 100).toFixed(2)}% ` +
      `of the pixels near (at least ${NEAR_SHARE * 100}%), lit area ` +
      `${(litDifference * 100).toFixed(2)}% apart (at most ${LIT_SHARE * 100}%)`);
  }
}

await main({ 'first-frame': firstFrame });
