#!/usr/bin/python3
# title_screen.py: the title screen and the start of play, as a player drives the real game.
"""Each scenario starts the game in a fresh working directory and, unless it runs without
the picture, waits for the title picture before its first step.

A "does not start" or "does not quit" case ends on an input that tells the two screens
apart, so a start or an exit that the screenshots missed still fails: a press on QUIT ends
the program only on the title screen (play ignores the mouse, which a scenario checks), and
a press on START brings the field up only from it.

Run: with-xvfb title_screen.py --game build/cirkulon --picture data/menu.bmp
     --wm-close build/tests/e2e/wm_close [SCENARIO...]
"""

import sys

from harness import (CAPTION, PICTURE_BESIDE_GAME, PICTURE_NOWHERE, QUIT_TIMEOUT, Scenario,
                     click, expect_exit, expect_play, expect_quiet, expect_running,
                     expect_stderr_line, expect_title, expect_window, key_down, key_up, main,
                     press, tap_keys, wm_close)

# Window pixels, both bounds included: START takes the left button only, QUIT any button.
START_INSIDE = [(220, 390), (420, 420), (320, 405)]
START_JUST_OUTSIDE = [(219, 400), (421, 400), (300, 389), (300, 421)]
QUIT_INSIDE = [(250, 440), (380, 465), (300, 450)]
QUIT_JUST_OUTSIDE = [(249, 450), (381, 450), (300, 439), (300, 466)]
START = (320, 405)
QUIT = (300, 450)
BUTTONS = (1, 2, 3)  # left, middle, right

SCENARIOS = [
    Scenario("window", [expect_window(640, 480, CAPTION)], wait_for_title=False),
    Scenario("picture", [expect_title(2.0), key_down("Escape"), expect_exit(0), expect_quiet()]),
    *(Scenario(f"start-left-press-{x}-{y}",
               [press(1, x, y), expect_play(), expect_window(640, 480, CAPTION)])
      for x, y in START_INSIDE),
    *(Scenario(f"no-start-left-click-{x}-{y}",
               [click(1, x, y), expect_title(1.0), press(1, *QUIT), expect_exit(0)])
      for x, y in START_JUST_OUTSIDE),
    *(Scenario(f"no-start-button-{button}-inside",
               [*(click(button, x, y) for x, y in START_INSIDE), expect_title(1.0),
                press(1, *QUIT), expect_exit(0)])
      for button in (2, 3)),
    Scenario("space-held-does-not-start",
             [key_down("space"), expect_title(1.5), press(1, *QUIT), expect_exit(0)]),
    Scenario("space-release-starts",
             [key_down("space"), expect_title(0.5), key_up("space"), expect_play()]),
    Scenario("other-keys-do-nothing",
             [tap_keys("Return", "a", "d", "Up", "Right", "KP_Enter"), expect_title(1.0),
              press(1, *QUIT), expect_exit(0)]),
    *(Scenario(f"quit-button-{button}-press-{x}-{y}", [press(button, x, y), expect_exit(0)])
      for button in BUTTONS for x, y in QUIT_INSIDE),
    *(Scenario(f"no-quit-click-{x}-{y}",
               [*(click(button, x, y) for button in BUTTONS), expect_title(1.0),
                press(1, *START), expect_play()])
      for x, y in QUIT_JUST_OUTSIDE),
    Scenario("escape-on-title", [key_down("Escape"), expect_exit(0)]),
    Scenario("close-on-title", [wm_close(), expect_exit(0)]),
    Scenario("escape-in-play", [press(1, *START), expect_play(), key_down("Escape"),
                                expect_exit(0, within=QUIT_TIMEOUT)]),
    Scenario("close-in-play", [press(1, *START), expect_play(), wm_close(),
                               expect_exit(0, within=QUIT_TIMEOUT)]),
    Scenario("quit-area-ignored-in-play",
             [press(1, *START), expect_play(), *(click(button, *QUIT) for button in BUTTONS),
              expect_running(1.0), key_down("Escape"), expect_exit(0)]),
    # The picture is taken from the working directory first, then from beside the game.
    Scenario("missing-picture",
             [expect_exit(1), expect_stderr_line("Impossible de charger menu.bmp: Couldn't open")],
             picture=PICTURE_NOWHERE),
    Scenario("picture-beside-the-game",
             [expect_title(1.0), key_down("Escape"), expect_exit(0), expect_quiet()],
             picture=PICTURE_BESIDE_GAME),
    Scenario("damaged-picture-here-not-passed-over",
             [expect_exit(1), expect_stderr_line("Impossible de charger menu.bmp: ")],
             picture=PICTURE_BESIDE_GAME, wait_for_title=False,
             files={"menu.bmp": b"not a picture\n"}),
]

if __name__ == "__main__":
    sys.exit(main(SCENARIOS))
