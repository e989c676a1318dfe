#!/usr/bin/python3
# recording.py: real games recorded, checked by cirkulon-replay and watched with --play.
"""Each scenario plays the real game on the real clock, driven by X input, with a recording
going; the recording is then run through cirkulon-replay, which must reach the very state the
game wrote when it ended, or through the game's own playback, which must show what the player
saw at the pace it was played. Other scenarios give the game recordings or record paths it
must refuse.

Run: with-xvfb recording.py --game build/cirkulon --picture data/menu.bmp
     --wm-close build/tests/e2e/wm_close --replay build/tools/replay/cirkulon-replay
     [SCENARIO...]
"""

import json
import os
import re
import signal
import subprocess
import sys
import time

from harness import (QUIT_TIMEOUT, SCORE_LINE, START_POINT, Failure, Scenario, expect_exit,
                     expect_exit_without_window, expect_game_over, expect_score_line,
                     expect_output_pattern, expect_play, expect_quiet, expect_running,
                     expect_window_shown, game_file, hold_key, key_down, leave_game_over,
                     lose_and_leave, main, press, relaunch, run_replay, run_tool, send_signal,
                     snapshot, step, tap_keys, wait_for_title, wm_close)

RECORDING = "game.rec"
WIDTH = 640

# SDL key symbols as the recording writes them.
KEY_SYMBOLS = {"d": 100, "f": 102, "g": 103, "h": 104, "p": 112, "Escape": 27, "Up": 273,
               "Down": 274, "Right": 275, "Left": 276}
BONUS_KEYS = ("f", "g", "h", "Up", "Down")

BALL_LIMIT = 4096
SPLITS = 11  # taps of D, each of which doubles the balls: 2048 of them
MANY_BALLS = 1024
# D held repeats every 20 ms: the balls reach their limit in 0.25 s and, split again and
# again, stay near it; only the few lost since the last split are missing at the end.
LIMIT_HOLD = 4.0  # s
LIMIT_LOSS = 200
TURN_TIME = 0.5  # s of holding an arrow key
LOSS_TIMEOUT = 10.0  # s: with the paddle turned away the ball is lost some 3 s into play
# A recording is written at least every 500 ms of play; the last pass before a kill can be
# slow on a loaded machine.
KILL_LAG_LIMIT = 1.5  # s
WATCH_INTERVAL = 0.1  # s
SIZE_LIMIT_PER_MINUTE = 4 << 20  # bytes: a loose bound, only against runaway writing

# The pause: "PAUSED" and "P to go on, Esc to quit" in large white letters, centred, in the
# window's rows 190 to 286 from the top.
PAUSE_TEXT_ROWS = range(185, 292)
PAUSE_TEXT_COLUMNS = range(165, 475)
PAUSE_TEXT_MIN_WHITE = 1000
PAUSE_TIME = 3.0  # s
FROZEN_TIMEOUT = 5.0  # s for the paused frame to show
FREEZE_GAP = 1.0  # s between two screenshots that must be the same
# Another client's window, in the screen's bottom-right corner: away from the game's 640x480 at
# the top-left corner of a bare server, and from its window in the middle of the screen, where
# a window manager puts it and where the other's title bar, which changes with the focus, would
# change the game's screenshots.
OTHER_TITLE = "cirkulon-e2e-elsewhere"
OTHER_PLACE = "-0-0"
SDL_APPINPUTFOCUS = 2
PLAYBACK_MIN_PACE = 0.8  # of the recorded game's length at least
PLAYBACK_SLACK = 15.0  # s beyond the recorded length for the playback's start-up and end
READER_TIMEOUT = 5.0  # s for a reader at a pipe to be waiting there, or to have read it all
FILE_SIZE_LIMIT = 40000  # bytes: ulimit -f for a game, which a few splits' recording passes
# What a crash or a power loss leaves after a recording's last whole line.
TORN_TAILS = {"cut": b"pa", "nuls": b"\0" * 4096, "cut-and-nuls": b"reads 1" + b"\0" * 4096}


