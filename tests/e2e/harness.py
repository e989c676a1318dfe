# harness.py: drives the real game under an X display with real X input and reads its window back.
"""Scenario runner for the tests of the real program.

A scenario is a list of steps. Each step is a function of the running `Game`; it acts on the
game (a click, a key, a close request) or checks it (the window, the screen, the exit) and
raises `Failure` when what a player would see is wrong. Every wait is polled against a
deadline, and the game is killed when a scenario ends with it still running.

The display must already be up (tests/e2e/with-xvfb starts a private one), and nothing else
may draw on it. On a bare server the game's window is found as the one viewable top-level
window. Under a window manager (with-xvfb with CIRKULON_E2E_WM=openbox), whose frames are the
top-level windows, it is the viewable client window that carries the game's pid; its geometry
and screenshots are then the client window's, in root coordinates, without the frame. Keys go
where the window manager put the focus, as a player's do. A scenario marked `display=False`
runs the game with no display at all and needs none itself; one marked
`window_manager=True` needs a window manager and fails at once without one.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

CAPTION = "Cirkulon by Talmer & Vesk'"
PICTURE_NAME = "menu.bmp"
# Where a scenario puts the title picture: the game looks in its working directory first,
# then beside its own executable.
PICTURE_IN_WORKDIR = "workdir"
PICTURE_BESIDE_GAME = "beside the game"
PICTURE_NOWHERE = "nowhere"
# The same picture drawn at 2x and 3x, for larger windows; the game takes them from beside the
# menu.bmp it found, and the tests from beside the picture they are given.
LARGER_PICTURES = {2: "menu-2x.bmp", 3: "menu-3x.bmp"}
START_POINT = (320, 405)  # window pixel in the middle of the title screen's START area

# The title screen draws in a 16-bit mode, so each channel of the picture lands on screen
# with its low bits dropped (5 bits for red and blue, 6 for green): allow one 5-bit step.
CHANNEL_TOLERANCE = 8
# Play is seen from the screen alone: OpenGL clears it to black and draws the field over it,
# so at least half of it is pure black and at most 98% of it still looks like the picture
# (a dark title picture shares many black pixels with the field). Any fixed window property
# would tie the tests to how SDL happens to switch the mode. The paddle and the bricks light
# some of it: a wholly black area is the empty root window while SDL replaces the title's
# window with the one for play.
PLAY_MIN_BLACK = 0.5
PLAY_MAX_BLACK = 0.99
PLAY_MAX_TITLE_MATCH = 0.98

WINDOW_TIMEOUT = 30.0  # s: the window's first appearance, with the title drawn
PLAY_TIMEOUT = 30.0  # s: software OpenGL is slow to start under load
EXIT_TIMEOUT = 15.0  # s
QUIT_TIMEOUT = 1.0  # s for Escape or a close request to end the game, even under load
TOOL_TIMEOUT = 15.0  # s: one call of an X tool
POLL_INTERVAL = 0.05  # s
REPLAY_TIMEOUT = 60.0  # s for the replay tool to run a recording through

IMPORT = "/usr/bin/import"
CONVERT = "/usr/bin/convert"


# What xdotool and xwininfo say of a window that is gone.
VANISHED_WINDOW_WORDS = (b"BadWindow", b"Bad Window", b"Bad Drawable", b"No such window")
# The ids of the windows an X client makes are its own range: on Xvfb, which serves up to 256
# clients, the bits above the low 21 tell the client.
X_CLIENT_ID_SHIFT = 21


class Failure(Exception):
    """What the player would see differs from what the game must show."""


class WindowVanished(Failure):
    """No window, or it went away between finding it and using it, as while the game
    replaces it. Polling steps wait on; any other step fails."""


def run_tool(args, check=True):
    """Runs an X tool and returns its standard output as bytes."""
    try:
        done = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=TOOL_TIMEOUT)
    except subprocess.TimeoutExpired as error:
        raise Failure(f"{args[0]} did not answer within {TOOL_TIMEOUT:.0f} s") from error
    if check and done.returncode != 0:
        if any(word in done.stderr for word in VANISHED_WINDOW_WORDS):
            raise WindowVanished(f"window gone during {' '.join(map(str, args))}")
        raise Failure(f"{' '.join(map(str, args))} failed ({done.returncode}): "
                      f"{done.stderr.decode(errors='replace').strip()}")
    return done.stdout


def load_picture(path):
    """The picture's width, height and pixels as packed 8-bit RGB."""
    size = run_tool([CONVERT, path, "-format", "%w %h", "info:"]).split()
    width, height = int(size[0]), int(size[1])
    pixels = run_tool([CONVERT, path, "-depth", "8", "rgb:-"])
    if len(pixels) != width * height * 3:
        raise Failure(f"{path}: {len(pixels)} bytes of pixels for {width}x{height}")
    return width, height, pixels


_HIGH_BITS = bytes(value & 0xF8 for value in range(256))
_NONZERO = bytes(1 if value else 0 for value in range(256))


