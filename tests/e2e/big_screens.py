#!/usr/bin/python3
# big_screens.py: the game in larger windows and in full screen, on a 1920x1080 screen.
"""Each scenario runs the real game on a private 1920x1080 Xvfb screen (CMake sets
CIRKULON_XVFB_SCREEN) and reads the whole screen back.

- `--scale 2` opens a 1280x960 window showing the title picture drawn at 2x, as it is (up to
  the 16-bit mode's rounding); a click at START's 1x place does nothing, clicks just outside
  START and QUIT at 2x do nothing, START and QUIT answer on the first and last pixels of
  their 2x areas; play's lit pixels spread over the whole window, not over a 640x480 corner.
  The same with the pictures beside the game instead of in the working directory.
- With only a menu.bmp of its own in the working directory, as a player may have, `--scale 2`
  shows that picture scaled smoothly (it looks like the picture once shrunk back, and its
  top-left 640x480 is not the picture at its own size), never the 2x picture beside the game.
- `--window 1600x600` fits an 800x600 picture between black bars: the 2x picture shrunk
  smoothly; a click in the bar does nothing, START answers at its place in the fitted picture.
- `--fullscreen` covers the screen at its own resolution: the picture fills its height, 4:3,
  centred, with black bars left and right: the 3x picture shrunk smoothly to 1440x1080. The
  screen's size is the same before, during and after the game.
- A game recorded at `--scale 2`, and one at `--scale 3` (a window taller than the screen,
  started with SPACE), replay to their recorded end with status 0.
- The window's class is the desktop entry's StartupWMClass, and the window carries an icon
  (an icon pixmap in its WM hints on the classic SDL 1.2, _NET_WM_ICON on sdl12-compat).

Run: CIRKULON_XVFB_SCREEN=1920x1080x24 with-xvfb big_screens.py --game build/cirkulon
     --picture data/menu.bmp --wm-close build/tests/e2e/wm_close --replay ... [SCENARIO...]
"""

import os
import subprocess
import sys
import time

from harness import (CHANNEL_TOLERANCE, CONVERT, IMPORT, LARGER_PICTURES, PICTURE_BESIDE_GAME,
                     PLAY_TIMEOUT, POLL_INTERVAL, QUIT_TIMEOUT, START_POINT, WINDOW_TIMEOUT,
                     Failure, Scenario, WindowVanished, black_fraction, click, expect_exit,
                     expect_running, expect_score_line, hold_key, key_down, load_picture, main,
                     press, run_replay, run_tool, step, tap_keys, title_mismatches)

SCREEN = (1920, 1080)
PICTURE = (640, 480)
RECORDING = "game.rec"
DESKTOP_ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data",
                             "cirkulon.desktop")

# The title picture scaled smoothly and shrunk back differs from the picture only where it
# has sharp edges: the mean difference of a channel stays small. On the 16-bit screen the 1x
# picture grown to 1280x960 and shrunk back differs by 4.1; the crisper 2x and 3x pictures, at
# 1280x960, 800x600 or 1440x1080, by 5.1 to 5.6 (2.8 to 3.4 of it their own finer detail,
# without the 16-bit rounding). Play, the other thing the window may show, differs by over 20.
TITLE_MAX_MEAN_DIFFERENCE = 7.5
# START and QUIT at 1x, both bounds included: (left, top, right, bottom).
START_AREA = (220, 390, 420, 420)
QUIT_AREA = (250, 440, 380, 465)
# Play at the start: the field, the paddle and the counters reach across most of the picture.
PLAY_MIN_SPREAD = 0.55  # of the picture's width and of its height, between the outer lit pixels
TITLE_STAYS = 1.0  # s a click that must do nothing is watched for


def screen_size():
    size = run_tool(["xdotool", "getdisplaygeometry"]).split()
    return int(size[0]), int(size[1])


def grab(x, y, width, height):
    """An area of the screen as packed 8-bit RGB."""
    shot = run_tool([IMPORT, "-silent", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                     "+repage", "-depth", "8", "rgb:-"])
    if len(shot) != width * height * 3:
        raise Failure(f"screenshot of {len(shot)} bytes, not {width}x{height} pixels")
    return shot


def shrunk(shot, width, height):
    """A screenshot scaled to 640x480 by averaging, as packed 8-bit RGB."""
    done = subprocess.run([CONVERT, "-size", f"{width}x{height}", "-depth", "8", "rgb:-",
                           "-filter", "box", "-resize", f"{PICTURE[0]}x{PICTURE[1]}!",
                           "-depth", "8", "rgb:-"], input=shot, capture_output=True,
                          timeout=30, check=True)
    return done.stdout


def mean_difference(a, b):
    return sum(abs(x - y) for x, y in zip(a, b)) / len(a)


