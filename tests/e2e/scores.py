#!/usr/bin/python3
# scores.py: the high scores as a player meets them: games entered in their order, the best
# recordings kept and watched again, a damaged table set aside, and the best on the title.
"""Every scenario's game keeps its high scores in a folder of its own (XDG_DATA_HOME), which
the scenario reads: the table, the kept recordings, and nothing left behind.

Run: with-xvfb scores.py --game build/cirkulon --picture data/menu.bmp
     --wm-close build/tests/e2e/wm_close --replay build/tools/replay/cirkulon-replay [SCENARIO...]
"""

import os
import re
import signal
import subprocess
import sys
import time

from harness import (EXIT_TIMEOUT, POLL_INTERVAL, QUIT_TIMEOUT, SCORE_LINE, START_POINT,
                     WINDOW_TIMEOUT, Failure, Scenario, click, expect_exit, expect_game_over,
                     expect_idle, expect_play, expect_score_line, go_on_from_game_over, hold_key,
                     key_down, leave_game_over, lose_and_leave, main, press, relaunch,
                     run_replay, run_tool, send_signal, step, title_mismatches, wait_for_title)

TABLE = "scores.txt"
QUIT_POINT = (300, 450)
TURN_TIME = 0.5  # s of holding Right: the paddle turns away and the ball is lost
# Only a game that scored enters the table. The first ball touches its first brick some 2.1 s
# into play, and left to itself is lost some 6 s in.
SCORING_TIME = 2.5  # s
# A crashed game's recording on disk is at most 1.5 s behind play: killed this far in, it holds
# a brick touched, and the ball is still in play.
CRASH_TIME = 4.0  # s
LOSS_TIMEOUT = 15.0  # s from turning away to the game's end, with the recording kept
PLAYBACK_TIMEOUT = 30.0  # s for --play-best to show a short game through
# The title picture's free sky, where the best three are written: pixels, bounds included.
SKY_LEFT, SKY_RIGHT, SKY_TOP, SKY_BOTTOM = 512, 626, 150, 196
# The second game's window, beside the first's on the 1024x768 screen: its START at x 960.
SECOND_X = 640
SECOND_TITLE_TIME = 2.0  # s for the second game's title, then its play, to show
SKY_MIN_INK = 150
# What a start finds in the data directory is tidied beside the title, in a process of its own:
# its lines come a moment after the title shows, and one replay may take ten seconds of a core
# and more before it is given up.
TIDYING_TIMEOUT = 10.0  # s for the lines of a tidying of ordinary leftovers
BUDGET_TIMEOUT = 40.0  # s for a replay that never ends to be given up, even under load
# The player sees the title this soon, whatever the data directory holds.
TITLE_LIMIT = 1.0  # s from the game's start
HUGE_LEFTOVER = 200 << 20  # bytes: a recording torn by a power loss, NULs to its end
# Of two games entered one after the other, the first sees the table empty.
BOTH_PLACES = r"(1st of your 1|(1st|2nd) of your 2) best"  # pixels: three lines of digits two pixels thick cover many more
ENTRY = re.compile(r"(-?\d+) (-?\d+) (\d+) (\S+) (\d+) (\S+)")
LISTED = re.compile(r" ?(\d+)\. Score (-?\d+), .* at the end: (\S+)")


def table_of(game):
    """The entries of the game's table, as (score, bricks left, ms, date, balls, recording)."""
    path = os.path.join(game.scores_dir, TABLE)
    with open(path, encoding="utf-8") as table:
        lines = table.read().splitlines()
    if not lines or lines[0] != "cirkulon scores 1":
        raise Failure(f"{path} begins {lines[:1]!r}, not its version line")
    entries = []
    for line in lines[1:]:
        if line.startswith("#") or not line.strip():
            continue
        found = ENTRY.fullmatch(line)
        if found is None:
            raise Failure(f"{path} holds the line {line!r}")
        score, left, played, date, balls, recording = found.groups()
        entries.append((int(score), int(left), int(played), date, int(balls), recording))
    return entries


