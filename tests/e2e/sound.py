#!/usr/bin/python3
# sound.py: the real game heard through SDL's disk driver: silence, sounds, their onset, the mute,
# and the loudness of the greatest crowds against the loudest lone sound.
"""Each scenario runs the game with SDL_AUDIODRIVER=disk, which writes what the device would play
into a file of raw samples (16-bit, stereo, 44.1 kHz) at the pace of a real device:
SDL_DISKAUDIODELAY, the pause between two buffers, is the buffer's own length, as the classic
SDL 1.2 needs (its default is 150 ms a buffer). The file's length when an input is sent tells
where in it that moment falls, so the onset of the sound the input makes is measured in the
file itself.

Where the onset is measured to the millisecond, the game runs with the audio_write_log shim
preloaded (CIRKULON_E2E_AUDIO_WRITE_LOG names it): it flushes each buffer the driver writes and
notes the game's clock as it does, and the game records its play, which holds the clock of each
pass. A sound's onset is then the moment the buffer that holds it was written, plus its place in
that buffer, against the pass that started it.

Loudness is the RMS of the loudest 400 ms of a file, in dB of full scale. The lone_sounds tool
(CIRKULON_E2E_LONE_SOUNDS names it) plays every sound of the game alone through the same driver,
and the loudest of them is the measure the crowds of play are held to.

Run: with-xvfb sound.py --game build/cirkulon --picture data/menu.bmp
     --wm-close build/tests/e2e/wm_close [SCENARIO...]
"""

import array
import itertools
import math
import os
import subprocess
import sys
import time

from harness import (QUIT_TIMEOUT, START_POINT, Failure, Scenario, expect_exit, expect_play,
                     expect_running, expect_score_line, hold_key, key_down, lose_and_leave,
                     main, relaunch, step, tap_keys, wm_close)

RATE = 44100  # frames a second, as both SDL 1.2s give it
CHANNELS = 2
FRAME_BYTES = 2 * CHANNELS
BUFFER_MS = 12  # the game's buffer of 512 frames, rounded
AUDIO_FILE = "sound.raw"  # in the game's working directory
DISK = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": AUDIO_FILE,
        "SDL_DISKAUDIODELAY": str(BUFFER_MS)}
SHIM = os.environ.get("CIRKULON_E2E_AUDIO_WRITE_LOG", "")
WRITE_LOG = "writes.log"  # the shim's lines, in the game's working directory
TIMED_DISK = {**DISK, "LD_PRELOAD": SHIM, "CIRKULON_AUDIO_WRITE_LOG": WRITE_LOG}
RECORDING = "game.rec"
PAUSE_KEY = "keydown 112"

# A sound starts within 30 ms of the pass that made it. The file grows a buffer at a time, so
# its length tells the moment of an input only to within one buffer: that much is allowed on top.
ONSET_LIMIT_MS = 30 + BUFFER_MS
# In play an input may wait behind a frame, or a paused frame's rest, for its pass, and a loaded
# machine may not run the game at once: from the input, a looser bound.
ONSET_ANY_LIMIT_MS = 80
ONSET_ROUNDS = 3
# Against the pass itself, timed on the game's clock to the millisecond: the 30 ms.
PASS_ONSET_LIMIT_MS = 30
FULL_SCALE = 32767
CEILING = 29163  # the mixer's ceiling, about -1 dBFS: nothing louder is ever written
START_SOUND_S = 0.75  # the fanfare of START, with its fade
FIRST_BOUNCE_S = 6.0  # the one ball reaches the paddle well within this of the start
WRITE_TIMEOUT = 10.0  # s for the file to reach a moment asked for
QUIET_TIMEOUT = 5.0  # s for the file to fall silent once the last sound has played
SETTLE_S = 1.5  # s: longer than any sound of play but the mother brick's and the last ball's
LONE_SOUNDS = os.environ.get("CIRKULON_E2E_LONE_SOUNDS", "")
LONE_DIR = "lone"  # where lone_sounds writes its file, beside the game's working directory
LONE_GAP_S = 0.3  # the tool leaves more silence than this between two sounds, and no sound less
LOUDNESS_WINDOW = int(0.4 * RATE)  # frames: loudness is measured over 400 ms
LOUDER_LIMIT_DB = 6.0  # no 400 ms of play is louder than the loudest lone sound by more
SPLIT_HOLD_S = 4.0  # s of holding D: the balls reach their limit in about 0.5 s, then D buzzes
LOSS_TIMEOUT = 30.0  # s for the last of 4096 balls to fall once the paddle turns away


