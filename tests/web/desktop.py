#!/usr/bin/python3
# desktop.py: what the web tests need from the desktop game, made under Xvfb by the e2e harness:
# the shader renderer's frame of a playback, and a game recorded in this run.
"""The web tests compare the page with the desktop game. These scenarios run the real desktop
game, driven by X input as in tests/e2e, and leave what they made in the folder
CIRKULON_WEB_DESKTOP_OUT names:
  first-frame  the game shows FRAME_RECORDING (a file in that folder) with --play and
               --renderer shader; once its picture stands still, it is kept as first-frame.png.
  record-game  a game played to a score and lost, recorded with --record: game.rec, and the
               score line the game printed, score-line.txt.

Run: with-xvfb desktop.py --game build/cirkulon --picture data/menu.bmp
     --wm-close build/tests/e2e/wm_close first-frame|record-game
"""

import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from harness import (START_POINT, Failure, Scenario, expect_play, expect_running,  # noqa: E402
                     expect_score_line, hold_key, lose_and_leave, main, press, step)

FRAME_RECORDING = "first-pass.rec"
STILL_TIMEOUT = 30.0  # s for the playback's window and its first frame, under load
STILL_GAP = 0.5  # s between the two screenshots that must be the same
# The first ball touches its first brick some 2.1 s into play; turned away, the paddle lets it
# go, and the game is over within seconds.
SCORING_TIME = 2.5  # s
TURN_TIME = 0.5  # s
LOSS_TIMEOUT = 15.0  # s


def out_dir():
    folder = os.environ.get("CIRKULON_WEB_DESKTOP_OUT")
    if not folder:
        raise Failure("CIRKULON_WEB_DESKTOP_OUT names no folder")
    return folder


def frame_recording(path):
    shutil.copy(os.path.join(out_dir(), FRAME_RECORDING), path)


def keep_still_frame():
    @step("keep the playback's frame once it stands still")
    def run(game):
        deadline = time.monotonic() + STILL_TIMEOUT
        while time.monotonic() < deadline:
            game.ensure_running("showing the recording")
            try:
                first = game.screenshot()
                time.sleep(STILL_GAP)
                still = game.shows_play(first) and game.screenshot() == first
            except Failure:
                still = False  # no window yet
                time.sleep(STILL_GAP)
            if still:
                game.save_shot(first, os.path.join(out_dir(), "first-frame.png"))
                return
        raise Failure(f"the playback's picture did not stand still within {STILL_TIMEOUT:g} s")
    return run


def stop_game():
    @step("stop the game")
    def run(game):
        game.stop()
    return run


def keep_recording():
    @step("keep the recording and the score line")
    def run(game):
        shutil.copy(os.path.join(game.workdir, "game.rec"), os.path.join(out_dir(), "game.rec"))
        with open(os.path.join(out_dir(), "score-line.txt"), "w", encoding="utf-8") as line:
            line.write(game.stdout())
    return run


SCENARIOS = [
    Scenario("first-frame", [keep_still_frame(), stop_game()], wait_for_title=False,
             args=("--renderer", "shader", "--play", FRAME_RECORDING),
             files={FRAME_RECORDING: frame_recording}),
    Scenario("record-game",
             [press(1, *START_POINT), expect_play(), expect_running(SCORING_TIME),
              hold_key("Right", TURN_TIME), *lose_and_leave(LOSS_TIMEOUT), expect_score_line(),
              keep_recording()],
             args=("--renderer", "shader", "--no-scores", "--record", "game.rec")),
]

if __name__ == "__main__":
    sys.exit(main(SCENARIOS))
