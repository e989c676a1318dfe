#!/usr/bin/python3
# window_manager.py: the real game on a desktop, whose window manager moves focus and windows.
"""Each scenario runs the game under a window manager (with-xvfb with CIRKULON_E2E_WM=openbox),
which frames the game's window, places it in the middle of the screen, gives the focus to every
new window and to the window clicked, and minimises and restores windows: what a bare X server
never does. A scenario fails at once on a display that no window manager manages.

- Play moves a second after START, by SPACE and by a click, in a window and in full screen:
  two screenshots differ, and no pass of the recording pauses (the game replaces its title
  window with play's, and the focus the window manager moves meanwhile is no player leaving).
- Another program's window that opens and takes the focus, clicked as a player does, pauses
  play; a click back on the game's window leaves it paused, P goes on, and the recording, which
  holds the focus's loss, replays to the recorded state.
- Minimised, the game pauses; restored, it stays paused, P goes on, and the recording, which
  holds the minimising, replays to the recorded state with status 0.

Run: CIRKULON_E2E_WM=openbox with-xvfb window_manager.py --game build/cirkulon
     --picture data/menu.bmp --wm-close build/tests/e2e/wm_close
     --replay build/tools/replay/cirkulon-replay [SCENARIO...]
"""

import subprocess
import sys
import time

from harness import (PLAY_MIN_BLACK, PLAY_TIMEOUT, QUIT_TIMEOUT, START_POINT, WINDOW_TIMEOUT,
                     Failure, Scenario, black_fraction, expect_exit, expect_play, expect_running,
                     expect_score_line, game_file, key_down, main, press, run_replay, run_tool,
                     step, tap_keys)
from recording import (FROZEN_TIMEOUT, OTHER_PLACE, OTHER_TITLE, PAUSE_TEXT_MIN_WHITE, RECORDING,
                       expect_focus_loss_recorded, expect_moving_from, expect_replay_agrees,
                       expect_standing_still, expect_still_shown, recording_of,
                       white_in_pause_text)

SDL_APPACTIVE = 4  # in an activation's state: the window shown, not minimised
PLAY_SETTLES = 1.0  # s from the first screenshot of play to the one that must move on
MINIMISED_TIME = 1.0  # s the game stays minimised
# A point of the game's window to click on in play, which ignores the mouse: the top-left
# corner of the field, away from the middle where the pause's words show.
GAME_CLICK_POINT = (10, 10)
OTHER_CLICK_POINT = (5, 5)  # in the other client's window: its text, not its button


def activations(game):
    """The activation lines of the recording so far, for a failure's message."""
    data = game_file(game, RECORDING) or b""
    lines = [line.decode() for line in data.split(b"\n") if line.startswith(b"active ")]
    return ", ".join(lines) if lines else "none"


def expect_moving_after_start():
    """A second after play first showed, the picture moves on: the bricks sink, the ball rolls.
    A paused game draws one frame again and again."""
    @step(f"play moves on {PLAY_SETTLES:g} s after START, not paused")
    def run(game):
        expect_running(max(PLAY_SETTLES - (time.monotonic() - game.play_shown), 0))(game)
        first = game.screenshot()
        deadline = time.monotonic() + FROZEN_TIMEOUT
        while time.monotonic() < deadline:
            game.ensure_running("play should move on")
            if game.screenshot() != first:
                return
        game.shots["standing"] = first
        words = white_in_pause_text(first) >= PAUSE_TEXT_MIN_WHITE
        raise Failure(f"the picture stood still for {FROZEN_TIMEOUT:g} s"
                      f"{', showing the pause' if words else ''}; the recording's activations "
                      f"so far: {activations(game)}")
    return run


def expect_full_screen_title():
    """A window of the screen's size shows the title, scaled up: hardly any black."""
    @step("a window covers the screen, showing the title")
    def run(game):
        size = tuple(int(n) for n in run_tool(["xdotool", "getdisplaygeometry"]).split())

        def look():
            window = game.window_or_fail()
            _, _, width, height = game.geometry(window)
            if (width, height) != size:
                return f"a {width}x{height} window"
            black = black_fraction(game.screenshot())
            return None if black < PLAY_MIN_BLACK else f"a screen {black:.0%} black"
        seen = game.wait_until("the title should fill the screen", look, WINDOW_TIMEOUT)
        if seen is not None:
            raise Failure(f"after {WINDOW_TIMEOUT:g} s the game shows {seen}")
    return run


def expect_full_screen_play():
    """Play's black field takes the screen over from the title."""
    @step("play shows in full screen")
    def run(game):
        def look():
            black = black_fraction(game.screenshot())
            return None if black >= PLAY_MIN_BLACK else f"a screen {black:.0%} black"
        seen = game.wait_until("play should start", look, PLAY_TIMEOUT)
        if seen is not None:
            raise Failure(f"play did not show within {PLAY_TIMEOUT:g} s: {seen}")
        game.play_shown = time.monotonic()
    return run


def happenings(game):
    """cirkulon-replay's happenings of the recording, one list of words a pass."""
    done = run_replay(game, RECORDING, "--happenings")
    if done.returncode != 0 or done.stderr:
        raise Failure(f"cirkulon-replay --happenings exited with status {done.returncode}: "
                      f"{done.stderr.decode(errors='replace').strip()!r}")
    return [line.split() for line in done.stdout.decode().splitlines()]