def title_mismatches(shot, picture, limit=None):
    """Pixels of `shot` that are not the picture's, allowing for the 16-bit mode's rounding.

    Returns (count, first), where first is (index, shot rgb, picture rgb) or None. Counting
    stops past `limit`."""
    # Fast path: a screen that only dropped or replicated low bits has the same high bits.
    if shot.translate(_HIGH_BITS) == picture.translate(_HIGH_BITS):
        return 0, None
    count, first = 0, None
    for i in range(0, len(picture), 3):
        if (abs(shot[i] - picture[i]) > CHANNEL_TOLERANCE
                or abs(shot[i + 1] - picture[i + 1]) > CHANNEL_TOLERANCE
                or abs(shot[i + 2] - picture[i + 2]) > CHANNEL_TOLERANCE):
            count += 1
            if first is None:
                first = (i // 3, tuple(shot[i:i + 3]), tuple(picture[i:i + 3]))
            if limit is not None and count > limit:
                break
    return count, first


def black_fraction(shot):
    """Share of the pixels that are exactly black, the colour play clears to."""
    red, green, blue = (shot[c::3].translate(_NONZERO) for c in range(3))
    lit = (int.from_bytes(red, "big") | int.from_bytes(green, "big")
           | int.from_bytes(blue, "big"))
    return lit.to_bytes(len(red), "big").count(0) / len(red)


def supporting_wm_check(args):
    """The window id that a window's _NET_SUPPORTING_WM_CHECK names, or None. `args` name the
    window as xprop does: ["-root"] or ["-id", ID]."""
    said = run_tool(["xprop", *args, "_NET_SUPPORTING_WM_CHECK"], check=False)
    found = re.search(r"window id # (0x[0-9a-fA-F]+)", said.decode(errors="replace"))
    return int(found.group(1), 16) if found else None


def window_manager_runs():
    """True when a window manager manages the screen: the root names its check window, and
    that window names itself (a stale property names a window that is gone)."""
    check = supporting_wm_check(["-root"])
    return check is not None and supporting_wm_check(["-id", str(check)]) == check


def client_geometry(window):
    """A client window's x and y in root coordinates, and its size, as xwininfo tells them.
    Inside a window manager's frame the window's own x and y are the frame's offsets, and
    xdotool's getwindowgeometry adds them to the frame's place once too often."""
    values = {}
    for line in run_tool(["xwininfo", "-id", str(window)]).decode().splitlines():
        name, colon, value = line.strip().partition(":")
        if colon:
            values[name] = value.strip()
    try:
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))
    except (KeyError, ValueError) as error:
        raise Failure(f"xwininfo tells no geometry of window {window}: {values}") from error


# What tells the game where to draw; a run without a display has neither.
DISPLAY_VARIABLES = ("DISPLAY", "SDL_VIDEODRIVER")


def put_file(path, content):
    """Puts a scenario's file in place: `content` is its bytes, or a function that makes
    whatever the path should be (a pipe, a directory, a link) given the path."""
    if callable(content):
        content(path)
        return
    with open(path, "wb") as given:
        given.write(content)


