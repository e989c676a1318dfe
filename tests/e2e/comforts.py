#!/usr/bin/python3
# comforts.py: pausing, the command line, the full screen and the score line, in the real game.
"""Each scenario starts the game in a fresh working directory. The ones that play wait for the
title picture and click START; the ones of the command line run with no display at all, so a
game that opened a window where it should only print would fail.

Pause is seen from the screen: a paused game draws the same frame again and again, dimmed,
with "PAUSED" and a hint in large white letters on a dark panel across the middle of the
field. The words are found as the white pixels that were not white in a frame just before the
pause, and are checked to be two centred lines of the words' widths; over a frame of
thousands of balls, white on what stands right behind the words is measured against WCAG's
contrast ratio.

The full screen is seen twice: a shim preloaded into the game logs every video mode it asks
SDL for (the request, whatever SDL makes of it), and the screen shows a window of the game
over all of it (the classic SDL 1.2 puts the 640x480 picture in the middle of a black window
of the screen's size when it cannot change the mode; sdl12-compat scales it up).

Run: with-xvfb comforts.py --game build/cirkulon --picture data/menu.bmp
     --wm-close build/tests/e2e/wm_close [SCENARIO...]
(CIRKULON_E2E_VIDEO_MODE_LOG names the built video_mode_log shim for the full-screen ones.)
"""

import os
import re
import signal
import subprocess
import sys
import time

from harness import (IMPORT, PLAY_MAX_BLACK, PLAY_MAX_TITLE_MATCH, PLAY_MIN_BLACK, POLL_INTERVAL,
                     QUIT_TIMEOUT, START_POINT, Failure, Scenario, WindowVanished, black_fraction,
                     expect_exit, expect_no_files_written, expect_play, expect_quiet,
                     expect_game_over, expect_idle, expect_running, expect_score_line,
                     hold_key, key_down, key_up, leave_game_over, lose_and_leave, main, press,
                     run_tool,
                     snapshot, step, tap_keys, title_mismatches, wm_close)

WIDTH, HEIGHT = 640, 480
WHITE = (255, 255, 255)

# The two lines of a paused frame, centred, PAUSED some 54 px high and the hint 26 px with its
# descenders: window rows from the top that hold each line's strokes, the width the line can
# have, and the fewest white pixels its strokes light (the two take some 3970 together).
PAUSED_LINES = (
    ("PAUSED", range(186, 248), (200, 290), 1500),
    ("P to go on, Esc to quit", range(256, 292), (250, 340), 500),
)
WORD_ROWS = range(PAUSED_LINES[0][1].start, PAUSED_LINES[-1][1].stop)
TEXT_MAX_OFFSET = 4  # px between a line's middle and the window's middle
TEXT_MIN_INSIDE = 0.8  # of the new white pixels of a line's rows, share within its width
TEXT_MIN_GONE = 0.5  # of the words' pixels, share no longer white once play goes on
BEHIND_WORDS = 4  # px around the words' lines: what stands right behind them
MIN_CONTRAST = 7.0  # WCAG's ratio for text at its highest level
BALLS_HOLD = 2.0  # s of D held: at 20 ms a repeat, the balls reach their limit of 4096

FREEZE_GAP = 1.0  # s between the two screenshots that must be the same
PAUSE_TIMEOUT = 8.0  # s for the pause to show, or for play to move on after it
PAUSE_LENGTH = 5.0  # s of pause that the time played must leave out
LOSS_TIMEOUT = 30.0  # s from going on: the ball passes the still paddle within a few seconds
TURN_TIME = 0.5  # s of holding Right: the paddle turns away and the ball is lost
CLI_TIMEOUT = 5.0  # s for a command line that only prints
ESCAPE_TRIES = 5  # taps of Escape, a second apart, to end play in full screen

# Run from the command line alone: the help names every option and every control.
HELP_OPTIONS = ("-f", "--fullscreen", "--record", "--force", "--play", "-h", "--help",
                "--version")
HELP_CONTROLS = (r"SPACE", r"Left", r"Right", r"\bD\b", r"\bF\b", r"\bG\b", r"\bH\b", r"\bUp\b",
                 r"\bDown\b", r"\bP\b.*\bpause", r"\bPause\b", r"\bEsc\b")