def rank_key(entry):
    score, left, played, date, _, _ = entry
    return (-score, left, played, date)


def files_left(game):
    return sorted(os.listdir(game.scores_dir)) if os.path.isdir(game.scores_dir) else []


def play_on(wait):
    return step(f"play on for {wait:g} s")(lambda game: time.sleep(wait))


def lose_the_ball(wait, quiet=True):
    """From the title: play for `wait` s, then turn away until the last ball is lost: a game
    that scored when `wait` is SCORING_TIME or more. With `quiet`, the game printed its score
    line and nothing else."""
    return [press(1, *START_POINT), expect_play(), play_on(wait),
            hold_key("Right", TURN_TIME), *lose_and_leave(LOSS_TIMEOUT),
            *([expect_score_line()] if quiet else [])]


def expect_place(words):
    """The score line ends with the game's place: `words` is a pattern for it, for instance
    '1st of your 1 best'."""
    @step(f"the score line ends with ': {words}'")
    def run(game):
        line = game.stdout().strip()
        if SCORE_LINE.fullmatch(line) is None or re.search(f": {words}$", line) is None:
            raise Failure(f"the score line is {line!r}")
    return run


def expect_no_place():
    @step("the score line says no place")
    def run(game):
        line = game.stdout().strip()
        if SCORE_LINE.fullmatch(line) is None or ": " in line:
            raise Failure(f"the score line is {line!r}")
    return run


def expect_kept_in_order(count):
    """The table holds `count` entries, best first by the ranking, each with its recording
    beside it and no other recording there; the kept recordings replay to their end."""
    @step(f"the table holds {count} games in their order, each recording kept and replaying")
    def run(game):
        entries = table_of(game)
        if len(entries) != count or entries != sorted(entries, key=rank_key):
            raise Failure(f"the table holds {entries!r}")
        kept = sorted(entry[5] for entry in entries)
        recordings = [name for name in files_left(game) if name.endswith(".rec")]
        if recordings != kept:
            raise Failure(f"beside the table: {recordings!r}; the table names {kept!r}")
        for entry in entries:
            done = run_replay(game, os.path.join(game.scores_dir, entry[5]))
            if done.returncode != 0 or b"reaches the recorded end" not in done.stdout:
                raise Failure(f"cirkulon-replay {entry[5]}: status {done.returncode}, "
                              f"{(done.stdout + done.stderr).decode(errors='replace')!r}")
            end = game_state_score(os.path.join(game.scores_dir, entry[5]))
            if end != entry[0]:
                raise Failure(f"{entry[5]} ends with the score {end}, the table says {entry[0]}")
    return run


def game_state_score(path):
    with open(path, "rb") as recording:
        last = recording.read().splitlines()[-1]
    found = re.match(rb'state \{"clock":\d+,"score":(\d+),', last)
    if found is None:
        raise Failure(f"{path} ends with {last[:60]!r}, not the game's state")
    return int(found.group(1))


def expect_listing_in_table_order():
    """cirkulon --scores printed every entry of the table, in the table's order."""
    @step("--scores lists the table, best first")
    def run(game):
        listed = [LISTED.fullmatch(line) for line in game.stdout().splitlines()[1:]]
        entries = table_of(game)
        if None in listed or [(int(m.group(1)), int(m.group(2)), m.group(3)) for m in listed] \
                != [(place, entry[0], entry[5]) for place, entry in enumerate(entries, 1)]:
            raise Failure(f"--scores printed {game.stdout()!r} for the table {entries!r}")
    return run


def expect_stderr_lines(*patterns, within=TIDYING_TIMEOUT):
    """Standard error is these lines, each matching its pattern, and nothing else, by `within`
    s from now: the start-up's tidying says its lines beside the title."""
    @step(f"stderr is {len(patterns)} line(s): {patterns!r}")
    def run(game):
        deadline = time.monotonic() + within
        while True:
            lines = game.stderr().splitlines()
            if len(lines) == len(patterns) and all(
                    re.fullmatch(pattern, line) for pattern, line in zip(patterns, lines)):
                return
            if time.monotonic() > deadline:
                raise Failure(f"stderr is {game.stderr()!r}")
            time.sleep(POLL_INTERVAL)
    return run