class Game:
    """One run of the game binary in its own working directory. Its standard output and error
    are kept outside that directory, so that the directory shows what the game wrote."""

    def __init__(self, binary, picture, wm_close, workdir, picture_place, display=True,
                 env_changes=None, args=(), files=None, replay=None, data_files=None,
                 larger_pictures=False):
        self.binary = binary
        self.wm_close_tool = wm_close
        self.replay_tool = replay
        self.picture_path = picture
        self.picture = load_picture(picture)
        self.outdir = workdir
        self.workdir = os.path.join(workdir, "run")
        os.mkdir(self.workdir)

        def place_picture(directory):
            shutil.copy(picture, os.path.join(directory, PICTURE_NAME))
            for name in LARGER_PICTURES.values() if larger_pictures else ():
                shutil.copy(os.path.join(os.path.dirname(picture), name), directory)

        if picture_place == PICTURE_IN_WORKDIR:
            place_picture(self.workdir)
        else:
            # The build keeps a picture beside the game: a copy of the game in a directory of
            # its own has one there only when the scenario puts it there.
            own_dir = os.path.join(workdir, "game")
            os.mkdir(own_dir)
            self.binary = shutil.copy(binary, own_dir)
            if picture_place == PICTURE_BESIDE_GAME:
                place_picture(own_dir)
        for name, content in (files or {}).items():
            put_file(os.path.join(self.workdir, name), content)
        self.files_given = sorted(os.listdir(self.workdir))
        self.runs = []  # the runs before this one, as (arguments, status, stdout, stderr)
        self.args = list(args)
        self.held_keys = []
        self.held_buttons = []
        self.last_shot = None
        self.shots = {}  # screenshots kept by name for later comparison
        self.play_shown = None  # when a screenshot first showed play
        self.notes = []  # measurements worth printing with the result
        self.other_clients = []  # X clients a scenario started beside the game, ended with it
        self.other_windows = set()  # their windows, which are never the game's
        env = dict(os.environ)
        # The high scores go into a folder of the scenario's own, never into the real home.
        self.data_home = os.path.join(workdir, "data")
        self.scores_dir = os.path.join(self.data_home, "cirkulon")
        env["XDG_DATA_HOME"] = self.data_home
        if data_files:
            os.makedirs(self.scores_dir)
            for name, content in data_files.items():
                put_file(os.path.join(self.scores_dir, name), content)
        # The test machine has no sound card: the game plays its sound into SDL's dummy device
        # (silently, with nothing said) unless the scenario names another driver.
        env.setdefault("SDL_AUDIODRIVER", "dummy")
        if not display:
            for name in DISPLAY_VARIABLES:
                env.pop(name, None)
        for name, value in (env_changes or {}).items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        self.env = env
        self.root = self._root_window() if display else None
        self.managed = display and window_manager_runs()
        self.launch(self.args)

    def launch(self, args):
        """Starts a run of the game with `args`, its output in files of its own."""
        self.args = list(args)
        run = len(self.runs)
        self.out_path = os.path.join(self.outdir, f"stdout-{run}.txt")
        self.err_path = os.path.join(self.outdir, f"stderr-{run}.txt")
        self.launched = time.monotonic()
        # CIRKULON_E2E_GAME_ARGS goes before every run's own arguments: a table of scenarios
        # registered once more with another renderer.
        first = os.environ.get("CIRKULON_E2E_GAME_ARGS", "").split()
        self.argv = [*first, *self.args]
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.process = subprocess.Popen([self.binary, *self.argv], cwd=self.workdir,
                                            env=self.env, stdin=subprocess.DEVNULL, stdout=out,
                                            stderr=err)

    @staticmethod
    def _root_window():
        for line in run_tool(["xwininfo", "-root"]).decode().splitlines():
            if "Window id:" in line:
                return int(line.split("Window id:")[1].split()[0], 0)
        raise Failure("xwininfo shows no root window")

    # What the game printed and how it ended.

    def stdout(self):
        with open(self.out_path, "rb") as out:
            return out.read().decode(errors="replace")

    def stderr(self):
        with open(self.err_path, "rb") as err:
            return err.read().decode(errors="replace")

    def ended(self):
        return self.process.poll() is not None

    def ensure_running(self, doing):
        if self.ended():
            if self.process.returncode == 0:
                raise Failure(f"the game ended with status 0 while {doing} (in play: "
                                    f"the last ball lost)")
            raise Failure(f"the game ended with status {self.process.returncode} while "
                          f"{doing}; stderr: {self.stderr().strip()!r}")

    def resident_mib(self):
        """The game's resident memory (VmRSS) in MiB, or None once it has ended."""
        try:
            with open(f"/proc/{self.process.pid}/status", encoding="ascii") as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1]) / 1024
        except (FileNotFoundError, ProcessLookupError):
            pass
        return None

    def stop(self):
        """Kills the game if it still runs, and lets go of every key and button still held."""
        if not self.ended():
            self.process.kill()
        self.process.wait()
        for client in self.other_clients:
            client.kill()
            client.wait()
        self.other_clients = []
        self.release_held()

    def release_held(self):
        """Lets go of every key and button still held, so that the next press is a new one."""
        releases = [["keyup", key] for key in self.held_keys]
        releases += [["mouseup", str(button)] for button in self.held_buttons]
        self.held_keys, self.held_buttons = [], []
        for release in releases:
            try:
                run_tool(["xdotool", *release], check=False)
            except Failure:
                pass  # a display that no longer answers has nothing held either

    # The window.

    def window(self):
        """The game's window (the newest one, while the game replaces it), or None: on a bare
        server the viewable top-level window; under a window manager the game's own window
        outside the window manager's frames, when it shows one, or else its viewable client
        window."""
        if self.managed:
            return self._managed_window()
        windows = [w for w in self._top_level_windows() if w not in self.other_windows]
        return max(windows) if windows else None

    def _top_level_windows(self):
        found = run_tool(["xdotool", "search", "--maxdepth", "1", "--onlyvisible", "--name", ""],
                         check=False)
        return [int(w) for w in found.split() if int(w) != self.root]

    def _managed_window(self):
        """The client window is the one that carries the game's pid (_NET_WM_PID). The classic
        SDL 1.2 draws the full screen in a window of its own that no window manager frames,
        over the client window: a viewable top-level window of the same X client."""
        found = run_tool(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                         check=False)
        clients = [int(w) for w in found.split() if int(w) not in self.other_windows]
        if not clients:
            return None
        client = max(clients)
        own = [w for w in self._top_level_windows()
               if w >> X_CLIENT_ID_SHIFT == client >> X_CLIENT_ID_SHIFT]
        return max(own) if own else client

    def window_or_fail(self):
        window = self.window()
        if window is None:
            self.ensure_running("its window was looked for")
            raise WindowVanished("the game shows no window")
        return window

    def geometry(self, window):
        """The window's x, y (in root coordinates), width and height."""
        if self.managed:
            return client_geometry(window)
        values = {}
        shell = run_tool(["xdotool", "getwindowgeometry", "--shell", str(window)]).decode()
        for line in shell.split():
            name, _, value = line.partition("=")
            values[name] = int(value)
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def caption(self, window):
        return run_tool(["xdotool", "getwindowname", str(window)]).decode().rstrip("\n")

    def screenshot(self):
        """The window's top-left picture-sized area as packed 8-bit RGB, as the screen shows it."""
        x, y, _, _ = self.geometry(self.window_or_fail())
        width, height, _ = self.picture
        shot = run_tool([IMPORT, "-silent", "-window", "root",
                         "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-depth", "8", "rgb:-"])
        if len(shot) != width * height * 3:
            raise Failure(f"screenshot of {len(shot)} bytes, not {width}x{height} pixels")
        self.last_shot = shot
        return shot

    def save_shot(self, shot, path):
        width, height, _ = self.picture
        subprocess.run([CONVERT, "-size", f"{width}x{height}", "-depth", "8", "rgb:-", path],
                       input=shot, timeout=TOOL_TIMEOUT, check=False)

    def save_last_shot(self, path):
        if self.last_shot is None:
            return False
        self.save_shot(self.last_shot, path)
        return True

    def describe_title_mismatch(self, shot):
        width = self.picture[0]
        count, first = title_mismatches(shot, self.picture[2])
        if first is None:
            return "it matches the title picture"
        index, seen, wanted = first
        return (f"{count} of {len(shot) // 3} pixels differ from the title picture; the first at "
                f"({index % width}, {index // width}) is {seen}, the picture has {wanted}")

    def shows_title(self, shot):
        return title_mismatches(shot, self.picture[2], limit=0)[0] == 0

    def shows_play(self, shot):
        pixels = len(shot) // 3
        limit = int(pixels * (1 - PLAY_MAX_TITLE_MATCH))
        different = title_mismatches(shot, self.picture[2], limit=limit)[0] > limit
        return different and PLAY_MIN_BLACK <= black_fraction(shot) <= PLAY_MAX_BLACK

    def wait_until(self, doing, look, timeout):
        """Looks until `look` returns None, which it does once what it waits for shows, or
        until `timeout` s have passed; then returns None, or what the last look saw: the
        description `look` returned, or the window going away under it."""
        deadline = time.monotonic() + timeout
        seen = "no window"
        while time.monotonic() < deadline:
            self.ensure_running(doing)
            try:
                seen = look()
                if seen is None:
                    return None
            except WindowVanished as vanished:
                seen = str(vanished)
            time.sleep(POLL_INTERVAL)
        return seen

    def hold(self, doing, check, seconds, interval=POLL_INTERVAL):
        """For `seconds`, with the game running, `check` must keep returning None; what it
        returns instead is what went wrong, and fails the step."""
        end = time.monotonic() + seconds
        while True:
            self.ensure_running(doing)
            problem = check()
            if problem is not None:
                raise Failure(problem)
            if time.monotonic() >= end:
                return
            time.sleep(interval)

    def wait_for_title(self):
        """Waits until the window is up and shows the title picture."""
        def look():
            shot = self.screenshot()
            return None if self.shows_title(shot) else self.describe_title_mismatch(shot)
        seen = self.wait_until("waiting for the title screen", look, WINDOW_TIMEOUT)
        if seen is not None:
            raise Failure(f"the title screen did not show within {WINDOW_TIMEOUT:.0f} s: {seen}")

    # Input, as the X server delivers it to a player's window.

    def at(self, x, y, *command):
        """Moves the pointer to a window position and then runs an xdotool command there, in
        one connection so that the X server takes the two in that order."""
        run_tool(["xdotool", "mousemove", "--window", str(self.window_or_fail()), str(x), str(y),
                  *command])

    def at_neutral_spot(self, *command):
        """On a bare server keys go to the window under the pointer, since no window manager
        gives it the focus; under one they go to the focused window, as a player's do, and the
        pointer rests on the game's window as a player's would."""
        self.at(10, 10, *command)


