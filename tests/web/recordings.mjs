// recordings.mjs: recordings cross over, both ways. A desktop recording given to the page (the
// kept ones of tests/, and a game the desktop plays in this run) plays to its recorded end with
// the desktop's score; a game played in the page, downloaded, replays with the desktop's
// cirkulon-replay; and the browser's build of the logic, run under node, replays every kept
// recording and trace to the desktop's very output.
import fs from 'node:fs';
import path from 'node:path';

import { Failure, SCORE_LINE, main } from './harness.mjs';

const PLAYBACK_START_TIMEOUT_MS = 10000;
// A playback keeps the recorded pace: it ends its recorded length after it starts, and some
// seconds more on a loaded machine.
const PLAYBACK_SLACK_MS = 30000;
const DOWNLOAD_TIMEOUT_MS = 10000;
// What a playback that parted from its recording says, on standard error: the timeline's
// line and what differed there.
const MISMATCH_LINE = /^line \d+: |^cirkulon: /;

// The kept desktop recordings: real games of earlier versions, some cut before their end.
function keptRecordings(source) {
  const folders = [path.join(source, 'tests', 'recordings'),
    path.join(source, 'tests', 'trace', 'recordings')];
  return folders.flatMap((folder) => fs.readdirSync(folder).filter((name) => name.endsWith('.rec'))
    .sort().map((name) => path.join(folder, name)));
}

// The traces: hand-written timelines with their expected dumps.
function traces(source) {
  const folder = path.join(source, 'tests', 'trace');
  return fs.readdirSync(folder).filter((name) => name.endsWith('.timeline')).sort()
    .map((name) => path.join(folder, name));
}

// The recorded length in ms, from the first clock reading to the last.
function recordedMs(text) {
  const readings = [...text.matchAll(/^reads (\d+)/gm)].map((found) => Number(found[1]));
  return readings[readings.length - 1] - readings[0];
}