def expect_title_within(seconds):
    """The bare title picture shows within `seconds` of the game's start: the first screenshot
    that shows it was done by then."""
    @step(f"the title shows within {seconds:g} s of the start")
    def run(game):
        deadline = game.launched + WINDOW_TIMEOUT
        while time.monotonic() < deadline:
            game.ensure_running("waiting for the title")
            if game.window() is not None and game.shows_title(game.screenshot()):
                took = time.monotonic() - game.launched
                game.notes.append(f"the title showed {took:.2f} s after the start")
                if took > seconds:
                    raise Failure(f"the title showed {took:.2f} s after the start")
                return
            time.sleep(POLL_INTERVAL / 5)
        raise Failure(f"the title did not show within {WINDOW_TIMEOUT:g} s")
    return run


def children_of(pid):
    """The processes whose parent is `pid`: a game's tidying."""
    found = []
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except (FileNotFoundError, ProcessLookupError, IndexError):
            continue
        if fields[1] == str(pid):
            found.append(int(entry))
    return found


def expect_tidying_runs():
    """The game's tidying runs beside its title, as a process of the game's."""
    @step("the start-up's tidying runs beside the title")
    def run(game):
        game.tidying = children_of(game.process.pid)
        if not game.tidying:
            raise Failure("the game has no process beside it")
    return run


def expect_tidying_gone():
    """The tidying that ran beside the title ended with the game."""
    @step("the tidying ended with the game")
    def run(game):
        deadline = time.monotonic() + QUIT_TIMEOUT
        while any(os.path.exists(f"/proc/{pid}") and not zombie(pid) for pid in game.tidying):
            if time.monotonic() > deadline:
                raise Failure(f"the processes {game.tidying!r} still run after the game")
            time.sleep(POLL_INTERVAL)
    return run


def zombie(pid):
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