# Steps. Each returns a function of the game, named after what it does, for the log.

def step(description):
    def wrap(action):
        action.description = description
        return action
    return wrap


def press(button, x, y):
    """Presses a mouse button at a window position and keeps it down."""
    @step(f"press button {button} at ({x}, {y})")
    def run(game):
        game.at(x, y, "mousedown", str(button))
        game.held_buttons.append(button)
    return run


def click(button, x, y):
    @step(f"click button {button} at ({x}, {y})")
    def run(game):
        game.at(x, y, "click", str(button))
    return run


def key_down(key):
    @step(f"press {key} and hold it")
    def run(game):
        game.at_neutral_spot("keydown", key)
        game.held_keys.append(key)
    return run


def key_up(key):
    @step(f"release {key}")
    def run(game):
        game.at_neutral_spot("keyup", key)
        if key in game.held_keys:
            game.held_keys.remove(key)
    return run


def hold_key(key, seconds):
    """Holds a key for `seconds` as the X server counts them: the press, the wait and the
    release run in one xdotool call, so a slow start of the tool on a loaded machine does not
    lengthen the hold."""
    @step(f"hold {key} for {seconds:g} s")
    def run(game):
        game.at_neutral_spot("keydown", key, "sleep", f"{seconds:g}", "keyup", key)
    return run