def frames_written(game):
    try:
        return os.path.getsize(os.path.join(game.workdir, AUDIO_FILE)) // FRAME_BYTES
    except FileNotFoundError:
        return 0


def samples(game, first=0, last=None):
    """The left channel from frame `first` to `last` (both channels are alike)."""
    with open(os.path.join(game.workdir, AUDIO_FILE), "rb") as heard:
        heard.seek(first * FRAME_BYTES)
        data = heard.read() if last is None else heard.read((last - first) * FRAME_BYTES)
    values = array.array("h")
    values.frombytes(data[:len(data) - len(data) % FRAME_BYTES])
    if sys.byteorder != "little":
        values.byteswap()
    return values[0::CHANNELS]


def wait_for_frames(game, count, doing):
    """Waits until the file holds `count` frames, or the game has ended with what it wrote."""
    deadline = time.monotonic() + WRITE_TIMEOUT
    while frames_written(game) < count and not game.ended():
        if time.monotonic() > deadline:
            raise Failure(f"the sound file stopped at {frames_written(game)} frames while "
                          f"{doing}; it should reach {count}")
        time.sleep(0.02)


def ms(frames):
    return 1000.0 * frames / RATE


def first_sound(values):
    return next((i for i, value in enumerate(values) if value != 0), None)


def mark(name):
    """Notes where the file stands now, under `name`."""
    @step(f"mark the sound file as {name!r}")
    def run(game):
        game.ensure_running(f"marking {name!r}")
        if not hasattr(game, "marks"):
            game.marks = {}
        game.marks[name] = frames_written(game)
    return run


def measured(name, action):
    """Runs an input step between two marks, name + " sent" and name + " done"."""
    @step(f"{action.description}, marking the sound file around it")
    def run(game):
        mark(f"{name} sent")(game)
        action(game)
        mark(f"{name} done")(game)
    return run


def expect_silence(since, until, least_s=0.4):
    """Every sample from mark `since` to mark `until`, at least `least_s` of sound, is 0."""
    @step(f"silence from {since!r} to {until!r}")
    def run(game):
        first, last = game.marks[since], game.marks[until]
        if last - first < int(least_s * RATE):
            raise Failure(f"only {ms(last - first):.0f} ms of sound were written to look at")
        values = samples(game, first, last)
        loud = first_sound(values)
        if loud is not None:
            raise Failure(f"sound {ms(loud):.0f} ms after {since!r}: {values[loud]}")
        game.notes.append(f"silent for {ms(last - first):.0f} ms from {since!r}")
    return run