def second_title_within(seconds):
    """A second game started in the same data directory, while the first one's tidying holds
    what it tidies, shows its title as soon: it does not wait for the other's locks."""
    @step(f"a second game beside it shows its window within {seconds:g} s")
    def run(game):
        before = visible_windows(game)
        started = time.monotonic()
        second = subprocess.Popen([game.binary], cwd=game.workdir, env=game.env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        game.other_clients.append(second)
        while not visible_windows(game) - before:
            if time.monotonic() - started > WINDOW_TIMEOUT or second.poll() is not None:
                raise Failure("the second game showed no window")
            time.sleep(POLL_INTERVAL / 5)
        took = time.monotonic() - started
        game.notes.append(f"the second game's window showed {took:.2f} s after its start")
        if took > seconds:
            raise Failure(f"the second game's window showed {took:.2f} s after its start")
        game.other_windows |= visible_windows(game) - before
        second.kill()
        second.wait()
        game.other_clients.remove(second)
    return run


def make_fifo(path):
    os.mkfifo(path)


def make_huge_leftover(path):
    """A crashed game's recording that the power loss left with 200 MB of NULs after its first
    line, as a file system leaves the blocks it never wrote."""
    with open(path, "wb") as leftover:
        leftover.write(b"# A game of Cirkulon, recorded by cirkulon 0.2.0.\n")
        leftover.truncate(HUGE_LEFTOVER)


def expect_stdout_of_earlier_run(run_index):
    """This run printed the score line of run `run_index`, without the place: the playback of
    that very game."""
    @step(f"the playback printed run {run_index}'s score line")
    def run(game):
        earlier = game.runs[run_index][2].strip().split(": ")[0]
        if game.stdout().strip() != earlier or game.stderr():
            raise Failure(f"printed {game.stdout()!r} and {game.stderr()!r}; the game was "
                          f"{earlier!r}")
    return run


def expect_data_files(*patterns):
    """The data directory holds exactly files matching these patterns, one each."""
    @step(f"the data directory holds {patterns!r}")
    def run(game):
        names = files_left(game)
        if len(names) != len(patterns) or not all(
                any(re.fullmatch(pattern, name) for name in names) for pattern in patterns):
            raise Failure(f"the data directory holds {names!r}")
    return run


def expect_file_content(pattern, content):
    @step(f"the file {pattern!r} in the data directory holds what it was given")
    def run(game):
        names = [name for name in files_left(game) if re.fullmatch(pattern, name)]
        if len(names) != 1:
            raise Failure(f"the data directory holds {files_left(game)!r}")
        with open(os.path.join(game.scores_dir, names[0]), "rb") as kept:
            if kept.read() != content:
                raise Failure(f"{names[0]} does not hold what the damaged table held")
    return run


def expect_kept_recording_is(name, games=1):
    """One recording kept with the scores (of `games`) is, byte for byte, the one --record
    wrote: with several games in one run, --record takes the first."""
    @step(f"a kept recording is {name}, byte for byte")
    def run(game):
        kept = [entry[5] for entry in table_of(game)]
        if len(kept) != games:
            raise Failure(f"the table keeps {kept!r}")
        with open(os.path.join(game.workdir, name), "rb") as asked:
            wanted = asked.read()
        same = []
        for recording in kept:
            with open(os.path.join(game.scores_dir, recording), "rb") as one:
                same += [recording] if one.read() == wanted else []
        if len(same) != 1:
            raise Failure(f"{name} is, byte for byte, {same!r} of {kept!r}")
    return run


def expect_score_lines(count, last_place):
    """Standard output is a score line for each of `count` games, the last one ending with its
    place (`last_place`, a pattern), and nothing went to standard error."""
    @step(f"{count} score lines, the last ending with ': {last_place}'")
    def run(game):
        lines = game.stdout().splitlines()
        if len(lines) != count or any(SCORE_LINE.fullmatch(line) is None for line in lines) \
                or re.search(f": {last_place}$", lines[-1]) is None or game.stderr():
            raise Failure(f"stdout {game.stdout()!r}, stderr {game.stderr()!r}")
    return run


def expect_best_on_title(least_ink=SKY_MIN_INK):
    """The title differs from the bare picture in the free sky only, and there in at least
    `least_ink` pixels: three written lines have many more than SKY_MIN_INK."""
    @step("the title shows the best scores in its free sky, and nothing else changed")
    def run(game):
        width, height, picture = game.picture
        deadline = time.monotonic() + WINDOW_TIMEOUT
        seen = "no window"
        while time.monotonic() < deadline:
            game.ensure_running("waiting for the title with the scores")
            if game.window() is not None:
                shot = game.screenshot()
                inside, outside = 0, 0
                if title_mismatches(shot, picture)[0] != 0:
                    for y in range(height):
                        for x in range(width):
                            i = (y * width + x) * 3
                            if any(abs(shot[i + c] - picture[i + c]) > 8 for c in range(3)):
                                if SKY_LEFT <= x <= SKY_RIGHT and SKY_TOP <= y <= SKY_BOTTOM:
                                    inside += 1
                                else:
                                    outside += 1
                if outside == 0 and inside >= least_ink:
                    return
                seen = f"{inside} pixels differ in the sky, {outside} elsewhere"
            time.sleep(POLL_INTERVAL)
        raise Failure(f"the title never showed the scores alone: {seen}")
    return run


def expect_crashed_game_kept():
    """The killed game is the table's one entry, its recording renamed, and it replays
    through, as a recording without its end."""
    @step("the killed game is kept, and its recording replays")
    def run(game):
        entries = table_of(game)
        if len(entries) != 1 or [n for n in files_left(game) if n.startswith("playing-")]:
            raise Failure(f"the table holds {entries!r}; the directory {files_left(game)!r}")
        done = run_replay(game, os.path.join(game.scores_dir, entries[0][5]))
        if done.returncode != 0 or b": the recording has no end; the replay runs through it (" \
                not in done.stdout:
            raise Failure(f"cirkulon-replay {entries[0][5]}: status {done.returncode}, "
                          f"{(done.stdout + done.stderr).decode(errors='replace')!r}")
    return run


def visible_windows(game):
    found = run_tool(["xdotool", "search", "--maxdepth", "1", "--onlyvisible", "--name", ""],
                     check=False)
    return {int(w) for w in found.split()} - {game.root}


def start_second_game():
    """A second game in the same data directory, its window moved clear of the first's, goes
    into play from its title screen."""
    @step("a second game with the same data directory starts its play")
    def run(game):
        first = game.window_or_fail()
        before = visible_windows(game)
        with open(os.path.join(game.outdir, "second-stdout.txt"), "wb") as out, \
                open(os.path.join(game.outdir, "second-stderr.txt"), "wb") as err:
            game.second = subprocess.Popen([game.binary], cwd=game.workdir, env=game.env,
                                           stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        game.other_clients.append(game.second)
        deadline = time.monotonic() + WINDOW_TIMEOUT
        while not visible_windows(game) - before:
            if time.monotonic() > deadline or game.second.poll() is not None:
                raise Failure("the second game showed no window")
            time.sleep(POLL_INTERVAL)
        (window,) = visible_windows(game) - before
        game.other_windows.add(window)
        run_tool(["xdotool", "windowmove", "--sync", str(window), str(SECOND_X), "0"])
        time.sleep(SECOND_TITLE_TIME)
        run_tool(["xdotool", "mousemove", "--window", str(window), *map(str, START_POINT),
                  "click", "1"])
        # Play shows in a window of its own, at the screen's corner: every window but the
        # first game's is the second's, and is moved beside it.
        end = time.monotonic() + SECOND_TITLE_TIME
        while time.monotonic() < end:
            for new in visible_windows(game) - {first} - game.other_windows:
                game.other_windows.add(new)
                run_tool(["xdotool", "windowmove", "--sync", str(new), str(SECOND_X), "0"],
                         check=False)
            time.sleep(POLL_INTERVAL)
        if game.second.poll() is not None:
            raise Failure(f"the second game ended with status {game.second.returncode}")
    return run


def pause_second_game():
    """The second game, under the pointer, plays on until its ball has touched a brick, and
    then stands paused, its ball safe, while the first one plays."""
    @step("the second game scores, then P pauses it")
    def run(game):
        # Its play began as its START was clicked, SECOND_TITLE_TIME ago.
        time.sleep(SCORING_TIME + 0.5 - SECOND_TITLE_TIME)
        if game.second.poll() is not None:
            raise Failure(f"the second game ended with status {game.second.returncode}")
        run_tool(["xdotool", "key", "p"])
    return run


def end_both_at_once():
    @step("SIGTERM to both games at the same moment")
    def run(game):
        game.ensure_running("both games should be in play")
        game.process.send_signal(signal.SIGTERM)
        game.second.send_signal(signal.SIGTERM)
    return run


def expect_second_entered():
    @step("the second game ended with status 0 and its place")
    def run(game):
        try:
            status = game.second.wait(timeout=EXIT_TIMEOUT)
        except subprocess.TimeoutExpired as error:
            raise Failure("the second game still runs") from error
        with open(os.path.join(game.outdir, "second-stdout.txt"), encoding="utf-8") as out:
            line = out.read().strip()
        if status != 0 or SCORE_LINE.fullmatch(line) is None or \
                re.search(f": {BOTH_PLACES}$", line) is None:
            raise Failure(f"the second game ended with status {status}, printing {line!r}")
    return run


def table_text(*scores):
    lines = ["cirkulon scores 1"]
    for n, score in enumerate(scores):
        lines.append(f"{score} {150 - score // 20} 5000 2026-12-0{n + 1}T10:00:00Z 1 "
                     f"2026-12-0{n + 1}T10-00-00Z-{score}.rec")
    return ("\n".join(lines) + "\n").encode()


DAMAGED = b"cirkulon scores 1\n1240 eighty-eight 192000 2026-12-21T07:08:48Z 1 a.rec\n"
FOUR_BEST = table_text(1240, 880, 20, 40)

SCENARIOS = [
    Scenario("three-games-in-order", [
        *lose_the_ball(SCORING_TIME), expect_place("1st of your 1 best"),
        relaunch(), expect_best_on_title(1), *lose_the_ball(SCORING_TIME + 0.5),
        expect_place(r"(1st|2nd) of your 2 best"),
        relaunch(), expect_best_on_title(1), *lose_the_ball(SCORING_TIME + 1.0),
        expect_place(r"(1st|2nd|3rd) of your 3 best"),
        relaunch("--scores"), expect_exit(0), expect_listing_in_table_order(),
        expect_kept_in_order(3), expect_data_files(TABLE, "lock", *[r".*\.rec"] * 3)]),
    Scenario("play-best-shows-the-best", [
        *lose_the_ball(SCORING_TIME), expect_place("1st of your 1 best"),
        relaunch("--play-best"), expect_play(), expect_exit(0, within=PLAYBACK_TIMEOUT),
        expect_stdout_of_earlier_run(0),
        relaunch("--play-best", "2"), expect_exit(1),
        expect_stderr_lines(r"cirkulon: there is no 2nd best game: the table holds 1"),
        expect_kept_in_order(1)]),  # watching it entered nothing
    Scenario("damaged-table-moved-aside", [
        expect_stderr_lines(r"cirkulon: the high scores in .*/scores\.txt were damaged \(line 2: "
                            r".*\): moved aside to scores-damaged-.*\.txt, and a new table begun"),
        *lose_the_ball(SCORING_TIME, quiet=False), expect_place("1st of your 1 best"),
        expect_file_content(r"scores-damaged-.*\.txt", DAMAGED), expect_kept_in_order(1)],
        data_files={TABLE: DAMAGED}),
    # Killed in play: the next start replays what the game recorded and keeps it.
    Scenario("crashed-game-kept", [
        press(1, *START_POINT), expect_play(),
        step(f"play on for {CRASH_TIME:g} s")(lambda game: time.sleep(CRASH_TIME)),
        send_signal(signal.SIGKILL),
        expect_exit(-signal.SIGKILL), relaunch(), expect_best_on_title(1), key_down("Escape"),
        expect_exit(0),
        expect_stderr_lines(r"cirkulon: a game that crashed on \S+ is kept with the high scores, "
                            r"1st of 1: .*\.rec"),
        expect_crashed_game_kept()]),
    # Killed before its ball reached a brick: the next start removes what it recorded, and the
    # title shows no score.
    Scenario("crashed-game-without-a-point-removed", [
        press(1, *START_POINT), expect_play(),
        step("play on for 0.5 s")(lambda game: time.sleep(0.5)), send_signal(signal.SIGKILL),
        expect_exit(-signal.SIGKILL), relaunch(), wait_for_title(),
        expect_stderr_lines(r"cirkulon: removed .*/playing-\d+-\d+\.rec, left by a game that "
                            r"crashed: it scored nothing"),
        key_down("Escape"), expect_exit(0), expect_data_files("lock")]),
    # Whatever a start finds, the title shows at once, and the tidying runs beside it and ends
    # with the game. A pipe and a directory under a recording's name are left alone; a replay
    # of four billion passes holds nobody (not a second game beside it either, whose tidying
    # leaves it to the first) and is given up after its budget; a recording torn after its
    # first line by 200 MB of NULs is read through and removed.
    Scenario("leftovers-hold-no-title", [
        expect_title_within(TITLE_LIMIT), expect_tidying_runs(),
        expect_idle("the title beside the tidying"), second_title_within(TITLE_LIMIT),
        send_signal(signal.SIGTERM), expect_exit(0), expect_tidying_gone(),
        relaunch(), expect_title_within(TITLE_LIMIT), expect_tidying_runs(),
        expect_stderr_lines(r"cirkulon: removed .*/playing-3-1\.rec, left by a game that "
                            r"crashed: its replay runs longer than its game could have",
                            within=BUDGET_TIMEOUT),
        key_down("Escape"), expect_exit(0), expect_tidying_gone(),
        expect_data_files("lock", r"playing-1-1\.rec", r"playing-4-1\.rec")],
        wait_for_title=False,
        data_files={"playing-1-1.rec": make_fifo,
                    "playing-3-1.rec": b"reads 0\nstart\npass 4294967295\n",
                    "playing-4-1.rec": os.mkdir}),
    Scenario("huge-leftover-removed", [
        expect_title_within(TITLE_LIMIT),
        expect_stderr_lines(r"cirkulon: removed .*/playing-2-1\.rec, left by a game that "
                            r"crashed: its replay cannot run through it \(line 1: the timeline "
                            r"ends without start\)"),
        key_down("Escape"), expect_exit(0), expect_data_files("lock")],
        wait_for_title=False, data_files={"playing-2-1.rec": make_huge_leftover}),
    # Two real games, one data directory, ended by the same signal at once: both are entered.
    Scenario("two-games-end-at-once", [
        start_second_game(), pause_second_game(), press(1, *START_POINT), expect_play(),
        step(f"play on for {SCORING_TIME:g} s")(lambda game: time.sleep(SCORING_TIME)),
        end_both_at_once(),
        expect_exit(0), expect_score_line(), expect_place(BOTH_PLACES),
        expect_second_entered(), expect_kept_in_order(2)]),
    # The game ends before it scores: it does not enter, though the table has room.
    Scenario("title-shows-the-best-three", [
        expect_best_on_title(), press(1, *START_POINT), expect_play(), key_down("Escape"),
        expect_exit(0, within=QUIT_TIMEOUT), expect_score_line(),
        expect_place("not among your 4 best"), expect_data_files(TABLE, "lock"),
        expect_file_content(TABLE, FOUR_BEST)],
        wait_for_title=False, data_files={TABLE: FOUR_BEST}),
    Scenario("title-with-scores-quits", [
        expect_best_on_title(), press(1, *QUIT_POINT), expect_exit(0),
        expect_data_files(TABLE, "lock")],
        wait_for_title=False, data_files={TABLE: FOUR_BEST}),
    # A lost game stays open; the player goes back to the title, which shows it among the best,
    # and plays again from the same field: both games are entered, and both replay in a process
    # of their own. --record takes the first.
    Scenario("play-again", [
        click(1, *START_POINT), expect_play(), play_on(SCORING_TIME),
        hold_key("Right", TURN_TIME), expect_game_over(LOSS_TIMEOUT), go_on_from_game_over(), expect_best_on_title(1),
        click(1, *START_POINT), expect_play(), play_on(SCORING_TIME + 1.0),
        hold_key("Right", TURN_TIME), expect_game_over(LOSS_TIMEOUT), *leave_game_over(),
        expect_score_lines(2, r"(1st|2nd) of your 2 best"), expect_kept_in_order(2),
        expect_kept_recording_is("game.rec", games=2),
        expect_data_files(TABLE, "lock", *[r".*\.rec"] * 2)],
        args=("--record", "game.rec")),
    Scenario("record-as-well", [
        *lose_the_ball(SCORING_TIME), expect_place("1st of your 1 best"),
        expect_kept_recording_is("game.rec"), expect_kept_in_order(1)],
        args=("--record", "game.rec")),
    # The bare picture on the title (the scenario waits for it), no place, nothing touched.
    Scenario("no-scores", [
        *lose_the_ball(0.0), expect_stderr_lines(),
        expect_no_place(),
        expect_data_files(TABLE), expect_file_content(TABLE, FOUR_BEST)],
        args=("--no-scores",), data_files={TABLE: FOUR_BEST}),
    Scenario("unwritable-data-directory", [
        *lose_the_ball(0.0, quiet=False),
        expect_stderr_lines(r"cirkulon: the high scores are not kept: cannot write in "
                            r"/dev/null/cirkulon: Not a directory; play goes on"),
        expect_no_place()], env={"XDG_DATA_HOME": "/dev/null"}),
]

if __name__ == "__main__":
    sys.exit(main(SCENARIOS))