def counted(passes, word):
    """How many times a word happens, a run of equal words written `word*COUNT` counted whole."""
    total = 0
    for words in passes:
        for said in words:
            name, _, count = said.partition("*")
            if name == word:
                total += int(count or 1)
    return total


def expect_no_pause_recorded():
    @step("no pass of the recording pauses")
    def run(game):
        passes = happenings(game)
        paused = [number for number, words in enumerate(passes, 1)
                  if counted([words], "pause")]
        if paused:
            raise Failure(f"pass {paused[0]} of {len(passes)} pauses; the recording's "
                          f"activations: {activations(game)}")
    return run


def expect_paused_once():
    """Play paused once and went on once: what went on was P, not the window coming back."""
    @step("the recording pauses once and goes on once")
    def run(game):
        passes = happenings(game)
        pauses, resumes = counted(passes, "pause"), counted(passes, "resume")
        if (pauses, resumes) != (1, 1):
            raise Failure(f"the recording pauses {pauses} and goes on {resumes} times; its "
                          f"activations: {activations(game)}")
    return run


def expect_minimising_recorded():
    @step("the recording holds the minimising as active 0 STATE, with the window shown")
    def run(game):
        losses = [line for line in recording_of(game).lines if line.startswith(b"active 0 ")
                  and int(line.split()[2]) & SDL_APPACTIVE]
        if not losses:
            raise Failure(f"no line active 0 STATE with SDL_APPACTIVE; the recording's "
                          f"activations: {activations(game)}")
    return run


def open_other_window():
    """Another program opens a small window away from the game's; the window manager gives it
    the focus, and the player clicks on it as well."""
    @step("another client's window opens, and the player clicks on it")
    def run(game):
        game.ensure_running("another window should take the focus")
        client = subprocess.Popen(["xmessage", "-title", OTHER_TITLE, "-geometry", OTHER_PLACE,
                                   "elsewhere"], env=game.env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        game.other_clients.append(client)
        found = run_tool(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                          f"^{OTHER_TITLE}$"])
        window = int(found.split()[0])
        game.other_windows.add(window)
        run_tool(["xdotool", "mousemove", "--window", str(window), *map(str, OTHER_CLICK_POINT),
                  "click", "1"])
    return run


def click_back():
    @step("click on the game's window to give it the focus back")
    def run(game):
        game.at(*GAME_CLICK_POINT, "click", "1")
    return run


def minimise():
    """Minimises the game's window as its title bar's button does, and waits until it is gone
    from the screen; the window is kept for its restoring."""
    @step("minimise the game's window")
    def run(game):
        game.minimised = game.window_or_fail()
        run_tool(["xdotool", "windowminimize", "--sync", str(game.minimised)])
    return run


def expect_minimised(seconds):
    @step(f"the game stays minimised, showing no window, for {seconds:g} s")
    def run(game):
        def check():
            return None if game.window() is None else "a window of the game shows"
        game.hold("the game should stay minimised", check, seconds)
    return run


def restore():
    """Restores the minimised window as a task bar does: asks the window manager to activate
    it."""
    @step("restore the game's window")
    def run(game):
        run_tool(["xdotool", "windowactivate", "--sync", str(game.minimised)])
    return run


def start_by_space():
    return [tap_keys("space"), expect_play(), expect_moving_after_start()]


def start_by_click():
    return [press(1, *START_POINT), expect_play(), expect_moving_after_start()]


def escape_and_exit():
    return [key_down("Escape"), expect_exit(0, within=QUIT_TIMEOUT), expect_score_line()]


RECORDED = {"args": ("--record", RECORDING), "window_manager": True}

SCENARIOS = [
    Scenario("start-by-space-moves",
             [*start_by_space(), *escape_and_exit(), expect_no_pause_recorded(),
              expect_replay_agrees()], **RECORDED),
    Scenario("start-by-click-moves",
             [*start_by_click(), *escape_and_exit(), expect_no_pause_recorded(),
              expect_replay_agrees()], **RECORDED),
    Scenario("full-screen-start-moves",
             [expect_full_screen_title(), tap_keys("space"), expect_full_screen_play(),
              expect_moving_after_start(), *escape_and_exit(), expect_no_pause_recorded(),
              expect_replay_agrees()],
             wait_for_title=False, args=("--fullscreen", "--record", RECORDING),
             window_manager=True),
    Scenario("focus-taken-by-another-window",
             [*start_by_click(), open_other_window(), expect_standing_still("paused"),
              click_back(), expect_still_shown("paused", 1.0), tap_keys("p"),
              expect_moving_from("paused"), *escape_and_exit(), expect_replay_agrees(),
              expect_focus_loss_recorded(), expect_paused_once()], **RECORDED),
    Scenario("minimise-and-restore",
             [*start_by_click(), minimise(), expect_minimised(MINIMISED_TIME), restore(),
              expect_standing_still("paused"), expect_still_shown("paused", 1.0),
              tap_keys("p"), expect_moving_from("paused"), *escape_and_exit(),
              expect_replay_agrees(), expect_minimising_recorded(), expect_paused_once()],
             **RECORDED),
]

if __name__ == "__main__":
    sys.exit(main(SCENARIOS))