def tap_keys(*keys):
    @step(f"tap {' '.join(keys)}")
    def run(game):
        game.at_neutral_spot("key", *keys)
    return run


def wm_close():
    """Sends the close request of a window manager's close button."""
    @step("ask the window manager to close the window")
    def run(game):
        run_tool([game.wm_close_tool, "--id", str(game.window_or_fail())])
    return run


def snapshot(name):
    """Takes a screenshot and keeps it under `name` for a later step to compare."""
    @step(f"screenshot {name!r}")
    def run(game):
        game.ensure_running(f"taking the screenshot {name!r}")
        game.shots[name] = game.screenshot()
    return run


def expect_window(width, height, caption):
    """A window of that size and caption shows, at once or within the window's time-out."""
    @step(f"window is {width}x{height}, titled {caption!r}")
    def run(game):
        def look():
            window = game.window_or_fail()
            _, _, seen_width, seen_height = game.geometry(window)
            seen_caption = game.caption(window)
            if (seen_width, seen_height, seen_caption) == (width, height, caption):
                return None
            return f"a {seen_width}x{seen_height} window titled {seen_caption!r}"
        seen = game.wait_until("waiting for the window", look, WINDOW_TIMEOUT)
        if seen is not None:
            raise Failure(f"after {WINDOW_TIMEOUT:.0f} s the game shows {seen}")
    return run


def expect_title(seconds):
    """The title picture stays on screen, and the game keeps running, for `seconds`."""
    @step(f"title picture stays for {seconds} s")
    def run(game):
        def check():
            shot = game.screenshot()
            if game.shows_title(shot):
                return None
            return f"the title picture went away: {game.describe_title_mismatch(shot)}"
        game.hold("the title screen should stay", check, seconds)
    return run


def expect_play():
    """The title picture gives way to the black play field."""
    @step("play starts")
    def run(game):
        deadline = time.monotonic() + PLAY_TIMEOUT
        while time.monotonic() < deadline:
            game.ensure_running("play should start")
            try:
                if game.shows_play(game.screenshot()):
                    game.play_shown = time.monotonic()
                    return
            except WindowVanished:
                pass  # the title's window, on its way out
            time.sleep(POLL_INTERVAL)
        shot = game.last_shot
        seen = "no screenshot" if shot is None else (
            f"{game.describe_title_mismatch(shot)}, {black_fraction(shot):.0%} black")
        raise Failure(f"play did not start within {PLAY_TIMEOUT:.0f} s: {seen}")
    return run


def expect_running(seconds):
    @step(f"game keeps running for {seconds} s")
    def run(game):
        try:
            game.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            return
        game.ensure_running(f"it should have run {seconds} s")
    return run


def expect_exit(status, within=EXIT_TIMEOUT):
    """The game ends by itself with `status` within `within` seconds of the step's start.
    A negative status from Python is a signal, which is never the status asked for."""
    @step(f"game exits with status {status} within {within:g} s")
    def run(game):
        began = time.monotonic()
        try:
            seen = game.process.wait(timeout=within)
        except subprocess.TimeoutExpired as error:
            # Late, or not at all: worth telling apart when it fails.
            try:
                game.process.wait(timeout=EXIT_TIMEOUT)
                late = f"; it ended {time.monotonic() - began:.1f} s after the step began"
            except subprocess.TimeoutExpired:
                late = f"; it still ran {EXIT_TIMEOUT + within:g} s later"
            raise Failure(f"the game still runs {within:g} s later{late}") from error
        if game.play_shown is not None:
            game.notes.append(f"the game ended {time.monotonic() - game.play_shown:.1f} s after "
                              f"play showed")
        if seen != status:
            how = f"was killed by signal {-seen}" if seen < 0 else f"exited with status {seen}"
            raise Failure(f"the game {how}; stdout: {game.stdout().strip()!r}; "
                          f"stderr: {game.stderr().strip()!r}")
    return run


def expect_output_line(stream, prefix):
    """Some line of the game's `stream` ("stdout" or "stderr") starts with `prefix` and says
    more after it."""
    @step(f"{stream} says {prefix!r}...")
    def run(game):
        text = getattr(game, stream)()
        if not any(line.startswith(prefix) and line[len(prefix):].strip()
                   for line in text.splitlines()):
            raise Failure(f"{stream} is {text!r}")
    return run


def expect_stderr_line(prefix):
    return expect_output_line("stderr", prefix)


def expect_no_files_written():
    """The working directory holds only what the game was given: no core dump, no other file."""
    @step("no file written in the working directory")
    def run(game):
        written = sorted(set(os.listdir(game.workdir)) - set(game.files_given))
        if written:
            raise Failure(f"the game left {', '.join(written)} in its working directory")
    return run