// How the desktop's tool ends the recording: the time played, as the score line writes it, and
// the score, the sum of the points of every pass's happenings.
function desktopEnd(run, file) {
  const summary = run.tool(run.args.replay, [file]);
  const played = summary.stdout.match(/\(((?:\d+ min )?\d+ s) of play, /);
  if (summary.status !== 0 || !played) {
    throw new Failure(`cirkulon-replay ${file}: status ${summary.status}, ${summary.stdout}`);
  }
  const happenings = run.tool(run.args.replay, ['--happenings', file]);
  let score = 0;
  for (const found of happenings.stdout.matchAll(/(?:touch|mother)\+(\d+)(?:\*(\d+))?/g)) {
    score += Number(found[1]) * Number(found[2] ?? 1);
  }
  return { played: played[1], score };
}

// The recording given to the page as its chooser gives one, played back to its end: the score
// line printed then, as a SCORE_LINE match.
async function playInPage(run, name, text) {
  const game = await run.load();
  await game.hook('play', name, text);
  await game.waitForScreen('playback', PLAYBACK_START_TIMEOUT_MS);
  await game.waitForScreen('title', recordedMs(text) + PLAYBACK_SLACK_MS);
  const mismatch = game.lines.find((line) => MISMATCH_LINE.test(line.text));
  if (mismatch) {
    throw new Failure(`the page's playback of ${name} says: ${mismatch.text}`);
  }
  const lines = game.scoreLines();
  if (lines.length !== 1) {
    throw new Failure(`the playback of ${name} printed ${lines.length} score lines`);
  }
  return lines[0];
}

function scoreLineTime(line) {
  return `${line[3] ? `${line[3]} min ` : ''}${line[4]} s`;
}

function keptRecordingInPage(file) {
  return async (run) => {
    const name = path.basename(file);
    const expected = desktopEnd(run, file);
    const line = await playInPage(run, name, fs.readFileSync(file, 'utf8'));
    if (Number(line[1]) !== expected.score || scoreLineTime(line) !== expected.played) {
      throw new Failure(`the page ends ${name} with "${line[0]}"; the desktop's tool with ` +
        `score ${expected.score} after ${expected.played} of play`);
    }
  };
}

// A game the desktop plays now, recorded with --record: the page's playback ends it with the
// score line the desktop game printed (less where it placed).
async function desktopGameInPage(run) {
  await run.desktop('record-game');
  const desktopLine = fs.readFileSync(path.join(run.scratch, 'score-line.txt'), 'utf8').trim()
    .match(SCORE_LINE);
  const text = fs.readFileSync(path.join(run.scratch, 'game.rec'), 'utf8');
  const line = await playInPage(run, 'desktop-game.rec', text);
  const same = (a) => [a[1], a[2], a[3], a[4]].join(' ');
  if (!desktopLine || same(line) !== same(desktopLine)) {
    run.keep('desktop-game.rec', text);
    throw new Failure(`the page ends the desktop's game with "${line[0]}"; the desktop game ` +
      `ended with "${desktopLine?.[0]}"`);
  }
}

// A game played in the page and downloaded as a player downloads it: the desktop's
// cirkulon-replay reaches its recorded end, status 0.
async function pageRecordingOnDesktop(run) {
  const game = await run.load();
  await game.startPlay();
  const score = await game.scoreAndLose();
  await game.leaveGameOver();
  const [kept] = await game.hook('kept');
  if (!kept || kept.score !== Number(score[1])) {
    throw new Failure(`the game of ${score[0]} is not kept: ${JSON.stringify(kept)}`);
  }
  const file = await game.download(kept.name, path.join(run.scratch, 'downloads'),
    DOWNLOAD_TIMEOUT_MS);
  const replay = run.tool(run.args.replay, [kept.name], { cwd: path.dirname(file) });
  if (replay.status !== 0 || !/the replay reaches the recorded end/.test(replay.stdout)) {
    run.keep(kept.name, fs.readFileSync(file));
    throw new Failure(`cirkulon-replay ${kept.name}: status ${replay.status}, ` +
      `${replay.stdout.trim()} ${replay.stderr.trim()}`);
  }
  run.say(`web recording: ${replay.stdout.trim()}`);
}

// Every kept recording and trace, replayed by the desktop's tool and by the browser's build of
// it under node, in each of the tool's ways: the same output and status, byte for byte.
async function nodeReplay(run) {
  if (!run.args.nodeReplay) {
    throw new Failure('the node replay tool is needed: --node-replay');
  }
  const runs = [
    ...keptRecordings(run.args.source).flatMap((file) =>
      [[file], ['--json', file], ['--happenings', file]]),
    ...traces(run.args.source).flatMap((file) => [[file], ['--happenings', file]]),
  ];
  const started = Date.now();
  let nodeMs = 0;
  for (const args of runs) {
    const desktop = run.tool(run.args.replay, args);
    const before = Date.now();
    const web = run.tool(process.execPath, [run.args.nodeReplay, ...args]);
    nodeMs += Date.now() - before;
    for (const part of ['status', 'stdout', 'stderr']) {
      if (web[part] !== desktop[part]) {
        run.keep(`node-replay-${path.basename(args[args.length - 1])}.${part}`, String(web[part]));
        throw new Failure(`cirkulon-replay.js ${args.join(' ')}: its ${part} differs from the ` +
          `desktop's (${String(web[part]).slice(0, 200)} against ` +
          `${String(desktop[part]).slice(0, 200)})`);
      }
    }
  }
  run.say(`web node replay: ${runs.length} runs of ${keptRecordings(run.args.source).length} ` +
    `recordings and ${traces(run.args.source).length} traces the same as the desktop's, ` +
    `${(nodeMs / 1000).toFixed(1)} s under node (${((Date.now() - started) / 1000).toFixed(1)} s ` +
    'with the desktop\'s)');
}

await main((args) => ({
  ...Object.fromEntries(keptRecordings(args.source).map((file) =>
    [`desktop.${path.basename(file, '.rec')}`, keptRecordingInPage(file)])),
  'desktop-game': desktopGameInPage,
  'page-recording': pageRecordingOnDesktop,
  'node-replay': nodeReplay,
}));