VERSION_LINE = re.compile(r"cirkulon \d+\.\d+\.\d+\n")
USAGE_STATUS = 2

SHIM = os.environ.get("CIRKULON_E2E_VIDEO_MODE_LOG", "")
MODE_LOG = "video-modes.log"  # in the game's working directory
SDL_FULLSCREEN = 0x80000000
SDL_OPENGL = 0x00000002
FULL_SCREEN_TIMEOUT = 30.0  # s, as for the window's first appearance
TITLE_MAX_BLACK = 0.5


def marks(game):
    """Moments of a scenario kept for a later step, by name."""
    return game.__dict__.setdefault("marks", {})


def mark(name):
    @step(f"note the time as {name!r}")
    def run(game):
        marks(game)[name] = time.monotonic()
    return run


# Pause.

def whites(shot, rows):
    return {(x, y) for y in rows for x in range(WIDTH)
            if shot[(y * WIDTH + x) * 3:(y * WIDTH + x) * 3 + 3] == bytes(WHITE)}


def paused_words(shot, before):
    """The pixels of the two lines of a paused frame: white in `shot`, not white in `before`.
    Returns (pixels, problem)."""
    words = set()
    for text, rows, (narrowest, widest), fewest in PAUSED_LINES:
        new = whites(shot, rows) - whites(before, rows)
        columns = sorted(x for x, _ in new)
        inside = [x for x in columns if abs(x - (WIDTH - 1) / 2) <= widest / 2]
        if len(inside) < fewest:
            return words, f"{len(inside)} new white pixels where {text!r} belongs"
        left, right = inside[0], inside[-1]
        middle, width = (left + right) / 2, right - left + 1
        if (len(inside) < TEXT_MIN_INSIDE * len(columns) or not narrowest <= width <= widest
                or abs(middle - (WIDTH - 1) / 2) > TEXT_MAX_OFFSET):
            return words, (f"the new white of {text!r} spans {width} px around column "
                           f"{middle:.0f}, {len(inside)} of its {len(columns)} pixels there")
        words |= {(x, y) for x, y in new if left <= x <= right}
    return words, None


def pause_with(key):
    """Pauses play and waits for the paused frame: the same frame one second and the next,
    the words across the middle."""
    return [snapshot("running"), tap_keys(key), expect_paused("running")]


def expect_paused(before):
    @step(f"the picture stands still, showing PAUSED (against {before!r})")
    def run(game):
        deadline = time.monotonic() + PAUSE_TIMEOUT
        game.ensure_running("the pause should show")
        first, taken = game.screenshot(), time.monotonic()
        problem = "the picture kept changing"
        while time.monotonic() < deadline:
            time.sleep(FREEZE_GAP)
            game.ensure_running("the pause should show")
            second = game.screenshot()
            if second == first:
                words, problem = paused_words(second, game.shots[before])
                if problem is None:
                    game.shots["paused"], game.paused_words = second, words
                    marks(game)["frozen"] = taken
                    game.notes.append(f"the paused words take {len(words)} pixels")
                    return
            first, taken = second, time.monotonic()
        raise Failure(f"no paused frame within {PAUSE_TIMEOUT:g} s: {problem}")
    return run


def luminance(pixel):
    """WCAG 2's relative luminance of an 8-bit sRGB colour."""
    def linear(channel):
        value = channel / 255
        return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(channel) for channel in pixel)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(lighter, darker):
    return (luminance(lighter) + 0.05) / (luminance(darker) + 0.05)


def brightest_behind_words(shot, words, paused=True):
    """The brightest pixel of `shot` within BEHIND_WORDS px of the boxes of the words' lines.
    In the paused frame the white strokes are the words, and what is not white stands behind
    them: nothing else of a paused frame may be white."""
    brightest = (0, 0, 0)
    for _, rows, _, _ in PAUSED_LINES:
        line = [(x, y) for x, y in words if y in rows]
        left = min(x for x, _ in line) - BEHIND_WORDS
        right = max(x for x, _ in line) + BEHIND_WORDS
        top = min(y for _, y in line) - BEHIND_WORDS
        bottom = max(y for _, y in line) + BEHIND_WORDS
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                at = (y * WIDTH + x) * 3
                pixel = tuple(shot[at:at + 3])
                if paused and pixel == WHITE:
                    continue
                if luminance(pixel) > luminance(brightest):
                    brightest = pixel
    return brightest