def lit_spread(shot, width, height):
    """The share of the width and of the height between the outermost lit pixels."""
    columns, rows = set(), set()
    for y in range(0, height, 2):
        row = shot[y * width * 3:(y + 1) * width * 3]
        for x in range(0, width, 2):
            if row[x * 3] or row[x * 3 + 1] or row[x * 3 + 2]:
                columns.add(x)
                rows.add(y)
    if not columns:
        return 0.0, 0.0
    return ((max(columns) - min(columns)) / width, (max(rows) - min(rows)) / height)


def notes_of(game):
    return game.__dict__.setdefault("big", {})


def expect_picture_window(width, height):
    """A top-level window of that size, at the screen's corner for the full screen."""
    @step(f"the game's window is {width}x{height}")
    def run(game):
        def look():
            window = game.window_or_fail()
            x, y, seen_width, seen_height = game.geometry(window)
            notes_of(game)["window"] = (x, y, seen_width, seen_height)
            if (seen_width, seen_height) == (width, height):
                return None
            return f"a {seen_width}x{seen_height} window at ({x}, {y})"
        seen = game.wait_until("waiting for its window", look, WINDOW_TIMEOUT)
        if seen is not None:
            raise Failure(f"after {WINDOW_TIMEOUT:.0f} s the game shows {seen}")
    return run


def fitted(game):
    """The fitted picture in screen pixels: (x, y, width, height)."""
    x, y, width, height = notes_of(game)["window"]
    scale = min(width / PICTURE[0], height / PICTURE[1])
    fit_width, fit_height = round(PICTURE[0] * scale), round(PICTURE[1] * scale)
    return x + (width - fit_width) // 2, y + (height - fit_height) // 2, fit_width, fit_height


def bars_problem(game):
    """None when everything of the window outside the fitted picture is black."""
    wx, wy, width, height = notes_of(game)["window"]
    x, y, fit_width, fit_height = fitted(game)
    for bar in ((wx, wy, x - wx, height), (x + fit_width, wy, wx + width - x - fit_width, height),
                (wx, wy, width, y - wy), (wx, y + fit_height, width, wy + height - y - fit_height)):
        if bar[2] > 0 and bar[3] > 0 and black_fraction(grab(*bar)) < 1.0:
            return f"the bar {bar} is not all black"
    return None


def expect_scaled_title():
    @step("the title picture fills the fitted picture, scaled")
    def run(game):
        x, y, width, height = fitted(game)
        _, _, picture = game.picture

        def look():
            shot = grab(x, y, width, height)
            difference = mean_difference(shrunk(shot, width, height), picture)
            corner = grab(x, y, *PICTURE)
            as_is = title_mismatches(corner, picture, limit=0)[0] == 0
            if difference <= TITLE_MAX_MEAN_DIFFERENCE and not as_is:
                game.notes.append(f"title at {width}x{height}: shrunk back, it differs from the "
                                  f"picture by {difference:.2f} a channel on average")
                return bars_problem(game)
            return (f"shrunk back, the window differs from the picture by {difference:.1f} a "
                    f"channel{'; the picture shows at its own size' if as_is else ''}")
        seen = game.wait_until("waiting for the scaled title", look, WINDOW_TIMEOUT)
        if seen is not None:
            raise Failure(seen)
    return run


def expect_title_made_at(scale):
    """The fitted picture on screen is the picture drawn at `scale`: as it is when it has the
    fitted size, else scaled as the game scales it, each pixel's centre weighed from the four
    pixels around it in the picture (ImageMagick's bilinear interpolative resize)."""
    @step(f"the title is the picture drawn at {scale}x, fitted")
    def run(game):
        x, y, width, height = fitted(game)
        path = os.path.join(os.path.dirname(game.picture_path), LARGER_PICTURES[scale])
        made_width, made_height, wanted = load_picture(path)
        if (made_width, made_height) != (width, height):
            wanted = subprocess.run(
                [CONVERT, "-size", f"{made_width}x{made_height}", "-depth", "8", "rgb:-",
                 "-interpolate", "bilinear", "-interpolative-resize", f"{width}x{height}!",
                 "-depth", "8", "rgb:-"], input=wanted, capture_output=True, timeout=60,
                check=True).stdout

        def look():
            count, first = title_mismatches(grab(x, y, width, height), wanted)
            if count == 0:
                game.notes.append(f"title at {width}x{height}: the {scale}x picture "
                                  f"({made_width}x{made_height}){'' if made_width == width else ', scaled'}, "
                                  f"pixel for pixel up to the 16-bit rounding")
                return bars_problem(game)
            index, seen, picture = first
            return (f"{count} of {width * height} pixels differ from the {scale}x picture; the "
                    f"first at ({index % width}, {index // width}) is {seen}, not {picture}")
        seen = game.wait_until(f"waiting for the {scale}x title", look, WINDOW_TIMEOUT)
        if seen is not None:
            raise Failure(seen)
    return run