class Recording:
    """A recording's lines, the clock readings it holds, how it ended and its final state."""

    def __init__(self, data):
        self.data = data
        self.lines = data.split(b"\n")
        if self.lines and self.lines[-1] == b"":
            self.lines.pop()
        self.readings = [int(line.split()[1]) for line in self.lines if line.startswith(b"reads ")]
        ends = [line for line in self.lines if line.startswith(b"end ")]
        self.end = ends[0][len(b"end "):].decode() if ends else None
        states = [line for line in self.lines if line.startswith(b"state ")]
        self.state = states[0][len(b"state "):] if states else None
        if not self.readings:
            raise Failure(f"the recording holds no clock reading: {data[:300]!r}")

    def played_ms(self):
        """From the start-up's reading to the last one."""
        return self.readings[-1] - self.readings[0]

    def keys_pressed(self):
        return {int(line.split()[1]) for line in self.lines if line.startswith(b"keydown ")}


def recording_of(game, name=RECORDING):
    data = game_file(game, name)
    if data is None:
        raise Failure(f"the game left no {name}")
    return Recording(data)


def start_play():
    return [press(1, *START_POINT), expect_play()]


def expect_recording(ending, name=RECORDING):
    """The recording ends with `end ENDING` and the game's state, or, with `ending` None, with
    neither: a game killed before it could write them."""
    @step(f"{name} ends with {'no end line' if ending is None else 'end ' + ending}")
    def run(game):
        recording = recording_of(game, name)
        last = recording.lines[-2:]
        if ending is None:
            if recording.end is not None or recording.state is not None:
                raise Failure(f"the killed game's recording ends with {last!r}")
            return
        if recording.end != ending or not last[-1].startswith(b"state {") or \
                last[0] != f"end {ending}".encode():
            raise Failure(f"the recording ends with {[line[:80] for line in last]!r}")
    return run


def expect_replay_agrees(name=RECORDING):
    """cirkulon-replay runs the recording to the state the game wrote, byte for byte."""
    @step(f"cirkulon-replay reaches the state recorded in {name}")
    def run(game):
        recording = recording_of(game, name)
        done = run_replay(game, name, "--json")
        lines = done.stdout.split(b"\n")
        if done.returncode != 0 or done.stderr or lines != [recording.state, b'{"exit":0}', b""]:
            shown = [line[:80] for line in lines]
            raise Failure(f"cirkulon-replay exited with status {done.returncode}, printed "
                          f"{shown!r} and {done.stderr.decode(errors='replace').strip()!r}; the "
                          f"recorded state begins {recording.state[:80]!r}")
        # Without --json, a person is told in one line.
        done = run_replay(game, name)
        said = re.fullmatch(rb"(.+): the replay reaches the recorded end \(((\d+) min )?\d+ s of "
                            rb"play, \d+( \d{3})* pass(es)?\)\n", done.stdout)
        if done.returncode != 0 or done.stderr or not said or said.group(1) != name.encode():
            raise Failure(f"cirkulon-replay without --json exited with status {done.returncode}, "
                          f"printed {done.stdout[:200]!r}")
    return run


def expect_balls(low, high):
    @step(f"the recorded state holds {low} to {high} balls")
    def run(game):
        balls = len(json.loads(recording_of(game).state)["balls"])
        game.notes.append(f"{balls} balls at the end")
        if not low <= balls <= high:
            raise Failure(f"the game ended with {balls} balls")
    return run


def expect_keys_recorded(keys):
    @step(f"the recording holds the presses of {' '.join(keys)}")
    def run(game):
        missing = [key for key in keys if KEY_SYMBOLS[key] not in recording_of(game).keys_pressed()]
        if missing:
            raise Failure(f"no keydown of {' '.join(missing)} in the recording")
    return run