def expect_readable_words():
    """White on the brightest pixel right behind the words of the paused frame stands at least
    MIN_CONTRAST to 1; the same place before the pause is noted, for what the words stand over."""
    @step(f"the paused words stand out at {MIN_CONTRAST:g}:1 or more")
    def run(game):
        words = game.paused_words
        paused = brightest_behind_words(game.shots["paused"], words)
        before = brightest_behind_words(game.shots["running"], words, paused=False)
        ratio = contrast(WHITE, paused)
        game.notes.append(f"behind the words: brightest {before} before the pause, {paused} "
                          f"paused; white on it {ratio:.1f}:1 (on the unpaused "
                          f"{contrast(WHITE, before):.1f}:1)")
        if ratio < MIN_CONTRAST:
            raise Failure(f"white on {paused} right behind the words is {ratio:.1f}:1")
    return run


def expect_still_paused(seconds):
    """Keys other than the pause's own change nothing: the frame stays the paused one."""
    @step(f"the paused frame stays for {seconds:g} s")
    def run(game):
        def check():
            if game.screenshot() != game.shots["paused"]:
                return "the paused picture changed"
            return None
        game.hold("the pause should go on", check, seconds)
    return run


def expect_going_on():
    """Pressed again, the key lets play go on: the picture moves and the words go."""
    @step("the picture moves on and PAUSED goes away")
    def run(game):
        deadline = time.monotonic() + PAUSE_TIMEOUT
        while time.monotonic() < deadline:
            game.ensure_running("play should go on")
            shot = game.screenshot()
            if shot != game.shots["paused"]:
                still = len(game.paused_words & whites(shot, WORD_ROWS))
                if still <= (1 - TEXT_MIN_GONE) * len(game.paused_words):
                    return
            time.sleep(POLL_INTERVAL)
        raise Failure(f"play did not go on within {PAUSE_TIMEOUT:g} s of the second press")
    return run


def expect_pause_left_out():
    """The score line's time leaves the pause out: it is at most the time from START to the
    exit less the time the frame was seen standing still."""
    @step("the time played leaves the pause out")
    def run(game):
        moments = marks(game)
        paused = moments["going on"] - moments["frozen"]
        most = time.monotonic() - moments["start"] - paused
        game.notes.append(f"{game.seconds_played} s played; {paused:.1f} s paused, at most "
                          f"{most:.1f} s of play")
        if game.seconds_played > most:
            raise Failure(f"{game.seconds_played} s played counts the {paused:.1f} s pause in")
    return run


def send_signal(number):
    @step(f"send the game signal {signal.Signals(number).name}")
    def run(game):
        game.ensure_running("a signal should reach it")
        game.process.send_signal(number)
    return run


# The command line.

def expect_help():
    @step("stdout is the help: every option and every control")
    def run(game):
        text, err = game.stdout(), game.stderr()
        if err:
            raise Failure(f"stderr is {err!r}")
        words = set(re.findall(r"-[-\w]+", text))
        missing = [option for option in HELP_OPTIONS if option not in words]
        missing += [control for control in HELP_CONTROLS
                    if not any(re.search(control, line, re.IGNORECASE if "pause" in control
                                         else 0) for line in text.splitlines())]
        if missing:
            raise Failure(f"the help does not name {', '.join(missing)}: {text!r}")
    return run


def expect_version():
    @step("stdout is the version line alone")
    def run(game):
        if not VERSION_LINE.fullmatch(game.stdout()) or game.stderr():
            raise Failure(f"stdout {game.stdout()!r}, stderr {game.stderr()!r}")
    return run


def expect_usage_error():
    @step("stderr is one line that shows the usage, stdout is empty")
    def run(game):
        err = game.stderr()
        if game.stdout() or err.count("\n") != 1 or not err.endswith("\n") or "usage:" not in err:
            raise Failure(f"stdout {game.stdout()!r}, stderr {err!r}")
    return run