def expect_quiet():
    @step("nothing printed")
    def run(game):
        printed = game.stdout() + game.stderr()
        if printed:
            raise Failure(f"the game printed {printed!r}")
    return run


# --- The end of play: the score line -----------------------------------------------------------

# When play ends the game tells the player the score, the bricks left and the time played. The
# bricks left go below 0 when several balls count one brick in the same pass.
# A game from the title screen adds its place among the ten best ("1st of your 3 best"), unless
# it runs with --no-scores; a game without a point enters no empty table ("not kept, ...").
SCORE_LINE = re.compile(r"Score (\d+), (-?\d+) bricks? left, (?:(\d+) min )?(\d+) s"
                        r"(?:: (?:(?:\d+(?:st|nd|rd|th) of|not among) your \d+ best"
                        r"|not kept, as it scored nothing))?")


def expect_score_line():
    """Standard output is that one line and nothing else, and nothing went to standard error.
    Keeps the seconds played in `game.seconds_played` for a later step."""
    @step("the game printed its score line alone")
    def run(game):
        out, err = game.stdout(), game.stderr()
        found = SCORE_LINE.fullmatch(out[:-1]) if out.endswith("\n") else None
        if found is None or err:
            raise Failure(f"stdout {out!r} is not one score line, or stderr {err!r} is not empty")
        _, left, minutes, seconds = found.groups()
        if int(seconds) >= 60 or minutes == "0" or (left == "1") != (" brick left" in out):
            raise Failure(f"{out.strip()!r} counts minutes or bricks wrong")
        game.seconds_played = int(minutes or 0) * 60 + int(seconds)
    return run

# --- end of the score line -------------------------------------------------------------------


# ---- The game over: a lost game stays on screen with its score until the player goes on ----

# GAME OVER stands in white capitals across the middle of the dimmed last frame, its capitals
# between these rows of the 640x480 picture; play itself has no white there, and nothing moves.
GAME_OVER_ROWS = range(136, 184)
GAME_OVER_COLUMNS = range(170, 470)
GAME_OVER_MIN_WHITE = 300  # pixels of pure white in that band: the strokes of nine capitals
GAME_OVER_STILL = 0.5  # s between two screenshots that must be the same
SPACE_ON_GAME_OVER_DELAY = 1.0  # s: the game over takes no key for its first 0.7 s


def white_in_game_over_band(shot, width):
    count = 0
    for y in GAME_OVER_ROWS:
        row = shot[y * width * 3:(y + 1) * width * 3]
        for x in GAME_OVER_COLUMNS:
            if row[x * 3] >= 250 and row[x * 3 + 1] >= 250 and row[x * 3 + 2] >= 250:
                count += 1
    return count


def expect_game_over(within=EXIT_TIMEOUT):
    """The last ball is lost within `within` s: the score line is printed, and the game stays
    open, its last frame standing still under GAME OVER."""
    @step(f"the game is over within {within:g} s: score line printed, GAME OVER on screen")
    def run(game):
        def look():
            out = game.stdout()
            if not out.endswith("\n") or SCORE_LINE.fullmatch(out.splitlines()[-1]) is None:
                return f"stdout {out!r}"
            first = game.screenshot()
            time.sleep(GAME_OVER_STILL)
            if game.screenshot() != first:
                return "the picture still moves"
            white = white_in_game_over_band(first, game.picture[0])
            if white < GAME_OVER_MIN_WHITE:
                return f"{white} white pixels where GAME OVER stands"
            return None
        seen = game.wait_until("the game should be over and stay open", look, within)
        if seen is not None:
            raise Failure(f"no game over within {within:g} s: {seen}")
        game.over_at = time.monotonic()
    return run


def leave_game_over():
    """Escape on the game over ends the program, with status 0."""
    return [key_down("Escape"), expect_exit(0, within=QUIT_TIMEOUT)]


def lose_and_leave(within=EXIT_TIMEOUT):
    """The last ball is lost within `within` s, and the player leaves from the game over."""
    return [expect_game_over(within), *leave_game_over()]


def go_on_from_game_over():
    """SPACE on the game over, once it takes keys: GAME OVER goes, for the title (which the
    scenario then checks as it needs: it shows the best scores)."""
    @step("tap SPACE on the game over to go back to the title")
    def run(game):
        time.sleep(max(0.0, SPACE_ON_GAME_OVER_DELAY - (time.monotonic() - game.over_at)))
        game.at_neutral_spot("key", "space")

        def look():
            white = white_in_game_over_band(game.screenshot(), game.picture[0])
            return None if white < GAME_OVER_MIN_WHITE else "GAME OVER still stands"
        seen = game.wait_until("the title should come back", look, WINDOW_TIMEOUT)
        if seen is not None:
            raise Failure(f"after SPACE on the game over: {seen}")
    return run

# ---- end of the block on the game over ----