def scaled_area(area, scale):
    """A click area of the 640x480 picture in a window `scale` times larger: each of its pixels
    becomes scale x scale pixels."""
    left, top, right, bottom = area
    return left * scale, top * scale, right * scale + scale - 1, bottom * scale + scale - 1


def just_outside(area):
    """A pixel just outside each side of an area, level with its middle."""
    left, top, right, bottom = area
    middle_x, middle_y = (left + right) // 2, (top + bottom) // 2
    return [(left - 1, middle_y), (right + 1, middle_y), (middle_x, top - 1),
            (middle_x, bottom + 1)]


def picture_point(game, point):
    """A point of the 640x480 picture, in window pixels of the fitted picture."""
    wx, wy, _, _ = notes_of(game)["window"]
    x, y, width, _ = fitted(game)
    scale = width / PICTURE[0]
    return round(x - wx + (point[0] + 0.5) * scale), round(y - wy + (point[1] + 0.5) * scale)


def click_at(describe, where):
    @step(f"click START {describe}")
    def run(game):
        wx, wy, _, _ = notes_of(game)["window"]
        x, y = where(game)
        game.at(x, y, "click", "1")
        notes_of(game)["clicked"] = (x, y)
    return run


def expect_still_title():
    @step(f"the title stays for {TITLE_STAYS:g} s")
    def run(game):
        x, y, width, height = fitted(game)
        before = grab(x, y, width, height)

        def check():
            shot = grab(x, y, width, height)
            if mean_difference(shot[::97], before[::97]) > 1.0:
                return "the title went away"
            return None
        game.hold("the title should stay", check, TITLE_STAYS)
    return run


def expect_play_over_the_picture():
    """Play shows across the whole fitted picture, and the bars stay black."""
    @step("play shows across the whole picture")
    def run(game):
        x, y, width, height = fitted(game)
        _, _, picture = game.picture
        deadline = time.monotonic() + PLAY_TIMEOUT
        seen = "no screenshot"
        while time.monotonic() < deadline:
            game.ensure_running("play should start")
            try:
                shot = grab(x, y, width, height)
            except WindowVanished:
                time.sleep(POLL_INTERVAL)
                continue
            black = black_fraction(shot)
            spread = lit_spread(shot, width, height)
            title_like = mean_difference(shrunk(shot, width, height), picture) < 20
            if black >= 0.5 and not title_like and min(spread) >= PLAY_MIN_SPREAD:
                problem = bars_problem(game)
                if problem is None:
                    game.notes.append(f"play at {width}x{height}: {black:.0%} black, lit pixels "
                                      f"across {spread[0]:.0%} of the width and {spread[1]:.0%} "
                                      f"of the height")
                    return
                seen = problem
            else:
                seen = (f"{black:.0%} black, lit across {spread[0]:.0%} x {spread[1]:.0%}"
                        f"{', still the title' if title_like else ''}")
            time.sleep(POLL_INTERVAL)
        raise Failure(f"play did not show over the picture within {PLAY_TIMEOUT:.0f} s: {seen}")
    return run


def note_screen(name):
    @step(f"note the screen's size {name}")
    def run(game):
        notes_of(game)[name] = screen_size()
    return run


def expect_screen_unchanged(since):
    @step(f"the screen's size is as it was {since}")
    def run(game):
        now = screen_size()
        if now != notes_of(game)[since] or now != SCREEN:
            raise Failure(f"the screen is {now[0]}x{now[1]}, {since} it was "
                          f"{notes_of(game)[since]}")
    return run


def expect_replayed():
    @step(f"cirkulon-replay replays {RECORDING} with status 0")
    def run(game):
        done = run_replay(game, RECORDING, "--json")
        if done.returncode != 0 or done.stderr or not done.stdout.endswith(b'{"exit":0}\n'):
            raise Failure(f"cirkulon-replay exited with status {done.returncode}: "
                          f"{done.stderr.decode(errors='replace').strip()!r}")
    return run