# The full screen.

def mode_requests(game):
    """The video modes the game asked for so far: (width, height, bpp, flags) each."""
    try:
        with open(os.path.join(game.workdir, MODE_LOG), encoding="ascii") as log:
            return [tuple(int(word, 0) for word in line.split()) for line in log]
    except FileNotFoundError:
        return []


def expect_modes(count, fullscreen, size="window"):
    """The game asked for `count` modes so far, each full screen when asked, and the last one
    with OpenGL (play's): of the screen's own size, or of the window's 640x480."""
    @step(f"the game asked for {count} {size}-sized modes, {'all' if fullscreen else 'none'} "
          f"full screen")
    def run(game):
        if not SHIM:
            raise Failure("CIRKULON_E2E_VIDEO_MODE_LOG does not name the video_mode_log shim")
        requests = mode_requests(game)
        wanted = SDL_FULLSCREEN if fullscreen else 0
        if size == "screen":
            screen = run_tool(["xdotool", "getdisplaygeometry"]).split()
            width, height = int(screen[0]), int(screen[1])
        else:
            width, height = WIDTH, HEIGHT
        if (len(requests) != count
                or any((w, h, flags & SDL_FULLSCREEN) != (width, height, wanted)
                       for w, h, _, flags in requests)
                or (count == 2 and not requests[-1][3] & SDL_OPENGL)):
            raise Failure(f"the game asked for {requests}")
    return run


def screen_shot(width, height):
    shot = run_tool([IMPORT, "-silent", "-window", "root", "-depth", "8", "rgb:-"])
    if len(shot) != width * height * 3:
        raise Failure(f"screenshot of {len(shot)} bytes, not {width}x{height} pixels")
    return shot


def middle_of(shot, width, height):
    """The window-sized area in the middle of a screenshot of the whole screen."""
    left, top = (width - WIDTH) // 2, (height - HEIGHT) // 2
    rows = [shot[((top + y) * width + left) * 3:((top + y) * width + left + WIDTH) * 3]
            for y in range(HEIGHT)]
    return b"".join(rows)


