// play.mjs: play in the page: started by SPACE and by a click at START, the picture moving; the
// pause by P and by the page hidden, the focus's loss kept in the page's recording and replayed
// by the desktop's tool; a phone's taps and fingers, kept as the desktop's keys; and the sound,
// heard once play starts, or said to be missing once where the browser has no audio.
import fs from 'node:fs';
import path from 'node:path';

import { Failure, START_POINT, differingShare, main, sleep, waitFor } from './harness.mjs';

const MOVE_GAP_MS = 300; // between two screenshots of play, which must differ
const STILL_GAP_MS = 1000; // between two screenshots of the pause, which must be the same
const PAUSE_SHOW_TIMEOUT_MS = 5000;
const HIDDEN_MS = 500; // the page stays hidden this long
// Play a while before the page is hidden, so that the game goes on to score after the pause.
const PLAYED_MS = 1300;
// No window manager moves a page's focus as play's window is made: a page hidden at once, in
// play's first second, pauses as any later.
const EARLY_HIDE_MS = 300;
const LONG_HIDDEN_MS = 4000;
const PLAY_AFTER_MS = 1000; // played after the pause, before Escape
// The time played, in whole seconds, for the play seen: the pause took the hidden seconds.
const LEAST_PLAYED_S = 1;
const MOST_PLAYED_S = 2;
const SCORE_LINE_TIMEOUT_MS = 5000;
// The pause panel: "PAUSED" and "P to go on, Esc to quit" in large white letters, centred, in
// the picture's rows 190 to 286.
const PAUSE_ROWS = [185, 292];
const PAUSE_COLUMNS = [165, 475];
const PAUSE_MIN_WHITE = 1000; // pixels
const WHITE = 250; // every channel at least this
const SOUND_TIMEOUT_MS = 6000; // the first brick is touched some 2.1 s into play
const NO_AUDIO_PLAY_MS = 2500; // past the first brick's sound
const NO_SOUND_LINE = /^cirkulon: no sound/; // on standard error, which the page warns
// The page's own focus line in its recordings: lost (gain 0), the input focus (state 2), as the
// desktop's window losing the focus writes it.
const FOCUS_LOST_LINE = /^active 0 2$/m;
// Touch held on the right half of the picture is Right held, and the P button is P pressed and
// released: the desktop's key numbers, as a recording holds them.
const RIGHT_HALF = [600, 240];
const TOUCH_LINES = [
  [/^keydown 275$/m, 'Right pressed (keydown 275)'],
  [/^keyup 275$/m, 'Right released (keyup 275)'],
  [/^keydown 112$/m, 'P pressed (keydown 112)'],
  [/^keyup 112$/m, 'P released (keyup 112)'],
];

function whiteInPausePanel(image) {
  let count = 0;
  for (let y = PAUSE_ROWS[0]; y < PAUSE_ROWS[1]; ++y) {
    for (let x = PAUSE_COLUMNS[0]; x < PAUSE_COLUMNS[1]; ++x) {
      const at = (y * image.width + x) * 4;
      if (image.rgba[at] >= WHITE && image.rgba[at + 1] >= WHITE && image.rgba[at + 2] >= WHITE) {
        ++count;
      }
    }
  }
  return count;
}

// The share of the picture that changed over `gapMs`.
async function changeOver(game, gapMs) {
  const first = await game.screenshot();
  await sleep(gapMs);
  return differingShare(first, await game.screenshot(), 0);
}

async function expectMoving(game, what) {
  const framesBefore = await game.frames();
  if ((await changeOver(game, MOVE_GAP_MS)) === 0) {
    throw new Failure(`${what}: the picture stands still over ${MOVE_GAP_MS} ms`);
  }
  if ((await game.frames()) <= framesBefore) {
    throw new Failure(`${what}: no frame was drawn over ${MOVE_GAP_MS} ms`);
  }
}