# A screen that stands still (the title, a pause, the game over) waits for the player: a laptop
# fan must not notice it. The game's own time on the processor, all its threads, is read from
# /proc over a span of the wall clock.
IDLE_SPAN = 4.0  # s
IDLE_MOST = 0.05  # of one core


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime, the 14th and 15th fields, counted after the command's closing bracket.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def expect_idle(what, span=IDLE_SPAN, most=IDLE_MOST):
    """Over `span` s the game uses at most `most` of a core: it waits instead of spinning."""
    @step(f"{what} uses at most {most:.0%} of a core over {span:g} s")
    def run(game):
        game.ensure_running(f"{what} should wait")
        before, began = cpu_seconds(game.process.pid), time.monotonic()
        time.sleep(span)
        game.ensure_running(f"{what} should wait")
        used = (cpu_seconds(game.process.pid) - before) / (time.monotonic() - began)
        game.notes.append(f"{what}: {used:.1%} of a core over {span:g} s")
        if used > most:
            raise Failure(f"{what} used {used:.1%} of a core over {span:g} s")
    return run


# ---- Several runs of the game in one scenario, signals, and the tools and files they use ----

def relaunch(*args):
    """Starts the game again with `args`, in the same working directory, once the run before
    has ended; that run's arguments, status and output stay in `game.runs`."""
    @step(f"run the game again: cirkulon {' '.join(args)}")
    def run(game):
        if not game.ended():
            raise Failure(f"the run with {' '.join(game.args)!r} still goes on")
        game.runs.append((game.args, game.process.returncode, game.stdout(), game.stderr()))
        game.release_held()
        game.last_shot = None
        game.play_shown = None
        game.launch(args)
    return run


def wait_for_title():
    @step("the title screen shows")
    def run(game):
        game.wait_for_title()
    return run


def expect_window_shown():
    """A window shows; `game.window_shown` keeps when it was first seen."""
    @step("a window shows")
    def run(game):
        def look():
            return None if game.window() is not None else "no window"
        if game.wait_until("its window should show", look, WINDOW_TIMEOUT) is not None:
            raise Failure(f"no window showed within {WINDOW_TIMEOUT:.0f} s")
        game.window_shown = time.monotonic()
    return run


def expect_exit_without_window(status, within=EXIT_TIMEOUT):
    """The game ends with `status` within `within` seconds, and no window shows meanwhile."""
    @step(f"game exits with status {status} within {within:g} s, showing no window")
    def run(game):
        deadline = time.monotonic() + within
        while not game.ended():
            if game.window() is not None:
                raise Failure("a window showed")
            if time.monotonic() >= deadline:
                raise Failure(f"the game still runs {within:g} s later")
            time.sleep(POLL_INTERVAL)
        if game.process.returncode != status:
            raise Failure(f"the game exited with status {game.process.returncode}; "
                          f"stderr: {game.stderr().strip()!r}")
    return run


def send_signal(signum):
    """Sends the game a signal; `game.signalled` keeps when."""
    @step(f"send {signal.Signals(signum).name} to the game")
    def run(game):
        game.ensure_running(f"{signal.Signals(signum).name} should reach it")
        game.process.send_signal(signum)
        game.signalled = time.monotonic()
    return run


def expect_output_pattern(stream, pattern):
    """The game's `stream` ("stdout" or "stderr") is, in full, what the regular expression
    `pattern` matches."""
    @step(f"{stream} is {pattern!r}")
    def run(game):
        text = getattr(game, stream)()
        if re.fullmatch(pattern, text) is None:
            raise Failure(f"{stream} is {text!r}")
    return run


def game_file(game, name):
    """The bytes of a file in the game's working directory, or None when there is none."""
    try:
        with open(os.path.join(game.workdir, name), "rb") as written:
            return written.read()
    except FileNotFoundError:
        return None


def run_replay(game, name, *options):
    """Runs the replay tool on a file of the game's working directory."""
    if not game.replay_tool:
        raise Failure("no replay tool: give --replay")
    try:
        return subprocess.run([game.replay_tool, *options, name], cwd=game.workdir,
                              stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=REPLAY_TIMEOUT, check=False)
    except subprocess.TimeoutExpired as error:
        raise Failure(f"the replay of {name} took over {REPLAY_TIMEOUT:g} s") from error

# ---- end of the block on several runs, signals, tools and files ----