def note_size(kind):
    """Notes how fast the recording grew in play, and bounds it loosely. The state line at the
    end is written once, whatever the game's length: it is counted apart."""
    @step(f"the recording's size per minute of {kind}")
    def run(game):
        recording = recording_of(game)
        state = len(recording.state) + len(b"state \n")
        per_minute = (len(recording.data) - state) * 60000 / max(recording.played_ms(), 1)
        game.notes.append(f"{kind}: {len(recording.data) - state} bytes over "
                          f"{recording.played_ms() / 1000:.1f} s of play, "
                          f"{per_minute / 1024:.0f} KiB per minute, and a state line of "
                          f"{state} bytes")
        if per_minute > SIZE_LIMIT_PER_MINUTE:
            raise Failure(f"the recording grows by {per_minute / 2**20:.1f} MiB per minute")
    return run


def recorded_seconds(game):
    """How much play the recording holds so far; none while its start is not written."""
    data = game_file(game, RECORDING) or b""
    complete = data.split(b"\n")[:-1]  # a line may still be on its way
    readings = [int(line.split()[1]) for line in complete if line.startswith(b"reads ")]
    return (readings[-1] - readings[0]) / 1000 if readings else 0.0


def watch_recording(seconds):
    """While the game plays for `seconds`, the recording on disk keeps within about a second of
    play: play since the start-up's reading lasted at least since the first screenshot of it."""
    @step(f"play {seconds:g} s with the recording on disk never more than {KILL_LAG_LIMIT:g} s "
          f"behind")
    def run(game):
        worst = 0.0
        def check():
            nonlocal worst
            behind = time.monotonic() - game.play_shown - recorded_seconds(game)
            worst = max(worst, behind)
            if behind > KILL_LAG_LIMIT:
                return f"the recording on disk is {behind:.2f} s behind play"
            return None
        game.hold("the recording is watched", check, seconds, WATCH_INTERVAL)
        game.notes.append(f"the recording on disk was at most {worst:.2f} s behind play")
    return run


def expect_recent_readings():
    """A killed game's recording reaches to within about a second of the kill: play from the
    start-up's reading to the kill lasted at least from the first screenshot of play on."""
    @step(f"the recording's readings reach within {KILL_LAG_LIMIT:g} s of the kill")
    def run(game):
        recorded = recording_of(game).played_ms() / 1000
        played_at_least = game.signalled - game.play_shown
        played_at_most = game.signalled - game.launched
        game.notes.append(f"killed {played_at_least:.2f} s after play showed; the recording "
                          f"reaches {recorded:.2f} s of play")
        if recorded < played_at_least - KILL_LAG_LIMIT or recorded > played_at_most:
            raise Failure(f"the recording holds {recorded:.1f} s of play; the game played "
                          f"{played_at_least:.1f} to {played_at_most:.1f} s before the kill")
    return run


def expect_killed():
    @step("the game is killed")
    def run(game):
        status = game.process.wait(timeout=QUIT_TIMEOUT + 5)
        if status != -signal.SIGKILL:
            raise Failure(f"the game ended with status {status}")
    return run


def expect_replay_runs():
    """A killed game's recording has no end: cirkulon-replay runs it through and says so."""
    @step("cirkulon-replay runs the recording through, and says it has no end")
    def run(game):
        done = run_replay(game, RECORDING)
        said = re.fullmatch(rf"{re.escape(RECORDING)}: the recording has no end; the replay runs "
                            rf"through it \((\d+ min )?\d+ s of play, \d+( \d{{3}})* passes\)\n",
                            done.stdout.decode(errors="replace"))
        if done.returncode != 0 or done.stderr or said is None:
            raise Failure(f"cirkulon-replay exited with status {done.returncode}, printed "
                          f"{done.stdout[:200]!r} and "
                          f"{done.stderr.decode(errors='replace').strip()!r}")
    return run


# The readers waiting at the pipes that scenarios record into, by the pipe's path.
FIFO_READERS = {}