def expect_onset(name, limit_ms=ONSET_ANY_LIMIT_MS):
    """The sound of the input `name` starts within `limit_ms` of the moment the input was in:
    at most that long after the file's length when it was done, and not before it was sent.
    Keeps the delay in `game.onsets`."""
    @step(f"the sound of {name!r} starts within {limit_ms} ms")
    def run(game):
        sent, done = game.marks[f"{name} sent"], game.marks[f"{name} done"]
        wait_for_frames(game, done + RATE // 5, f"waiting for the sound of {name!r}")
        values = samples(game, sent, done + RATE // 5)
        onset = first_sound(values)
        if onset is None:
            raise Failure(f"no sound within {ms(done - sent) + 200:.0f} ms of {name!r}")
        late = ms(sent + onset - done)
        if not hasattr(game, "onsets"):
            game.onsets = {}
        game.onsets[name] = late
        game.notes.append(f"onset of {name!r}: {late:.1f} ms after the input was done, "
                          f"{ms(onset):.1f} ms after it was sent")
        if late > limit_ms:
            raise Failure(f"the sound of {name!r} started {late:.1f} ms after the input")
    return run


def resume_measured(round_number):
    """Pauses, waits for silence, and goes on, measuring the onset of going on."""
    name = f"going on {round_number}"
    return [tap("p"), expect_quiet_then_nothing(0.5), measured(name, tap("p")),
            expect_onset(name)]


def passes_with(game, event):
    """The game's clock at the first reading of each recorded pass that handled `event`."""
    moments = []
    pending, first_reading = False, None
    with open(os.path.join(game.workdir, RECORDING), encoding="ascii") as recording:
        for line in recording:
            line = line.strip()
            if line == event:
                pending = True
            elif line.startswith("reads ") and first_reading is None:
                first_reading = int(line.split()[1])
            elif line == "pass" or line.startswith("pass "):  # "pass N": N passes alike
                if pending:
                    moments.append(first_reading)
                pending, first_reading = False, None
    return moments


def buffer_writes(game):
    """The disk driver's buffers as the shim saw them: (ticks, first frame, frames)."""
    path = os.path.join(game.workdir, WRITE_LOG)
    if not SHIM or not os.path.exists(path):
        raise Failure("no buffer was timed: CIRKULON_E2E_AUDIO_WRITE_LOG must name the built "
                      "audio_write_log shim")
    writes = []
    with open(path, encoding="ascii") as log:
        for line in log:
            ticks, offset, length = (int(word) for word in line.split())
            writes.append((ticks, offset // FRAME_BYTES, length // FRAME_BYTES))
    return writes


def expect_onsets_after_passes(event, which, limit_ms):
    """For the recorded passes that handled `event` (those at the indices `which`, each after a
    silence), the sound starts within `limit_ms` of the pass, on the game's clock."""
    @step(f"each sound of {event!r} starts within {limit_ms} ms of its pass")
    def run(game):
        moments = passes_with(game, event)
        writes = buffer_writes(game)
        values = samples(game)
        delays = []
        for index in which:
            if index >= len(moments):
                raise Failure(f"the recording has {len(moments)} passes with {event!r}")
            moment = moments[index]
            later = [write for write in writes if write[0] >= moment]
            if not later:
                raise Failure(f"no buffer was written after the pass at {moment} ms")
            onset = first_sound(values[later[0][1]:])
            if onset is None:
                raise Failure(f"no sound after the pass at {moment} ms")
            frame = later[0][1] + onset
            ticks, start, _ = next(w for w in writes if w[1] <= frame < w[1] + w[2])
            delays.append(ticks - moment + ms(frame - start))
        game.notes.append(f"onsets of {event!r} after their passes: "
                          f"{', '.join(f'{delay:.1f}' for delay in delays)} ms")
        if max(delays) > limit_ms:
            raise Failure(f"a sound started {max(delays):.1f} ms after its pass")
    return run


def expect_sound_later(since, after_s, within_s, what):
    """Some sound starts between `after_s` and `within_s` seconds after mark `since`, following
    silence: a new sound, not the tail of the one before."""
    @step(f"{what}: a new sound {after_s:g} to {within_s:g} s after {since!r}")
    def run(game):
        first = game.marks[since] + int(after_s * RATE)
        wait_for_frames(game, game.marks[since] + int(within_s * RATE), f"waiting for {what}")
        values = samples(game, first, game.marks[since] + int(within_s * RATE))
        quiet = next((i for i, value in enumerate(values) if value == 0), None)
        onset = None if quiet is None else first_sound(values[quiet:])
        if onset is None:
            raise Failure(f"no new sound for {what}")
        game.notes.append(f"{what}: {after_s + ms(quiet + onset) / 1000:.2f} s after {since!r}")
    return run


def expect_quiet_then_nothing(seconds):
    """The sound falls silent within QUIET_TIMEOUT and stays so for `seconds` (paused)."""
    @step(f"the sound falls silent and stays so for {seconds:g} s")
    def run(game):
        # Every sound of play is over by then, the one the input made (once its pass came) too.
        time.sleep(SETTLE_S)
        deadline = time.monotonic() + QUIET_TIMEOUT
        while True:
            game.ensure_running("waiting for silence")
            end = frames_written(game)
            tail = samples(game, max(0, end - RATE // 10), end)
            if len(tail) > 0 and first_sound(tail) is None:
                break
            if time.monotonic() > deadline:
                raise Failure("the sound does not fall silent")
            time.sleep(0.05)
        mark("quiet")(game)
        time.sleep(seconds)
        mark("still quiet")(game)
        # A loaded machine writes the file a little slower than the clock.
        expect_silence("quiet", "still quiet", 0.5 * seconds)(game)
    return run


def expect_peak(least, most):
    """The loudest sample in the whole file lies between `least` and `most`."""
    @step(f"the loudest sample is between {least} and {most}")
    def run(game):
        values = samples(game)
        peak = max((abs(value) for value in values), default=0)
        clipped = sum(1 for value in values if abs(value) >= FULL_SCALE)
        game.notes.append(f"peak {peak} of {FULL_SCALE} in {ms(len(values)) / 1000:.1f} s of "
                          f"sound, {clipped} samples at full scale")
        if not least <= peak <= most:
            raise Failure(f"the loudest sample is {peak}")
    return run


def loudest(values, first=0, last=None):
    """The loudest LOUDNESS_WINDOW frames of `values` that start from `first` to `last`, as
    (dB RMS of full scale, the frame it starts at); values end in silence."""
    last = len(values) if last is None else last
    padded = list(values) + [0] * LOUDNESS_WINDOW
    sums = list(itertools.accumulate((value * value for value in padded), initial=0))
    start = max(range(first, max(first + 1, last)),
                key=lambda at: sums[at + LOUDNESS_WINDOW] - sums[at])
    energy = sums[start + LOUDNESS_WINDOW] - sums[start]
    if energy == 0:
        return float("-inf"), start
    return 10 * math.log10(energy / (LOUDNESS_WINDOW * FULL_SCALE * FULL_SCALE)), start


def lone_sound_spans(values):
    """The (first, last) frames of each sound in a file of sounds apart by LONE_GAP_S."""
    spans, first, quiet = [], None, 0
    for at, value in enumerate(values):
        if value != 0:
            if first is None:
                first = at
            quiet, end = 0, at + 1
        elif first is not None:
            quiet += 1
            if quiet > LONE_GAP_S * RATE:
                spans.append((first, end))
                first = None
    if first is not None:
        spans.append((first, end))
    return spans


def measure_lone_sounds():
    """Every sound of the game alone through the disk driver: keeps the loudest, by the loudness
    of its loudest 400 ms, in `game.lone_db`."""
    @step("every sound played alone by lone_sounds, each measured over its loudest 400 ms")
    def run(game):
        if not LONE_SOUNDS:
            raise Failure("CIRKULON_E2E_LONE_SOUNDS must name the built lone_sounds tool")
        where = os.path.join(game.outdir, LONE_DIR)
        os.mkdir(where)
        done = subprocess.run([LONE_SOUNDS], cwd=where, env={**game.env, **DISK},
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                              check=False)
        if done.returncode != 0:
            raise Failure(f"lone_sounds ended with {done.returncode}: {done.stderr!r}")
        names = done.stdout.decode().split()
        with open(os.path.join(where, AUDIO_FILE), "rb") as heard:
            data = heard.read()
        values = array.array("h")
        values.frombytes(data[:len(data) - len(data) % FRAME_BYTES])
        if sys.byteorder != "little":
            values.byteswap()
        values = values[0::CHANNELS]
        spans = lone_sound_spans(values)
        if len(spans) != len(names):
            raise Failure(f"{len(spans)} sounds in the file of lone_sounds, which played "
                          f"{len(names)}")
        loudness = {name: loudest(values[first:last])[0]
                    for name, (first, last) in zip(names, spans)}
        name = max(loudness, key=loudness.get)
        game.lone_db = loudness[name]
        game.notes.append(f"the loudest lone sound: {name}, {game.lone_db:.1f} dB; "
                          + ", ".join(f"{other} {db:.1f}" for other, db in loudness.items()
                                      if other in ("mother", "last_ball", "start")))
    return run


def expect_loudness_within(phases):
    """No 400 ms of the file is louder than the loudest lone sound by more than LOUDER_LIMIT_DB;
    notes the loudest 400 ms that start in each phase, from one mark to the next."""
    @step(f"no 400 ms is louder than the loudest lone sound by more than {LOUDER_LIMIT_DB:g} dB")
    def run(game):
        values = samples(game)
        bounds = [game.marks[name] for name in phases] + [len(values)]
        found = []
        for name, first, last in zip(phases, bounds, bounds[1:]):
            db, start = loudest(values, first, last)
            found.append(db)
            game.notes.append(f"{name}: the loudest 400 ms {db:.1f} dB, "
                              f"{db - game.lone_db:+.1f} dB on the loudest lone sound, at "
                              f"{ms(start - first) / 1000:.1f} s in")
        if max(found) > game.lone_db + LOUDER_LIMIT_DB:
            raise Failure(f"400 ms of {max(found):.1f} dB, "
                          f"{max(found) - game.lone_db:.1f} dB over the loudest lone sound")
    return run


def expect_no_sound_file():
    @step("no sound file written")
    def run(game):
        if os.path.exists(os.path.join(game.workdir, AUDIO_FILE)):
            raise Failure(f"{AUDIO_FILE} was written")
    return run


def expect_stderr_is_one_line(prefix):
    @step(f"stderr is one line, {prefix!r}...")
    def run(game):
        lines = game.stderr().splitlines()
        if len(lines) != 1 or not lines[0].startswith(prefix):
            raise Failure(f"stderr is {game.stderr()!r}")
    return run


def press_start():
    @step("press button 1 on START")
    def run(game):
        game.at(*START_POINT, "mousedown", "1")
        game.held_buttons.append(1)
    return run


def tap(key):
    return tap_keys(key)


def replay_opens_no_audio():
    """cirkulon-replay runs the recording the game wrote, with the disk driver asked for, and
    writes no sound."""
    @step("cirkulon-replay of the recording writes no sound")
    def run(game):
        done = subprocess.run([game.replay_tool, RECORDING], cwd=game.workdir, env=game.env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                              check=False)
        if done.returncode != 0:
            raise Failure(f"cirkulon-replay ended with {done.returncode}: {done.stderr!r}")
        expect_no_sound_file()(game)
    return run


def forget_sound_file():
    @step("remove the sound file")
    def run(game):
        os.remove(os.path.join(game.workdir, AUDIO_FILE))
    return run


SCENARIOS = [
    # The title screen is silent; START has its sound at once (its loop takes the press as it
    # comes), and the ball's first bounce on
    # the paddle has one of its own, with no key pressed.
    Scenario("title-silent-start-and-bounce",
             [mark("title"), expect_running(1.5), measured("START", press_start()),
              expect_silence("title", "START sent"), expect_onset("START", ONSET_LIMIT_MS),
              expect_sound_later("START done", START_SOUND_S, FIRST_BOUNCE_S,
                                 "the first bounce")],
             env=TIMED_DISK),
    # Paused, nothing sounds; going on is heard against that silence, within 30 ms of the pass
    # that went on, on the game's own clock.
    Scenario("onset-in-play",
             [press_start(), expect_play(),
              *(action for n in range(ONSET_ROUNDS) for action in resume_measured(n)),
              key_down("Escape"), expect_exit(0, within=QUIT_TIMEOUT),
              expect_onsets_after_passes(PAUSE_KEY, range(1, 2 * ONSET_ROUNDS, 2),
                                         PASS_ONSET_LIMIT_MS)],
             env=TIMED_DISK, args=("--record", RECORDING)),
    # Muted from the command line: START and play make no sound, until M on the title screen
    # would have brought it back; here it is never pressed.
    Scenario("mute-is-silence",
             [mark("title"), press_start(), expect_play(), tap("g"), tap("d"),
              expect_running(3.0), mark("later"), expect_silence("title", "later"),
              key_down("Escape"), expect_exit(0, within=QUIT_TIMEOUT)],
             env=TIMED_DISK, args=("--mute",)),
    # M on the title screen unmutes a game started muted; M in play mutes it again, paused or
    # not, and a bonus key is then silent.
    Scenario("m-toggles-the-sound",
             [tap("m"), measured("START", press_start()), expect_onset("START"), expect_play(),
              tap("p"), expect_quiet_then_nothing(1.0), tap("m"), tap("p"), mark("muted"),
              tap("g"), expect_running(1.5), mark("muted later"),
              expect_silence("muted", "muted later"), tap("m"), measured("G", tap("g")),
              expect_onset("G"), key_down("Escape"), expect_exit(0, within=QUIT_TIMEOUT)],
             env=TIMED_DISK, args=("--mute",)),
    # D held at the ball limit, with thousands of hits a pass: loud, and never clipped.
    Scenario("held-d-never-clips",
             [press_start(), expect_play(), hold_key("d", 4.0), expect_running(4.0),
              expect_peak(FULL_SCALE // 4, CEILING), key_down("Escape"), expect_exit(0)],
             env=TIMED_DISK),
    # D held up to the ball limit and on, then the paddle turned away: thousands of hits a pass
    # and then thousands of balls lost, every 400 ms of it within 6 dB of the loudest lone sound.
    # The paddle turns on until the last ball is lost: a paddle that stopped could keep meeting
    # the same few balls, and the game would go on.
    Scenario("crowds-stay-in-proportion",
             [measure_lone_sounds(), press_start(), expect_play(), mark("holding D"),
              hold_key("d", SPLIT_HOLD_S), mark("losing the balls"),
              key_down("Right"), *lose_and_leave(LOSS_TIMEOUT),
              expect_loudness_within(["holding D", "losing the balls"])],
             env=DISK),
    # The volume scales the sound; 0 is silence.
    Scenario("volume-zero-is-silence",
             [mark("title"), press_start(), expect_play(), tap("g"), expect_running(2.0),
              mark("later"), expect_silence("title", "later"), key_down("Escape"),
              expect_exit(0, within=QUIT_TIMEOUT)],
             env=TIMED_DISK, args=("--volume", "0")),
    # A driver that does not exist: one line says there is no sound, and play goes on.
    Scenario("no-such-driver-plays-silently",
             [press_start(), expect_play(), tap("g"), expect_running(2.0), key_down("Escape"),
              expect_exit(0, within=QUIT_TIMEOUT),
              expect_stderr_is_one_line("cirkulon: no sound: ")],
             env={"SDL_AUDIODRIVER": "no-such-driver"}),
    # A recorded game played back is heard, though the player muted it with M as it was played:
    # that M was the player's, not the viewer's. The replay tool opens no audio at all, and the
    # recording, M and all, replays to its end.
    Scenario("playback-is-heard-replay-is-not",
             [press_start(), expect_play(), tap("m"), expect_running(1.0),
              mark("muted from"), tap("g"),
              expect_running(2.0), mark("muted"), expect_silence("muted from", "muted"),
              wm_close(),
              expect_exit(0), forget_sound_file(), relaunch("--play", RECORDING),
              mark("playback"), expect_running(1.0),
              expect_sound_later("playback", 0.0, 4.0, "the recorded game's sound"),
              expect_exit(0), expect_score_line(), forget_sound_file(),
              replay_opens_no_audio()],
             env=TIMED_DISK, args=("--record", RECORDING)),
]

if __name__ == "__main__":
    sys.exit(main(SCENARIOS))