// The pause panel shown, and the picture standing still under it.
async function expectPaused(game, what) {
  await waitFor(`${what}: the pause panel`,
    async () => whiteInPausePanel(await game.screenshot()) >= PAUSE_MIN_WHITE,
    PAUSE_SHOW_TIMEOUT_MS);
  const change = await changeOver(game, STILL_GAP_MS);
  if (change !== 0) {
    throw new Failure(`${what}: ${(change * 100).toFixed(2)}% of the picture changed in the pause`);
  }
}

// The desktop's cirkulon-replay takes the page's recording to its recorded end, status 0.
function expectReplayed(run, name, recording) {
  const file = path.join(run.scratch, name);
  fs.writeFileSync(file, recording);
  const replay = run.tool(run.args.replay, [name], { cwd: run.scratch });
  if (replay.status !== 0 || !/the replay reaches the recorded end/.test(replay.stdout)) {
    run.keep(name, recording);
    throw new Failure(`cirkulon-replay ${name}: status ${replay.status}, ` +
      `${replay.stdout.trim()} ${replay.stderr.trim()}`);
  }
}

function startsBy(way) {
  return async (run) => {
    const game = await run.load();
    await game.canvasOnly();
    await game.startPlay(way);
    await expectMoving(game, `play started by ${way}`);
    if ((await game.balls()) !== 1) {
      throw new Failure(`play starts with ${await game.balls()} balls`);
    }
  };
}

