#!/usr/bin/python3
"""checker_test.py: the dump checker must pass real runs and fail runs with faults in them.

  checker_test.py TOOL

Runs two timelines for real (a random one with split probes, and the clock-wrap one with its
bonus timers), checks that their output passes, then puts one fault at a time into a copy of
the output (a miscounted hit, a number that is not a number, a paddle off its ring, a ball too
many, a missing split, a lost dump, a sanitizer report, a timer that never ends, ...) and
checks that each one is caught, with the message that names it.
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import check_dumps  # noqa: E402
import random_timeline  # noqa: E402

RANDOM_SEED, RANDOM_PASSES = 4, 400


def dumps_of(stdout):
    return [json.loads(line) for line in stdout.splitlines() if line != '{"exit":0}']


def write(dumps, ended):
    text = "".join(json.dumps(d, separators=(",", ":")) + "\n" for d in dumps)
    return text + ('{"exit":0}\n' if ended else "")


def probe_dumps(timeline):
    """Indexes of the dumps that close a split probe (one pass, no time, some splits)."""
    segments, _ = check_dumps.segments_of(check_dumps.parse_timeline(timeline))
    return [i for i, s in enumerate(segments[:-1])
            if s.passes == 1 and s.exact and not s.clock_set_before_first_pass and s.splits]


def doctored_random_runs(dumps, ended, timeline):
    """(name, expected words of the fault, stdout, stderr, status) for the random timeline."""
    def edit(index, change):
        copy = json.loads(json.dumps(dumps))
        change(copy[index])
        return write(copy, ended)

    clean = write(dumps, ended)
    middle = len(dumps) // 2
    probe = probe_dumps(timeline)[0]
    last = len(dumps) - 1

    def more_balls(d):
        d["balls"] = (d["balls"] * 4097)[:4097]

    def one_ball_less(d):
        d["balls"].pop()

    def grow_bricks(d):
        d["bricks"].append(d["bricks"][-1])

    return [
        ("score without a hit", "remaining", edit(middle, lambda d: d.update(
            score=d["score"] + 20)), "", 0),
        ("hit without score", "remaining", edit(middle, lambda d: d.update(
            remaining=d["remaining"] - 1)), "", 0),
        ("score not a multiple", "multiple", edit(middle, lambda d: d.update(
            score=d["score"] + 7)), "", 0),
        ("ball position nan", "not a finite number", edit(middle, lambda d: d["balls"][0][
            "pos"].__setitem__(0, "nan")), "", 0),
        ("paddle angle inf", "not a finite number", edit(middle, lambda d: d["player"].update(
            theta="inf")), "", 0),
        ("paddle off its ring", "ring", edit(middle, lambda d: d["player"].update(r=44)), "", 0),
        ("width without a bonus", "width", edit(0, lambda d: d["player"].update(width=6)), "", 0),
        ("too many balls", "more than 4096", edit(middle, more_balls), "", 0),
        ("a split missing", "in a pass that took no time", edit(probe, one_ball_less), "", 0),
        ("bricks come back", "grew", edit(last, grow_bricks), "", 0),
        ("ball above its start", "height", edit(middle, lambda d: d["balls"][0]["pos"].__setitem__(
            1, 1.5)), "", 0),
        ("a dump lost", "dump lines", write(dumps[:-1], False), "", 0),
        ("not json", "not JSON", clean.replace("}", "", 1), "", 0),
        ("a record without a field", "lacks a field", edit(middle, lambda d: d["balls"][0].pop(
            "dir")), "", 0),
        ("sanitizer report", "standard error", clean,
         "==1234==ERROR: AddressSanitizer: heap-use-after-free\n", 1),
        ("exit status", "exit status", clean, "", 134),
    ]


def doctored_wrap_runs(dumps):
    """The clock-wrap timeline: its last dump is the one where the three bonuses have ended."""
    def left_on(timer):
        copy = json.loads(json.dumps(dumps))
        copy[-1]["player"][timer] = copy[-2]["player"][timer]
        if timer == "size_tick":
            copy[-1]["player"]["width"] = 8
        return write(copy, False)

    def no_ball(_):
        copy = json.loads(json.dumps(dumps))
        copy[-1]["balls"] = []
        return write(copy, False)

    return [(f"{timer} never ends", f"{timer} 4294960128 still on 10001 ms", left_on(timer), "", 0)
            for timer in ("inverser_tick", "speed_tick", "size_tick")] + [
        ("no ball and no end", "no ball left", no_ball(dumps), "", 0)]


QUIT_TIMELINE = "clock 0\nstart\ndump\nkeydown 27\npass\ndump\n"


def doctored_quit_run(dumps):
    """A dump written after the pass that handled Escape: the game must have ended there."""
    return ("a dump after Escape", "after a pass that handled a quit", write(dumps[:2], False),
            "", 0)


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    tool = argv[1]
    failures = []
    random_text = random_timeline.generate(RANDOM_SEED, RANDOM_PASSES)
    with open(os.path.join(HERE, "clock-wrap-bonuses.timeline"), encoding="utf-8") as f:
        wrap_text = f.read()

    cases = []
    for name, text in (("random", random_text), ("clock wrap", wrap_text)):
        done = check_dumps.run_tool(tool, text, 60)
        if done is None:
            failures.append(f"{name} timeline: the replay did not end")
            continue
        faults, _ = check_dumps.check_run(text, done.returncode, done.stdout, done.stderr)
        if faults:
            failures.append(f"{name} timeline, as run: {faults}")
        dumps = dumps_of(done.stdout)
        ended = done.stdout.endswith('{"exit":0}\n')
        if name == "random":
            cases += [(text, c) for c in doctored_random_runs(dumps, ended, text)]
        else:
            cases += [(text, c) for c in doctored_wrap_runs(dumps)]
            cases.append((QUIT_TIMELINE, doctored_quit_run(dumps)))

    for text, (name, words, stdout, stderr, status) in cases:
        faults, _ = check_dumps.check_run(text, status, stdout, stderr)
        if not any(words in fault for fault in faults):
            failures.append(f"{name}: not caught as {words!r}; faults: {faults}")
        else:
            print(f"caught: {name}")

    for failure in failures:
        print(f"FAILED: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