def full_screen_window(game, width, height):
    """How a top-level window stands for a full-screen game: "covering" the whole screen, as the
    classic SDL 1.2 makes it, or "centred" at 640x480, as sdl12-compat leaves it when no window
    manager takes its request for the full screen (as under a bare Xvfb); None otherwise."""
    found = run_tool(["xdotool", "search", "--maxdepth", "1", "--onlyvisible", "--name", ""],
                     check=False)
    centred = ((width - WIDTH) // 2, (height - HEIGHT) // 2, WIDTH, HEIGHT)
    for window in (int(w) for w in found.split() if int(w) != game.root):
        try:
            geometry = game.geometry(window)
        except WindowVanished:
            continue
        if geometry == (0, 0, width, height):
            return "covering"
        if geometry == centred:
            return "centred"
    return None


def full_screen_problem(showing, shot, width, height, game):
    """None when a screenshot of the whole screen shows `showing`, the title or play, whether
    at its own size in the middle or scaled up to the screen; else what it shows."""
    middle = middle_of(shot, width, height)
    game.last_shot = middle
    if showing == "title":
        # The picture's own colours, or the middle of it scaled up: hardly any black.
        if black_fraction(middle) < TITLE_MAX_BLACK:
            as_is = title_mismatches(middle, game.picture[2], limit=0)[0] == 0
            game.notes.append(f"on a {width}x{height} screen the title picture shows "
                              f"{'at its own size in the middle' if as_is else 'scaled'}")
            return None
        return f"the middle of the screen is {black_fraction(middle):.0%} black"
    # Play: the field's black over most of the screen (its border too, when not scaled), at
    # least as many lit pixels as in a window of play, and not the title in the middle.
    black = black_fraction(shot)
    lit = round((1 - black) * width * height)
    limit = int(WIDTH * HEIGHT * (1 - PLAY_MAX_TITLE_MATCH))
    if (black >= PLAY_MIN_BLACK and lit >= (1 - PLAY_MAX_BLACK) * WIDTH * HEIGHT
            and title_mismatches(middle, game.picture[2], limit=limit)[0] > limit):
        return None
    return f"the screen is {black:.0%} black, {lit} pixels lit"


def expect_full_screen(showing):
    """The screen shows `showing`, the title picture or play, as a full-screen game: a window
    covers the whole screen, or stands centred on it where no window manager makes it cover."""
    @step(f"the {showing} fills the screen")
    def run(game):
        size = run_tool(["xdotool", "getdisplaygeometry"]).split()
        width, height = int(size[0]), int(size[1])
        deadline = time.monotonic() + FULL_SCREEN_TIMEOUT
        seen = "no window covers the screen or stands centred on it"
        while time.monotonic() < deadline:
            game.ensure_running(f"the {showing} should fill the screen")
            standing = full_screen_window(game, width, height)
            if standing is not None:
                problem = full_screen_problem(showing, screen_shot(width, height), width,
                                              height, game)
                if problem is None:
                    game.notes.append(f"the {showing}'s window stands {standing}")
                    return
                seen = f"a window stands {standing}; {problem}"
            time.sleep(POLL_INTERVAL)
        raise Failure(f"after {FULL_SCREEN_TIMEOUT:g} s: {seen}")
    return run


def tap_keys_mid_screen(*keys):
    """Keys go to the window under the pointer; in full screen the game draws in the middle."""
    @step(f"tap {' '.join(keys)} in the middle of the screen")
    def run(game):
        size = run_tool(["xdotool", "getdisplaygeometry"]).split()
        run_tool(["xdotool", "mousemove", str(int(size[0]) // 2), str(int(size[1]) // 2),
                  "key", *keys])
    return run


def leave_full_screen_play():
    """Escape in the middle of the screen ends play. sdl12-compat's new window on a bare server
    (no window manager gives it the focus) takes no key for a moment after it shows, so Escape is
    tapped again each second until the game has gone, at most a few times."""
    @step("tap Escape in the middle of the screen until the game exits")
    def run(game):
        size = run_tool(["xdotool", "getdisplaygeometry"]).split()
        for _ in range(ESCAPE_TRIES):
            run_tool(["xdotool", "mousemove", str(int(size[0]) // 2), str(int(size[1]) // 2),
                      "key", "Escape"])
            try:
                game.process.wait(timeout=1.0)
                return
            except subprocess.TimeoutExpired:
                continue
        raise Failure(f"Escape, tapped {ESCAPE_TRIES} times a second apart, did not end play")
    return run


def start_play():
    return [press(1, *START_POINT), expect_play()]


MODE_LOGGING = {"LD_PRELOAD": SHIM, "CIRKULON_VIDEO_MODE_LOG": MODE_LOG}
PAUSE_KEYS = (("p", "p"), ("pause-key", "Pause"))
QUITS_IN_PAUSE = (("escape", key_down("Escape")), ("close", wm_close()))
OTHER_KEYS = ("d", "Right", "Left", "Up", "Down", "f", "g", "h", "space", "Return")
USAGE_ERRORS = (
    ("unknown-option", ["--frobnicate"]),
    ("unknown-short-option", ["-x"]),
    ("stray-argument", ["game.txt"]),
    ("record-without-file", ["--record"]),
    ("play-without-file", ["--play"]),
    ("force-without-record", ["--force"]),
    ("record-and-play", ["--record", "new.txt", "--play", "old.txt"]),
    ("help-with-a-value", ["--help=yes"]),
)
NO_DISPLAY = {"display": False}

SCENARIOS = [
    # Pausing freezes the frame under the words, and the same key lets play go on.
    *(Scenario(f"pause-{name}",
               [*start_play(), *pause_with(key), tap_keys(key), expect_going_on(),
                key_down("Escape"), expect_exit(0, within=QUIT_TIMEOUT), expect_score_line()])
      for name, key in PAUSE_KEYS),
    # Held down, the key repeats every 20 ms: only its first press counts, while it is held
    # and after it comes up.
    # Over the brightest frame play makes, the balls at their limit, the words stand out.
    Scenario("pause-at-the-ball-limit",
             [*start_play(), key_down("d"), expect_running(BALLS_HOLD), *pause_with("p"),
              key_up("d"), expect_readable_words(), tap_keys("p"), expect_going_on(),
              key_down("Escape"), expect_exit(0, within=QUIT_TIMEOUT), expect_score_line()]),
    # The screens that stand still wait for the player instead of drawing round and round.
    Scenario("idle-title", [expect_idle("the title screen"), key_down("Escape"), expect_exit(0)]),
    Scenario("idle-pause",
             [*start_play(), *pause_with("p"), expect_idle("the paused game"), tap_keys("p"),
              expect_going_on(), key_down("Escape"), expect_exit(0, within=QUIT_TIMEOUT)]),
    Scenario("idle-game-over",
             [*start_play(), hold_key("Right", TURN_TIME), expect_game_over(LOSS_TIMEOUT),
              expect_idle("the game over"), *leave_game_over()]),
    Scenario("pause-held-key",
             [*start_play(), snapshot("running"), key_down("p"), expect_paused("running"),
              key_up("p"), expect_still_paused(1.0), tap_keys("p"), expect_going_on(),
              key_down("Escape"), expect_exit(0)]),
    *(Scenario(f"{name}-in-pause",
               [*start_play(), *pause_with("p"), quit_step,
                expect_exit(0, within=QUIT_TIMEOUT), expect_score_line()])
      for name, quit_step in QUITS_IN_PAUSE),
    # The other keys do nothing in a pause, the time played leaves it out, and losing the last
    # ball ends the game with the score line.
    Scenario("pause-then-lose-the-ball",
             [mark("start"), *start_play(), *pause_with("p"), tap_keys(*OTHER_KEYS),
              expect_still_paused(PAUSE_LENGTH), mark("going on"), tap_keys("p"),
              expect_going_on(), *lose_and_leave(LOSS_TIMEOUT), expect_score_line(),
              expect_pause_left_out(), expect_no_files_written()]),
    Scenario("escape-in-play-prints-the-score",
             [*start_play(), key_down("Escape"), expect_exit(0, within=QUIT_TIMEOUT),
              expect_score_line()]),
    # A terminate request ends the game as closing the window does. (SIGINT takes the same
    # way in SDL, but a scenario cannot send it: with-xvfb starts it in the background, where
    # the shell has it ignored, and SDL leaves an ignored signal ignored.)
    Scenario("sigterm-in-play", [*start_play(), send_signal(signal.SIGTERM),
                                 expect_exit(0, within=QUIT_TIMEOUT), expect_score_line()]),
    Scenario("sigterm-on-title", [send_signal(signal.SIGTERM),
                                  expect_exit(0, within=QUIT_TIMEOUT), expect_quiet()]),
    # The command line, with no display: printing needs none.
    *(Scenario(name, [expect_exit(0, within=CLI_TIMEOUT), expect_help(),
                      expect_no_files_written()], args=[option], **NO_DISPLAY)
      for name, option in (("help", "--help"), ("help-short", "-h"))),
    Scenario("version", [expect_exit(0, within=CLI_TIMEOUT), expect_version()],
             args=["--version"], **NO_DISPLAY),
    *(Scenario(f"usage-{name}", [expect_exit(USAGE_STATUS, within=CLI_TIMEOUT),
                                 expect_usage_error(), expect_no_files_written()],
               args=arguments, **NO_DISPLAY)
      for name, arguments in USAGE_ERRORS),
    # Both video modes, the title's and play's, are full screen when asked, and only then:
    # at the screen's own size, or at 640x480 when the player asks for the old mode change.
    *(Scenario(f"full-screen-{name}",
               [expect_full_screen("title"), expect_modes(1, True, size),
                tap_keys_mid_screen("space"), expect_full_screen("play"),
                expect_modes(2, True, size), leave_full_screen_play(), expect_exit(0),
                expect_score_line()],
               wait_for_title=False, env=MODE_LOGGING, args=[option])
      for name, option, size in (("long", "--fullscreen", "screen"), ("short", "-f", "screen"),
                                 ("change-mode", "--change-mode", "window"))),
    Scenario("windowed", [expect_modes(1, False), *start_play(), expect_modes(2, False),
                          key_down("Escape"), expect_exit(0)], env=MODE_LOGGING),
]

if __name__ == "__main__":
    sys.exit(main(SCENARIOS))