def fifo_with_reader(path):
    """A named pipe with a reader already waiting at it, before the game starts: cat, which
    writes what it reads into PATH.got."""
    os.mkfifo(path)
    with open(path + ".got", "wb") as out:
        reader = subprocess.Popen(["cat", path], stdout=out)
    FIFO_READERS[path] = reader
    deadline = time.monotonic() + READER_TIMEOUT
    while True:
        with open(f"/proc/{reader.pid}/wchan", encoding="ascii") as wchan:
            if wchan.read() == "wait_for_partner":
                return
        if time.monotonic() > deadline:
            raise Failure("the reader never waited at the pipe")
        time.sleep(0.01)


def expect_fifo_got_recording(name):
    """The reader waiting at the pipe read the whole recording, which replays to its end."""
    @step(f"the reader at {name} got the whole recording")
    def run(game):
        path = os.path.join(game.workdir, name)
        reader = FIFO_READERS.pop(path)
        try:
            reader.wait(timeout=READER_TIMEOUT)
        except subprocess.TimeoutExpired as error:
            reader.kill()
            raise Failure("the reader still reads: the game never closed the pipe") from error
        done = run_replay(game, name + ".got")
        if done.returncode != 0 or b": the replay reaches the recorded end (" not in done.stdout:
            raise Failure(f"the reader got {os.path.getsize(path + '.got')} bytes; "
                          f"cirkulon-replay: status {done.returncode}, "
                          f"{(done.stdout + done.stderr).decode(errors='replace')!r}")
    return run


def kill_display():
    """The X server goes away under the game: the Xvfb that with-xvfb started for this
    scenario, beside it, is killed."""
    @step("kill the X server")
    def run(game):
        game.ensure_running("the display should go away under it")
        for entry in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{entry}/stat", encoding="ascii") as stat:
                    name, fields = stat.read().split(" (", 1)[1].rsplit(") ", 1)
            except (FileNotFoundError, ProcessLookupError):
                continue
            if name == "Xvfb" and fields.split()[1] == str(os.getppid()):
                os.kill(int(entry), signal.SIGKILL)
                game.signalled = time.monotonic()
                return
        raise Failure("no Xvfb of this scenario's own was found")
    return run


def limit_file_size():
    @step(f"the game's files may not grow past {FILE_SIZE_LIMIT} bytes (prlimit --fsize)")
    def run(game):
        run_tool(["prlimit", "--pid", str(game.process.pid),
                  f"--fsize={FILE_SIZE_LIMIT}:{FILE_SIZE_LIMIT}"])
    return run


