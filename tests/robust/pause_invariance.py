#!/usr/bin/python3
"""pause_invariance.py: a pause of any length changes nothing in the game but its clock.

  pause_invariance.py TOOL [--games N]

Each case is a random game of the logic (turns, bonuses, splits, frames of 1 to 25 ms) played
twice through the replay tool: once as it is, and once with a pause of some length after one of
its passes, every later clock reading moved on by that length. Every dump after the pause must
be the dump of the unpaused game with the clock, the last step's time and each running bonus
timer moved on by the pause's length, and nothing else changed. The clock stays below 2^24 ms,
where a timer holds its clock reading exactly.
"""

import argparse
import json
import random
import subprocess
import sys

KEY_P = 112
TURN_KEYS = (275, 276)
TIMED_BONUS_KEYS = (102, 103, 104, 273, 274)  # F, G, H, Up, Down
KEY_D = 100
MAX_SPLITS = 6  # up to 64 balls, so that a game stays quick
TIMERS = ("transverser_tick", "speed_tick", "inverser_tick", "size_tick")
PAUSE_LENGTHS = (0, 1, 999, 10000, 123457, 3600000)  # ms
TIMEOUT_S = 120


def random_game(rng, passes):
    """The game as (kind, value) lines: ("clock", t), ("line", text) and ("pass", None)."""
    lines = [("clock", 0), ("line", "start")]
    now = 0
    splits = 0
    for _ in range(passes):
        roll = rng.random()
        if roll < 0.06:
            lines.append(("line", f"keydown {rng.choice(TURN_KEYS)}"))
        elif roll < 0.12:
            lines.append(("line", f"keyup {rng.choice(TURN_KEYS)}"))
        elif roll < 0.15:
            lines.append(("line", f"keydown {rng.choice(TIMED_BONUS_KEYS)}"))
        elif roll < 0.16 and splits < MAX_SPLITS:
            lines.append(("line", f"keydown {KEY_D}"))
            splits += 1
        now += rng.randint(1, 25)
        lines.append(("clock", now))
        lines.append(("pass", None))
        if rng.random() < 0.05:
            lines.append(("line", "dump"))
    lines.append(("line", "dump"))
    return lines


def text_of(lines, shift_from=None, shift=0):
    out = []
    for i, (kind, value) in enumerate(lines):
        if kind == "clock":
            moved = shift_from is not None and i >= shift_from
            out.append(f"clock {value + shift if moved else value}")
        elif kind == "pass":
            out.append("pass")
        else:
            out.append(value)
    return "\n".join(out) + "\n"


def with_pause(lines, after_pass, length):
    """The game with a pause after its after_pass-th pass: P pressed in a pass of its own at the
    clock of that pass, three paused passes, then P again in the next pass of the game, whose
    first reading (the resume's) comes length ms after the pause began. The pause's own pass
    runs no step, so the game's time stands still from the pass before it to the resume."""
    seen = 0
    for i, (kind, _) in enumerate(lines):
        if kind == "pass":
            seen += 1
            if seen == after_pass:
                at = i + 1
                break
    # The dumps right after that pass still show the game before the pause.
    while at < len(lines) and lines[at] == ("line", "dump"):
        at += 1
    now = max(value for kind, value in lines[:at] if kind == "clock")
    block = [("line", f"keydown {KEY_P}"), ("line", f"keyup {KEY_P}"), ("pass", None),
             ("line", f"clock {now + length}"), ("line", "pass 3"),
             ("line", f"keydown {KEY_P}"), ("line", f"keyup {KEY_P}"),
             ("line", f"reads {now + length}")]
    return (text_of(lines[:at]) + text_of(block) +
            text_of(lines[at:], shift_from=0, shift=length)), dumps_before(lines[:at])


def dumps_before(lines):
    return sum(1 for kind, value in lines if kind == "line" and value == "dump")


def dumps(tool, text):
    done = subprocess.run([tool], input=text, capture_output=True, text=True, timeout=TIMEOUT_S)
    if done.returncode != 0 or done.stderr:
        raise RuntimeError(f"replay failed ({done.returncode}): {done.stderr.strip()}")
    return [json.loads(line) for line in done.stdout.splitlines()]


def moved_back(dump, length):
    """A dump of the paused game, its clock values put back by the pause's length."""
    if "exit" in dump:
        return dump
    dump = json.loads(json.dumps(dump))
    dump["clock"] -= length
    dump["last_tick"] -= length
    dump["start_tick"] -= length
    # When the pause began is the pause's own record: the game without it never paused.
    dump["pause_tick"] = 0
    for timer in TIMERS:
        if dump["player"][timer] != -1:
            dump["player"][timer] -= length
    return dump


def check(tool, seed):
    rng = random.Random(seed)
    lines = random_game(rng, rng.randint(200, 1500))
    passes = sum(1 for kind, _ in lines if kind == "pass")
    after_pass = rng.randint(1, passes - 1)
    length = rng.choice(PAUSE_LENGTHS)
    plain = dumps(tool, text_of(lines))
    paused_text, before = with_pause(lines, after_pass, length)
    paused = dumps(tool, paused_text)
    if len(plain) != len(paused):
        return f"seed {seed}: {len(plain)} dumps without the pause, {len(paused)} with it"
    for number, (a, b) in enumerate(zip(plain, paused), start=1):
        if a != (b if number <= before else moved_back(b, length)):
            return (f"seed {seed}: dump {number} differs after a pause of {length} ms after "
                    f"pass {after_pass}")
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tool")
    parser.add_argument("--games", type=int, default=60)
    args = parser.parse_args()
    faults = [f for f in (check(args.tool, seed) for seed in range(args.games)) if f]
    for fault in faults:
        print(fault)
    print(f"{args.games - len(faults)} passed, {len(faults)} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