await main({
  'space-starts': startsBy('space'),
  'click-starts': startsBy('click'),

  'pause-p': async (run) => {
    const game = await run.load();
    await game.canvasOnly();
    await game.startPlay();
    await sleep(MOVE_GAP_MS);
    await game.press('KeyP');
    await expectPaused(game, 'P in play');
    await game.press('KeyP');
    await expectMoving(game, 'P again');
  },

  // The page hidden pauses play, as the desktop's window losing the focus does; shown again,
  // it stays paused until P. The game's recording holds the focus's loss, and the desktop's
  // tool replays it to the same end.
  'pause-hidden': async (run) => {
    const game = await run.load();
    await game.canvasOnly();
    await game.startPlay();
    await sleep(PLAYED_MS);
    await game.hide();
    await sleep(HIDDEN_MS);
    await game.show();
    await expectPaused(game, 'the page hidden and shown again');
    await game.press('KeyP');
    await expectMoving(game, 'P after the page came back');
    const score = await game.scoreAndLose();
    await game.leaveGameOver();
    const [kept] = await game.hook('kept');
    if (!kept || kept.score !== Number(score[1])) {
      throw new Failure(`the game of ${score[0]} is not kept: ${JSON.stringify(kept)}`);
    }
    const recording = await game.hook('recording', kept.name);
    if (!FOCUS_LOST_LINE.test(recording)) {
      throw new Failure(`the recording ${kept.name} holds no focus lost (active 0 2)`);
    }
    expectReplayed(run, kept.name, recording);
  },

  // The page hidden in play's first second pauses too: the desktop's window manager moves the
  // focus as a window is made, and the desktop drops that, but nothing moves a page's. And it
  // pauses as it is hidden: a hidden page gets no frames, yet the seconds it stood hidden are
  // not played (the time played stays that of the play seen).
  'pause-hidden-at-once': async (run) => {
    const game = await run.open();
    // A browser draws no frame of a hidden tab; headless Chromium goes on drawing one a while.
    // Here, as in a browser, no frame comes while the page is hidden.
    await game.page.evaluateOnNewDocument(() => {
      const request = window.requestAnimationFrame.bind(window);
      const held = [];
      window.requestAnimationFrame = (frame) =>
        request((time) => (document.hidden ? held.push(frame) : frame(time)));
      document.addEventListener('visibilitychange', () => {
        if (!document.hidden) held.splice(0).forEach((frame) => request(frame));
      });
    });
    await game.load();
    await game.canvasOnly();
    await game.startPlay();
    await sleep(EARLY_HIDE_MS);
    await game.hide();
    await sleep(LONG_HIDDEN_MS);
    await game.show();
    await expectPaused(game, 'the page hidden in the first second and shown again');
    await game.press('KeyP');
    await sleep(PLAY_AFTER_MS);
    await game.press('Escape');
    const [line] = await waitFor('the score line', () => game.scoreLines().length > 0 &&
      game.scoreLines(), SCORE_LINE_TIMEOUT_MS);
    const played = Number(/, (\d+) s/.exec(line[0])?.[1]);
    if (!(played >= LEAST_PLAYED_S && played <= MOST_PLAYED_S)) {
      throw new Failure(`${line[0]}: not the play seen (about ` +
        `${(EARLY_HIDE_MS + PLAY_AFTER_MS) / 1000} s), with the page ${LONG_HIDDEN_MS / 1000} s hidden`);
    }
  },

  // A phone's play: a tap on START, the on-screen P to pause and go on, and the right half of
  // the picture held to turn the paddle. The kept recording holds them as the desktop's keys
  // (P, Right), and the desktop's tool replays it to its end.
  touch: async (run) => {
    const game = await run.load({ touch: true });
    await game.tap(...START_POINT);
    await game.waitForScreen('play');
    const button = await game.page.waitForSelector('#pause-button', { visible: true,
      timeout: PAUSE_SHOW_TIMEOUT_MS });
    const box = await button.boundingBox();
    const middle = [box.x + box.width / 2, box.y + box.height / 2];
    await game.page.touchscreen.tap(...middle);
    await expectPaused(game, 'the P button');
    await game.page.touchscreen.tap(...middle);
    await expectMoving(game, 'the P button again');
    await game.scoreAndLose((ms) => game.touchHold(RIGHT_HALF[0], RIGHT_HALF[1], ms));
    await game.leaveGameOver();
    const [kept] = await game.hook('kept');
    const recording = kept ? await game.hook('recording', kept.name) : '';
    for (const [line, what] of TOUCH_LINES) {
      if (!line.test(recording)) {
        throw new Failure(`the kept recording ${kept?.name} holds no ${what}`);
      }
    }
    expectReplayed(run, kept.name, recording);
  },

  // A browser that gives no Web Audio: the game plays silent and says so once.
  'no-audio': async (run) => {
    const game = await run.open();
    await game.page.evaluateOnNewDocument(() => {
      delete window.AudioContext;
      delete window.webkitAudioContext;
    });
    await game.load();
    await game.canvasOnly();
    await game.startPlay();
    await expectMoving(game, 'play without audio');
    await sleep(NO_AUDIO_PLAY_MS);
    const said = game.lines.filter((line) => NO_SOUND_LINE.test(line.text));
    if (said.length !== 1 || said[0].type !== 'warn') {
      throw new Failure(`the game said ${said.length} times that it has no sound ` +
        `(${JSON.stringify(said)})`);
    }
    if ((await game.hook('audioPeak')) !== 0) {
      throw new Failure(`a game without audio filled samples up to ${await game.hook('audioPeak')}`);
    }
  },

  // The desktop's --mute and --volume, from the page's address: muted, play is silent until
  // M; at volume 0 it stays silent.
  'sound-options': async (run) => {
    const muted = await run.open();
    await muted.load('?mute');
    await muted.startPlay();
    await sleep(NO_AUDIO_PLAY_MS);
    if ((await muted.hook('audioPeak')) !== 0) {
      throw new Failure(`?mute played samples up to ${await muted.hook('audioPeak')}`);
    }
    await muted.press('KeyM');
    await waitFor('a sound after M', async () => muted.hook('audioPeak'), SOUND_TIMEOUT_MS);

    const quiet = await run.open();
    await quiet.load('?volume=0');
    await quiet.startPlay();
    await sleep(NO_AUDIO_PLAY_MS);
    if ((await quiet.hook('audioPeak')) !== 0) {
      throw new Failure(`?volume=0 played samples up to ${await quiet.hook('audioPeak')}`);
    }
  },

  'sound-after-start': async (run) => {
    const game = await run.load();
    await game.startPlay();
    const peak = await waitFor('a sound that is not silent', async () => game.hook('audioPeak'),
      SOUND_TIMEOUT_MS);
    run.say(`web sound: the loudest sample of the first seconds of play is ${peak} of 32767`);
  },
});