def expect_torn_copies_play(name=RECORDING):
    """The recording cut after a pass half way, torn there in each way a crash tears it, plays
    in --play and replays in cirkulon-replay to its last whole line, with status 0."""
    @step(f"{name} torn after a pass half way plays and replays")
    def run(game):
        # The Escape that ended the game is let go first: sdl12-compat hands a key still held
        # to a new window as a press, which would stop the playback at once.
        game.release_held()
        whole = recording_of(game, name)
        half = max(i for i, line in enumerate(whole.lines[:len(whole.lines) // 2])
                   if line.split()[:1] == [b"pass"])
        kept = b"".join(line + b"\n" for line in whole.lines[:half + 1])
        for tail_name, tail in TORN_TAILS.items():
            torn = f"torn-{tail_name}.rec"
            with open(os.path.join(game.workdir, torn), "wb") as out:
                out.write(kept + tail)
            done = run_replay(game, torn)
            said = done.stdout.decode(errors="replace")
            if done.returncode != 0 or done.stderr or \
                    ", where the file is cut short (" not in said:
                raise Failure(f"cirkulon-replay {torn}: status {done.returncode}, {said!r}, "
                              f"{done.stderr[:200]!r}")
            shown = subprocess.run([game.binary, "--play", torn], cwd=game.workdir,
                                   env=game.env, capture_output=True, text=True,
                                   timeout=PLAYBACK_SLACK + whole.played_ms() / 1000)
            if shown.returncode != 0 or SCORE_LINE.fullmatch(shown.stdout.strip()) is None:
                raise Failure(f"cirkulon --play {torn}: status {shown.returncode}, "
                              f"{shown.stdout!r}, {shown.stderr!r}")
    return run


def white_in_pause_text(shot):
    white = 0
    for y in PAUSE_TEXT_ROWS:
        start = (y * WIDTH + PAUSE_TEXT_COLUMNS.start) * 3
        row = shot[start:start + len(PAUSE_TEXT_COLUMNS) * 3]
        white += sum(1 for i in range(0, len(row), 3) if row[i:i + 3] == b"\xff\xff\xff")
    return white


def snapshot_paused(name):
    """Keeps under `name` the paused frame: two screenshots in a row alike, with the pause's
    words on them."""
    @step(f"screenshot {name!r} of the frozen, paused frame")
    def run(game):
        deadline = time.monotonic() + FROZEN_TIMEOUT
        previous = None
        while time.monotonic() < deadline:
            game.ensure_running("the game should be paused")
            shot = game.screenshot()
            if shot == previous and white_in_pause_text(shot) >= PAUSE_TEXT_MIN_WHITE:
                game.shots[name] = shot
                game.paused_at = time.monotonic()
                return
            previous = shot
        raise Failure(f"no frozen frame with the pause's words within {FROZEN_TIMEOUT:g} s")
    return run


def focus_elsewhere():
    """Opens a small window of another X client away from the game's and gives it the input
    focus, as a player does who turns to another program."""
    @step("give the input focus to another client's window")
    def run(game):
        game.ensure_running("its window should lose the focus")
        client = subprocess.Popen(["xmessage", "-title", OTHER_TITLE, "-geometry",
                                   OTHER_PLACE, "elsewhere"], env=game.env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        game.other_clients.append(client)
        found = run_tool(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                          f"^{OTHER_TITLE}$"])
        window = int(found.split()[0])
        game.other_windows.add(window)
        run_tool(["xdotool", "windowfocus", "--sync", str(window)])
    return run


def focus_back():
    @step("give the input focus back to the game's window")
    def run(game):
        run_tool(["xdotool", "windowfocus", "--sync", str(game.window_or_fail())])
    return run


def expect_standing_still(name):
    """Two screenshots FREEZE_GAP s apart are the same, and show the pause's words: the
    frame kept under `name`."""
    @step(f"two screenshots {FREEZE_GAP:g} s apart are the same paused frame {name!r}")
    def run(game):
        deadline = time.monotonic() + FROZEN_TIMEOUT
        first = game.screenshot()
        while time.monotonic() < deadline:
            time.sleep(FREEZE_GAP)
            game.ensure_running("the game should be paused")
            second = game.screenshot()
            if second == first and white_in_pause_text(second) >= PAUSE_TEXT_MIN_WHITE:
                game.shots[name] = second
                return
            first = second
        raise Failure(f"no paused frame standing still {FREEZE_GAP:g} s within "
                      f"{FROZEN_TIMEOUT:g} s")
    return run


def expect_still_shown(name, seconds):
    @step(f"the window keeps showing {name!r} for {seconds:g} s")
    def run(game):
        def check():
            return None if game.screenshot() == game.shots[name] else f"{name!r} went away"
        game.hold(f"{name!r} should stay", check, seconds)
    return run


def expect_moving_from(name):
    @step(f"the picture moves on from {name!r}")
    def run(game):
        def look():
            return "the same frame" if game.screenshot() == game.shots[name] else None
        seen = game.wait_until("play should go on", look, FROZEN_TIMEOUT)
        if seen is not None:
            raise Failure(f"the picture stayed {name!r} for {FROZEN_TIMEOUT:g} s: {seen}")
    return run


def expect_focus_loss_recorded():
    """The recording holds the activation that lost the input focus, with its gain and state."""
    @step("the recording holds the focus's loss as active 0 STATE, with the input focus")
    def run(game):
        losses = [line for line in recording_of(game).lines if line.startswith(b"active 0 ")
                  and int(line.split()[2]) & SDL_APPINPUTFOCUS]
        if not losses:
            raise Failure("no line active 0 STATE with SDL_APPINPUTFOCUS in the recording")
    return run


def stay_paused():
    @step(f"stay paused until {PAUSE_TIME:g} s after the paused frame showed")
    def run(game):
        expect_running(max(PAUSE_TIME - (time.monotonic() - game.paused_at), 0))(game)
    return run


def expect_shown(name, within):
    """A screenshot of the window is, pixel for pixel, the one kept under `name`."""
    @step(f"the window shows {name!r} within {within:g} s")
    def run(game):
        def look():
            return None if game.screenshot() == game.shots[name] else "other frames"
        seen = game.wait_until(f"{name!r} should show", look, within)
        if seen is not None:
            raise Failure(f"no screenshot within {within:g} s was {name!r}; the last: {seen}")
    return run


def playback_length():
    """Running the playback to its end takes about the recorded game's length: from its window
    showing to its exit at least a large share of it, and not much more."""
    @step(f"the playback ends by itself, taking at least {PLAYBACK_MIN_PACE:.0%} of the "
          f"recorded game's length")
    def run(game):
        recorded = recording_of(game).played_ms() / 1000
        expect_exit(0, within=recorded + PLAYBACK_SLACK)(game)
        shown = time.monotonic() - game.window_shown
        game.notes.append(f"playback: {shown:.1f} s from its window to its end for {recorded:.1f} "
                          f"s of recorded play ({shown / recorded:.2f})")
        if shown < recorded * PLAYBACK_MIN_PACE:
            raise Failure(f"the playback of {recorded:.1f} s of play took {shown:.1f} s")
    return run


def expect_same_stdout_as_recorded():
    """The playback ends with the score line that the recorded game printed, without the
    game's place among the high scores: a playback enters none."""
    @step("the playback prints the recorded game's score line")
    def run(game):
        printed = next(out for args, _, out, _ in game.runs if "--record" in args)
        recorded = re.sub(r": (?:(?:\d+(?:st|nd|rd|th) of|not among) your \d+ best"
                          r"|not kept, as it scored nothing)\n$", "\n", printed)
        if game.stdout() != recorded:
            raise Failure(f"the playback printed {game.stdout()!r}, the game {recorded!r}")
    return run


def expect_replay_refuses(line):
    """cirkulon-replay refuses the file as the game did, at the same line."""
    @step(f"cirkulon-replay refuses the recording at line {line}")
    def run(game):
        done = run_replay(game, RECORDING)
        if done.returncode != 2 or done.stdout or done.stderr.decode(errors="replace") != \
                game.stderr():
            raise Failure(f"cirkulon-replay exited with status {done.returncode}, printed "
                          f"{done.stdout[:80]!r} and {done.stderr[:200]!r}")
    return run


def expect_file(name, content):
    @step(f"{name} holds {content[:40]!r}" if content is not None else f"there is no {name}")
    def run(game):
        seen = game_file(game, name)
        if seen != content:
            raise Failure(f"{name} holds {seen[:200] if seen is not None else None!r}")
    return run


def escape_and_exit():
    return [key_down("Escape"), expect_exit(0, within=QUIT_TIMEOUT)]


def checked_recording(ending):
    return [expect_score_line(), expect_recording(ending),
            expect_replay_agrees()]


RECORD = ("--record", RECORDING)
RECORDED = {"args": RECORD}
# Longer than a short game's recording: a file not cut to nothing before a new recording
# would keep its tail after the new state line.
EARLIER = b"# an earlier game's recording\n" * 10000

# What ends a game as closing its window does.
WINDOW_ENDINGS = [("terminated", send_signal(signal.SIGTERM)),
                  ("interrupted", send_signal(signal.SIGINT)), ("window-closed", wm_close())]

# Bad recordings for --play: the file's bytes and the line its fault is on.
BAD_RECORDINGS = [
    ("empty", b"", 1),
    ("binary-garbage", bytes(b for b in ((i * 151 + 7) % 256 for i in range(1024)) if b != 10), 1),
    ("truncated-reads", b"# A game of Cirkulon.\nreads 3185\nstart\nreads 3190\npass\nreads\n", 6),
]

SCENARIOS = [
    # Splits first: with many balls none is lost while the paddle turns.
    Scenario("every-key", [
        *start_play(), tap_keys(*["d"] * SPLITS), tap_keys(*BONUS_KEYS),
        hold_key("Right", TURN_TIME), hold_key("Left", TURN_TIME),
        tap_keys("p"), expect_running(1.0), tap_keys("p"), expect_running(0.5),
        *escape_and_exit(), *checked_recording("escape"),
        expect_keys_recorded([*KEY_SYMBOLS]), expect_balls(MANY_BALLS, BALL_LIMIT),
        note_size("play with up to 2048 balls")], **RECORDED),
    Scenario("last-ball-lost", [
        *start_play(), hold_key("Right", TURN_TIME), *lose_and_leave(LOSS_TIMEOUT),
        expect_output_pattern("stdout",
                              r"Score 0, 150 bricks left, \d s: not kept, as it scored nothing\n"),
        expect_output_pattern("stderr", ""),
        expect_recording("lost"), expect_replay_agrees(), note_size("ordinary play")],
        args=RECORD),
    Scenario("ball-limit", [
        *start_play(), key_down("d"), expect_running(LIMIT_HOLD), *escape_and_exit(),
        *checked_recording("escape"), expect_balls(BALL_LIMIT - LIMIT_LOSS, BALL_LIMIT),
        note_size("play at the ball limit")], **RECORDED),
    Scenario("killed", [
        *start_play(), tap_keys("d", "d", "d"), watch_recording(4.0), send_signal(signal.SIGKILL),
        expect_killed(), expect_recording(None), expect_replay_runs(), expect_recent_readings()],
        **RECORDED),
    *(Scenario(name, [
        *start_play(), tap_keys("d", "d", "d"), expect_running(3.0), ending,
        expect_exit(0, within=QUIT_TIMEOUT), *checked_recording("window")], **RECORDED)
      for name, ending in WINDOW_ENDINGS),
    # The playback shows the recorded pause at the recorded moment, for as long; the viewer's
    # Escape ends it even there.
    Scenario("playback", [
        *start_play(), tap_keys("d", "d", "d"), expect_running(1.0), tap_keys("p"),
        snapshot_paused("paused"), stay_paused(), tap_keys("p"), expect_running(1.5),
        *escape_and_exit(), *checked_recording("escape"),
        relaunch("--play", RECORDING), expect_window_shown(),
        expect_shown("paused", within=PLAYBACK_SLACK), playback_length(),
        expect_same_stdout_as_recorded(),
        relaunch("--play", RECORDING), expect_shown("paused", within=PLAYBACK_SLACK),
        *escape_and_exit(), expect_quiet()], **RECORDED),
    # The focus taken away pauses play by itself; it comes back paused, P goes on, and the
    # recording replays to the recorded state.
    Scenario("focus-lost", [
        *start_play(), tap_keys("d", "d", "d"), expect_running(1.0), snapshot("playing"),
        expect_moving_from("playing"), focus_elsewhere(),
        expect_standing_still("paused"), focus_back(), expect_still_shown("paused", 1.0),
        tap_keys("p"), expect_moving_from("paused"), *escape_and_exit(),
        *checked_recording("escape"), expect_focus_loss_recorded()], **RECORDED),
    Scenario("record-refusals", [
        expect_exit_without_window(1),
        expect_output_pattern("stderr", "cirkulon: taken.rec already exists; add --force to "
                                        "overwrite it\n"),
        expect_file("taken.rec", EARLIER),
        relaunch("--record", "missing/game.rec"), expect_exit_without_window(1),
        expect_output_pattern("stderr", "cirkulon: cannot record to missing/game.rec: No such "
                                        "file or directory\n"),
        relaunch(*RECORD), wait_for_title(), key_down("Escape"), expect_exit(0), expect_quiet(),
        expect_file(RECORDING, None),
        # Overwriting starts with play: quitting from the title screen keeps the earlier file.
        relaunch("--record", "taken.rec", "--force"), wait_for_title(), key_down("Escape"),
        expect_exit(0), expect_file("taken.rec", EARLIER),
        relaunch("--record", "taken.rec", "--force"), wait_for_title(), *start_play(),
        tap_keys("d", "d", "d"), *escape_and_exit(), expect_score_line(),
        expect_recording("escape", "taken.rec"), expect_replay_agrees("taken.rec")],
        args=("--record", "taken.rec"), files={"taken.rec": EARLIER}, wait_for_title=False),
    Scenario("record-to-full-disk", [
        *start_play(), tap_keys("d", "d", "d"), expect_running(2.0), *escape_and_exit(),
        expect_output_pattern("stdout", SCORE_LINE.pattern + "\n"),
        # The game's own copy for the high scores goes on, so play is not unrecorded.
        expect_output_pattern("stderr", "cirkulon: recording to /dev/full stopped: No space left "
                                        "on device; play goes on\n")],
        args=("--record", "/dev/full", "--force")),
    # A reader already waiting at a pipe gets the whole recording (the pipe was opened once,
    # before the title, and kept for play), and its end as the game ends, while the game over
    # stands and the start's tidying of the high scores, which keeps nothing of the game's
    # open, still runs.
    Scenario("record-to-a-waiting-pipe", [
        *start_play(), hold_key("Right", TURN_TIME), expect_game_over(LOSS_TIMEOUT),
        expect_fifo_got_recording("game.fifo"), *leave_game_over()],
        args=("--record", "game.fifo"), files={"game.fifo": fifo_with_reader},
        data_files={"playing-1-1.rec": b"reads 0\nstart\npass 4294967295\n"}),
    Scenario("record-to-a-link-to-nothing", [
        expect_exit_without_window(1),
        expect_output_pattern("stderr", "cirkulon: cannot record to link.rec: it is a symbolic "
                                        "link to a file that does not exist\n")],
        wait_for_title=False, args=("--record", "link.rec"),
        files={"link.rec": lambda path: os.symlink("nowhere/game.rec", path)}),
    # Past ulimit -f a write fails as on a full disk: the recording stops at its last whole
    # line, the game goes on and prints its score line, and is not entered.
    Scenario("record-past-a-file-size-limit", [
        *start_play(), limit_file_size(), tap_keys(*["d"] * SPLITS), expect_running(2.0),
        *escape_and_exit(), expect_output_pattern("stdout", SCORE_LINE.pattern + "\n"),
        expect_output_pattern("stderr", "cirkulon: recording to game.rec stopped: File too "
                                        "large; play goes on\ncirkulon: this game cannot be "
                                        "kept with the high scores: [^\n]+: File too large\n"),
        expect_recording(None), expect_replay_runs()], **RECORDED),
    # The X server killed under play: the game ends within a second, its recording written up
    # to the last whole pass.
    Scenario("display-lost", [
        *start_play(), tap_keys("d", "d", "d"), expect_running(2.0), kill_display(),
        expect_exit(1, within=QUIT_TIMEOUT),
        expect_output_pattern("stderr", "cirkulon: the connection to the display was lost\n"),
        expect_recording(None), expect_replay_runs()], **RECORDED),
    Scenario("torn-recordings-play", [
        *start_play(), tap_keys("d", "d", "d"), expect_running(2.0), *escape_and_exit(),
        *checked_recording("escape"), expect_torn_copies_play()], **RECORDED),
    *(Scenario(f"bad-recording-{name}", [
        expect_exit(2), expect_output_pattern("stderr", f"line {line}: [^\n]+\n"),
        expect_output_pattern("stdout", ""), expect_replay_refuses(line)],
        display=False, args=("--play", RECORDING), files={RECORDING: content})
      for name, content, line in BAD_RECORDINGS),
]

if __name__ == "__main__":
    sys.exit(main(SCENARIOS))