class Scenario:
    """Steps run in order on one run of the game. `picture` says where the title picture is
    (PICTURE_IN_WORKDIR, PICTURE_BESIDE_GAME or PICTURE_NOWHERE). With a picture, the game is
    first given time to show it, unless `wait_for_title` is false. With `display`
    false the game runs without DISPLAY and SDL_VIDEODRIVER, and so does the scenario. `env`
    sets further variables for the game alone (None unsets one). `args` are the game's command
    line; `files` maps names to the bytes of files put in its working directory before it
    starts, `data_files` those put in its high scores' directory (every game has one of its
    own, in XDG_DATA_HOME); instead of bytes, a function makes what the path is to be. With `larger_pictures`, the picture drawn at 2x and 3x lies beside
    menu.bmp, as the game ships them; without, menu.bmp is alone, as a player's own would be.
    With `window_manager` true the scenario needs a window manager on the display, and fails
    before the game starts when there is none."""

    def __init__(self, name, steps, picture=PICTURE_IN_WORKDIR, wait_for_title=True,
                 display=True, env=None, args=(), files=None, data_files=None,
                 larger_pictures=False, window_manager=False):
        self.name = name
        self.larger_pictures = larger_pictures
        self.window_manager = window_manager
        self.data_files = data_files
        self.args = args
        self.files = files
        self.steps = steps
        self.picture = picture
        self.display = display
        self.env = env or {}
        self.wait_for_title = picture != PICTURE_NOWHERE and wait_for_title and display


def run_scenario(scenario, args):
    """One run of a scenario: True when it passed, False when it failed."""
    started = time.monotonic()
    workdir = tempfile.mkdtemp(prefix=f"cirkulon-e2e-{scenario.name}-")
    game = None
    current = "start the game"
    try:
        if scenario.window_manager and not window_manager_runs():
            raise Failure("no window manager manages the display: run with-xvfb with "
                          "CIRKULON_E2E_WM=openbox")
        game = Game(args.game, args.picture, args.wm_close, workdir, scenario.picture,
                    scenario.display, scenario.env, scenario.args, scenario.files, args.replay,
                    scenario.data_files, scenario.larger_pictures)
        if scenario.wait_for_title:
            current = "wait for the title screen"
            game.wait_for_title()
        for action in scenario.steps:
            current = action.description
            action(game)
        print(f"PASS {scenario.name} ({time.monotonic() - started:.1f} s)", flush=True)
        for note in game.notes:
            print(f"     {note}", flush=True)
        return True
    except Failure as failure:
        print(f"FAIL {scenario.name} at step '{current}': {failure}", flush=True)
        for note in game.notes if game is not None else []:
            print(f"     {note}", flush=True)
        if game is not None and args.artifacts:
            os.makedirs(args.artifacts, exist_ok=True)
            shot_path = os.path.join(args.artifacts, f"{scenario.name}.png")
            if game.save_last_shot(shot_path):
                print(f"     last screenshot: {shot_path}", flush=True)
            for name, shot in game.shots.items():
                shot_path = os.path.join(args.artifacts, f"{scenario.name}-{name}.png")
                game.save_shot(shot, shot_path)
                print(f"     screenshot {name!r}: {shot_path}", flush=True)
        return False
    finally:
        if game is not None:
            game.stop()
            for name, text in (("stdout", game.stdout()), ("stderr", game.stderr())):
                if text.strip():
                    print(f"     game {name}: {text.strip()!r}", flush=True)
        shutil.rmtree(workdir, ignore_errors=True)


def stop_on_terminate(signum, _frame):
    """Turns a terminate request into an exception, so that the game is still killed and its
    working directory removed on the way out."""
    raise SystemExit(128 + signum)


def main(scenarios):
    signal.signal(signal.SIGTERM, stop_on_terminate)
    # with-xvfb runs the scenarios in the background, where the shell sets SIGINT to be
    # ignored, and the game would inherit that: catching it here gives the game the default,
    # as a game started from a terminal has.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    parser = argparse.ArgumentParser(description="Runs scenarios of the real game.")
    parser.add_argument("--list", action="store_true", help="print the scenario names")
    parser.add_argument("--list-without-display", action="store_true",
                        help="print the names of the scenarios that run with no display")
    parser.add_argument("--game", help="the game binary")
    parser.add_argument("--picture", help="the title picture to put in the working directory")
    parser.add_argument("--wm-close", help="the wm_close tool")
    parser.add_argument("--artifacts", help="where to keep the screenshots of failures")
    parser.add_argument("--replay", help="the replay tool, cirkulon-replay")
    parser.add_argument("names", nargs="*", help="scenarios to run (default: all)")
    args = parser.parse_args()

    by_name = {scenario.name: scenario for scenario in scenarios}
    if len(by_name) != len(scenarios):
        parser.error("two scenarios share a name")
    if args.list or args.list_without_display:
        print(";".join(scenario.name for scenario in scenarios
                       if args.list or not scenario.display))
        return 0
    if not (args.game and args.picture and args.wm_close):
        parser.error("--game, --picture and --wm-close are needed to run scenarios")
    # Each game runs in a working directory of its own: paths given from here must still lead.
    for name in ("game", "picture", "wm_close", "replay", "artifacts"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))
    unknown = [name for name in args.names if name not in by_name]
    if unknown:
        parser.error(f"no scenario named {', '.join(unknown)}")
    chosen = [by_name[name] for name in args.names] if args.names else scenarios
    if "DISPLAY" not in os.environ and any(scenario.display for scenario in chosen):
        parser.error("no DISPLAY: run under tests/e2e/with-xvfb")
    passed = sum(run_scenario(scenario, args) for scenario in chosen)
    failed = len(chosen) - passed
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1