def expect_class_and_icon():
    @step("the window's class is the desktop entry's StartupWMClass, and it has an icon")
    def run(game):
        entry = DESKTOP_ENTRY
        with open(entry, encoding="utf-8") as desktop:
            wanted = [line.split("=", 1)[1].strip() for line in desktop
                      if line.startswith("StartupWMClass=")]
        if len(wanted) != 1:
            raise Failure(f"{entry} has {len(wanted)} StartupWMClass lines")
        props = run_tool(["xprop", "-id", str(game.window_or_fail())]).decode(errors="replace")
        classes = [line for line in props.splitlines() if line.startswith("WM_CLASS")]
        if classes != [f'WM_CLASS(STRING) = "{wanted[0]}", "{wanted[0]}"']:
            raise Failure(f"the window's class is {classes}, the entry wants {wanted[0]!r}")
        icon = ("bitmap id # to use for icon" in props or "_NET_WM_ICON(CARDINAL)" in props)
        if not icon:
            raise Failure("the window has no icon, neither in its WM hints nor _NET_WM_ICON")
        game.notes.append(classes[0])
    return run


def scaled_start(game):
    return picture_point(game, START_POINT)


def start_as_at_1x(game):
    return START_POINT


def start_in_the_left_bar(game):
    wx, _, _, _ = notes_of(game)["window"]
    x, _, _, _ = fitted(game)
    _, y = picture_point(game, START_POINT)
    return (x - wx) // 2, y


def quit_steps():
    return [key_down("Escape"), expect_exit(0, within=QUIT_TIMEOUT), expect_score_line()]


START_2X = scaled_area(START_AREA, 2)
QUIT_2X = scaled_area(QUIT_AREA, 2)

SCENARIOS = [
    Scenario("scale-2",
             [expect_picture_window(1280, 960), expect_title_made_at(2), expect_scaled_title(),
              click_at("at its place at 1x", start_as_at_1x), expect_still_title(),
              click(1, *START_2X[2:]), expect_play_over_the_picture(), *quit_steps()],
             wait_for_title=False, args=["--scale", "2"], larger_pictures=True),
    Scenario("scale-2-areas-edges",
             [expect_picture_window(1280, 960), expect_title_made_at(2),
              *(click(1, x, y) for x, y in just_outside(START_2X) + just_outside(QUIT_2X)),
              expect_still_title(), click(1, *START_2X[:2]), expect_play_over_the_picture(),
              *quit_steps()],
             wait_for_title=False, args=["--scale", "2"], larger_pictures=True),
    *(Scenario(f"scale-2-quit-{x}-{y}",
               [expect_picture_window(1280, 960), expect_title_made_at(2), press(1, x, y),
                expect_exit(0, within=QUIT_TIMEOUT)],
               wait_for_title=False, args=["--scale", "2"], larger_pictures=True)
      for x, y in (QUIT_2X[:2], QUIT_2X[2:])),
    Scenario("scale-2-pictures-beside-the-game",
             [expect_picture_window(1280, 960), expect_title_made_at(2), *quit_steps()[:2]],
             wait_for_title=False, args=["--scale", "2"], picture=PICTURE_BESIDE_GAME,
             larger_pictures=True),
    Scenario("scale-2-own-picture-alone",
             [expect_picture_window(1280, 960), expect_scaled_title(), *quit_steps()[:2]],
             wait_for_title=False, args=["--scale", "2"]),
    Scenario("window-with-bars",
             [expect_picture_window(1600, 600), expect_title_made_at(2), expect_scaled_title(),
              click_at("in the black bar, level with it", start_in_the_left_bar),
              expect_still_title(), click_at("at its place in the fitted picture", scaled_start),
              expect_play_over_the_picture(), *quit_steps()],
             wait_for_title=False, args=["--window", "1600x600"], larger_pictures=True),
    Scenario("fullscreen-desktop",
             [note_screen("before"), expect_picture_window(*SCREEN), expect_title_made_at(3),
              expect_scaled_title(), click_at("at its scaled place", scaled_start),
              expect_play_over_the_picture(), expect_screen_unchanged("before"), *quit_steps(),
              expect_screen_unchanged("before")],
             wait_for_title=False, args=["--fullscreen"], larger_pictures=True),
    Scenario("recorded-at-scale-3",
             [expect_picture_window(1920, 1440), tap_keys("space"), expect_running(2.0),
              hold_key("d", 0.5), *quit_steps(), expect_replayed()],
             wait_for_title=False, args=["--scale", "3", "--record", RECORDING],
             larger_pictures=True),
    Scenario("recorded-at-scale-2",
             [expect_picture_window(1280, 960), expect_scaled_title(),
              click_at("at its scaled place", scaled_start), expect_play_over_the_picture(),
              hold_key("d", 0.5), *quit_steps(), expect_replayed()],
             wait_for_title=False, args=["--scale", "2", "--record", RECORDING]),
]

SCENARIOS.append(Scenario("window-class-and-icon",
                          [expect_picture_window(640, 480), expect_class_and_icon(),
                           *quit_steps()[:2]],
                          wait_for_title=False))

if __name__ == "__main__":
    sys.exit(main(SCENARIOS))
