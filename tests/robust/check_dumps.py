#!/usr/bin/python3
"""check_dumps.py: checks every dump of a cirkulon-replay run against the rules that hold in
every state of play, whatever the timeline did.

  check_dumps.py TOOL TIMELINE     runs the tool on the timeline and checks its output

As a module, `check_run(timeline_text, result)` returns the faults found and some figures.

The checker reads the timeline itself, so it knows how many passes ran between two dumps,
which keys were queued, and when the clock stood still or read exact values. What it checks:
- the run: exit status 0, nothing on standard error (a sanitizer report fails the run), as
  many dump lines as the timeline asked for, or fewer followed by {"exit":0} once the game
  ended, and no dump after a pass that handled Escape or the window's close;
- every dump: well-formed JSON with every position, direction, angle and timer a finite
  number; the paddle on r 45 at its angle, width 4 unless a size bonus runs (then 8 or 2);
  at most 4096 balls and at least one after a pass; ball and brick constants unchanged;
  heights within what sinking and removal allow;
- the counters: score = 20 x counted hits and remaining = 150 - counted hits, where the hits
  are counted from the score; the score never falls, and between two dumps the score rises
  by 20 for every brick the remaining counter lost;
- the lists: the brick list never grows; the ball list grows only by splits (at most doubled
  by each D handled, up to 4096), and exactly so in a pass in which no time passed;
- the bonus timers: where the clock's readings are known exactly, a timer that was due to end
  in a pass that tested it (inversion, size and speed in every pass; pass-through at a touch,
  seen as a rise of the score) must be off after it, the elapsed time counted as the clock
  counts it, modulo 2^32.
"""

import json
import math
import struct
import subprocess
import sys

CLOCK_RANGE = 1 << 32
BALL_LIMIT = 4096
BRICKS_AT_START = 150
HIT_SCORE = 20
KEY_ESCAPE = 27
KEY_D, KEY_F, KEY_G, KEY_H = 100, 102, 103, 104
KEY_UP, KEY_DOWN = 273, 274
BONUS_OFF = -1.0
REMOVAL_HEIGHT = -30.0
SPAWN_HEIGHT = 1.0
HIGHEST_BRICK = 29.0

# Timer -> (limit in ms, key that restarts it).
TIMERS = {
    "inverser_tick": (10000, (KEY_H,)),
    "size_tick": (10000, (KEY_UP, KEY_DOWN)),
    "speed_tick": (10000, (KEY_G,)),
    "transverser_tick": (5000, (KEY_F,)),
}


def f32(value):
    """The 32-bit float nearest a number, as the game stores it."""
    return struct.unpack("f", struct.pack("f", value))[0]


def as_written(value):
    """A 32-bit float constant as a dump shows it once read back as a double (%.9g)."""
    return float(f"{f32(value):.9g}")


PADDLE_RING = 45
PADDLE_SPEED = as_written(0.075)
BALL_SPEED = as_written(0.015)
BALL_RADIUS = as_written(0.4)
BRICK_FALL = as_written(0.015)
# A value that is not a finite number is written as one of these strings.
NOT_FINITE = ('"nan"', '"inf"', '"-inf"')


def since(clock, timer):
    """Milliseconds from a timer to a clock reading as the wrapping clock counts them, with
    the timer's own rounding (at most 128 ms late) read as the small negative it is."""
    elapsed = (clock - int(timer)) % CLOCK_RANGE
    return elapsed - CLOCK_RANGE if elapsed >= CLOCK_RANGE - 256 else elapsed


def parse_timeline(text):
    """The timeline's commands as (word, numbers) in order."""
    commands = []
    for line in text.splitlines():
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        commands.append((words[0], [int(w) for w in words[1:]]))
    return commands


class Segment:
    """What the timeline did between two dumps."""

    def __init__(self):
        self.passes = 0
        self.splits = 0  # D key-downs handled by the passes of this segment
        self.exact_readings = []  # each pass's clock reading, while they are all known
        self.exact = True  # every reading of every pass is known
        self.clock_set_before_first_pass = False
        self.restarted = set()  # timers whose key was handled in this segment


def segments_of(commands):
    """Walks the timeline: one Segment per dump, plus what follows the last dump. A Segment's
    passes are those after the previous dump. Also returns the index of the segment in which
    a quit was handled (None if none)."""
    segments = [Segment()]
    queued = []
    now, step = 0, 0
    quit_at = None
    started = False
    for word, numbers in commands:
        seg = segments[-1]
        if word == "clock":
            now, step = numbers[0], numbers[1] if len(numbers) > 1 else 0
            if step:
                seg.exact = False
            if seg.passes == 0:
                seg.clock_set_before_first_pass = True
        elif word == "start":
            started = True
        elif word in ("keydown", "keyup", "mousedown", "mouseup", "closewindow"):
            queued.append((word, numbers))
        elif word == "pass":
            count = numbers[0] if numbers else 1
            for event, args in queued:
                if event == "keydown" and args[0] == KEY_D:
                    seg.splits += 1
                if event == "keydown":
                    for timer, (_, keys) in TIMERS.items():
                        if args[0] in keys:
                            seg.restarted.add(timer)
                if (event == "keydown" and args[0] == KEY_ESCAPE) or event == "closewindow":
                    if quit_at is None:
                        quit_at = len(segments) - 1
            queued = []
            seg.passes += count
            if step:
                seg.exact = False
            else:
                seg.exact_readings.append(now)
        elif word == "dump" and started:
            segments.append(Segment())
    return segments, quit_at


class Faults:
    def __init__(self):
        self.items = []

    def add(self, where, message):
        if len(self.items) < 8:
            self.items.append(f"{where}: {message}")


def finite(value):
    return isinstance(value, (int, float)) and math.isfinite(value)


def not_finite_fields(record, path=""):
    """The paths of every value in a dump that is not a finite number."""
    if isinstance(record, dict):
        return [p for key, v in record.items() for p in not_finite_fields(v, f"{path}.{key}")]
    if isinstance(record, list):
        return [p for i, v in enumerate(record) for p in not_finite_fields(v, f"{path}[{i}]")]
    return [] if finite(record) else [f"{path.lstrip('.')} = {record!r}"]


def check_player(faults, where, p):
    # The timers are whole clock readings, exact only as the 32-bit floats they were written from.
    p = {key: [f32(v) for v in value] if isinstance(value, list) else f32(value)
         for key, value in p.items()}
    if p["r"] != PADDLE_RING or p["phi"] != 0 or p["pos"][1] != 0:
        faults.add(where, f"paddle off its ring: r {p['r']}, phi {p['phi']}, pos {p['pos']}")
    ring = math.hypot(p["pos"][0], p["pos"][2])
    if abs(ring - PADDLE_RING) > 1e-4:
        faults.add(where, f"paddle position {p['pos']} is {ring} from the centre")
    if p["speed"] != f32(PADDLE_SPEED) or p["base_width"] != 4 or p["spare_tick"] != BONUS_OFF:
        faults.add(where, "paddle speed, base width or spare timer changed")
    if p["size_tick"] == BONUS_OFF:
        if p["width"] != 4:
            faults.add(where, f"width {p['width']} with no size bonus running")
    elif p["width"] not in (2, 8):
        faults.add(where, f"width {p['width']} while a size bonus runs")
    for timer in TIMERS:
        t = p[timer]
        if t != BONUS_OFF and not (0 <= t <= CLOCK_RANGE and t == int(t)):
            faults.add(where, f"{timer} {t} is no clock reading")
    return p


def check_bricks(faults, where, bricks):
    mothers = 0
    for i, b in enumerate(bricks):
        at = f"{where} brick {i}"
        if b["is_mother"] not in (0, 1) or b["is_hit"] not in (0, 1):
            faults.add(at, f"flags is_mother {b['is_mother']}, is_hit {b['is_hit']}")
        if not REMOVAL_HEIGHT <= b["pos"][1] <= HIGHEST_BRICK:
            faults.add(at, f"height {b['pos'][1]} out of [-30, 29]")
        if b["fall_speed"] != BRICK_FALL:
            faults.add(at, f"fall speed {b['fall_speed']}")
        if b["is_mother"]:
            mothers += 1
            if b["r"] != 0 or b["halo_radius"] != 4 or b["core_radius"] != 1:
                faults.add(at, "mother brick's place or size changed")
        elif not (5 <= b["r"] <= 24 and b["r"] == int(b["r"]) and 0 <= b["theta"] < 360
                  and b["halo_radius"] == 1 and b["core_radius"] == 0.5):
            faults.add(at, f"brick's place or size changed: r {b['r']}, theta {b['theta']}")
    if mothers > 1:
        faults.add(where, f"{mothers} mother bricks")


def check_balls(faults, where, balls):
    if len(balls) > BALL_LIMIT:
        faults.add(where, f"{len(balls)} balls, more than {BALL_LIMIT}")
    for i, b in enumerate(balls):
        if b["speed"] != BALL_SPEED or b["radius"] != BALL_RADIUS:
            faults.add(f"{where} ball {i}", f"speed {b['speed']} or radius {b['radius']} changed")
        if b["dir"][1] != 0 or b["phi"] != 0:
            faults.add(f"{where} ball {i}",
                       f"dir {b['dir']}, phi {b['phi']}: it left the plane of play")
        if not REMOVAL_HEIGHT <= b["pos"][1] <= SPAWN_HEIGHT:
            faults.add(f"{where} ball {i}", f"height {b['pos'][1]} out of [-30, 1]")


def check_counters(faults, where, dump, previous):
    score, remaining = dump["score"], dump["remaining"]
    if score % HIT_SCORE != 0 or score < 0:
        faults.add(where, f"score {score} is no multiple of {HIT_SCORE}")
    hits = score // HIT_SCORE
    if remaining != BRICKS_AT_START - hits:
        faults.add(where, f"remaining {remaining}, but the score counts {hits} hits")
    if previous is not None:
        gained = (score - previous["score"]) // HIT_SCORE
        lost = previous["remaining"] - remaining
        if gained < 0 or gained != lost:
            faults.add(where, f"score rose by {gained} hits, remaining fell by {lost}")


def check_lists(faults, where, dump, previous, seg):
    balls, bricks = len(dump["balls"]), len(dump["bricks"])
    if seg.passes > 0 and balls == 0:
        faults.add(where, "no ball left, yet the game did not end")
    if previous is None:
        return
    before = len(previous["balls"])
    most = min(BALL_LIMIT, before << min(seg.splits, 13))
    if balls > most:
        faults.add(where, f"{balls} balls after {before} and {seg.splits} splits")
    if bricks > len(previous["bricks"]):
        faults.add(where, f"the brick list grew from {len(previous['bricks'])} to {bricks}")
    # One pass in which no time passed: nothing moves, nothing falls, each split doubles.
    still = (seg.passes == 1 and seg.exact and not seg.clock_set_before_first_pass
             and previous["clock"] == previous["last_tick"])
    if still and balls != most:
        faults.add(where, f"{balls} balls after {before} and {seg.splits} splits in a pass "
                          f"that took no time: {most} expected")


def check_timers(faults, where, dump, previous, seg):
    """A timer still on, unchanged, after a pass whose exact clock reading found it over."""
    if previous is None or not seg.exact or not seg.exact_readings:
        return
    touched = dump["score"] > previous["score"]
    for timer, (limit, _) in TIMERS.items():
        t = previous["player"][timer]
        if t == BONUS_OFF or timer in seg.restarted or dump["player"][timer] != t:
            continue
        if timer == "transverser_tick" and not touched:
            continue
        elapsed = [since(reading, t) for reading in seg.exact_readings]
        # The pass-through's touch may have come in any pass: every one must have found it over.
        due = min(elapsed) if timer == "transverser_tick" else max(elapsed)
        if limit < due < CLOCK_RANGE // 2:
            faults.add(where, f"{timer} {t:.0f} still on {due} ms after it was taken "
                              f"(limit {limit} ms)")


def check_dump(faults, where, dump, previous, seg, line):
    for key in ("clock", "score", "last_tick", "turn_inc", "turn_dec", "remaining"):
        if not isinstance(dump.get(key), int):
            faults.add(where, f"{key} missing or not a whole number")
            return
    if any(text in line for text in NOT_FINITE):
        for path in not_finite_fields(dump)[:4]:
            faults.add(where, f"not a finite number: {path}")
        return
    if dump["turn_inc"] not in (0, 1) or dump["turn_dec"] not in (0, 1):
        faults.add(where, f"turn flags {dump['turn_inc']}, {dump['turn_dec']}")
    before = len(faults.items)
    dump["player"] = check_player(faults, where, dump["player"])
    check_bricks(faults, where, dump["bricks"])
    check_balls(faults, where, dump["balls"])
    if len(faults.items) > before:
        return
    check_counters(faults, where, dump, previous)
    check_lists(faults, where, dump, previous, seg)
    check_timers(faults, where, dump, previous, seg)


def check_run(timeline_text, returncode, stdout, stderr):
    """Faults of one run, and its figures: dumps checked, passes before the last dump checked,
    the most balls seen, the paddle's largest angle in degrees (it is never wrapped), whether
    the clock crossed 2^24 and 2^32 (the wrap) between checked dumps, and whether the game
    ended the run."""
    faults = Faults()
    if returncode != 0:
        faults.add("run", f"exit status {returncode}")
    if stderr:
        faults.add("run", "standard error: " + stderr.strip()[:2000])
    segments, quit_at = segments_of(parse_timeline(timeline_text))
    lines = stdout.splitlines()
    exited = bool(lines) and lines[-1] == '{"exit":0}'
    dump_lines = lines[:-1] if exited else lines
    wanted = len(segments) - 1
    if len(dump_lines) > wanted or (not exited and len(dump_lines) != wanted):
        faults.add("run", f"{len(dump_lines)} dump lines for {wanted} dumps, "
                          f"{'with' if exited else 'without'} the game's exit")
    if quit_at is not None and len(dump_lines) > quit_at:
        faults.add("run", f"dump {quit_at + 1} written after a pass that handled a quit")

    previous = None
    checked_passes = 0
    most_balls = 0
    widest_turn = 0.0
    first_clock = None
    crossed_2_24 = crossed_2_32 = False
    for index, line in enumerate(dump_lines[:wanted]):
        where = f"dump {index + 1}"
        seg = segments[index]
        try:
            dump = json.loads(line)
        except json.JSONDecodeError as error:
            faults.add(where, f"not JSON ({error}): {line[:200]}")
            break
        try:
            check_dump(faults, where, dump, previous, seg, line)
        except (KeyError, IndexError, TypeError, ValueError) as error:
            faults.add(where, f"a record lacks a field or has the wrong shape: {error!r}")
        if faults.items:
            break
        checked_passes += seg.passes
        most_balls = max(most_balls, len(dump["balls"]))
        widest_turn = max(widest_turn, abs(dump["player"]["theta"]))
        if first_clock is None:
            first_clock = dump["clock"]
        crossed_2_24 |= first_clock < (1 << 24) <= dump["clock"]
        crossed_2_32 |= first_clock >= (1 << 31) and dump["clock"] < (1 << 31)
        previous = dump
    figures = {"dumps": len(dump_lines), "passes": checked_passes, "most_balls": most_balls,
               "widest_turn": widest_turn, "crossed_2_24": crossed_2_24,
               "crossed_2_32": crossed_2_32, "ended": exited}
    return faults.items, figures


def run_tool(tool, timeline_text, timeout):
    """Runs the replay on a timeline; a run past its time counts as a hang."""
    try:
        done = subprocess.run([tool], input=timeline_text, capture_output=True, text=True,
                              timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    return done


def replay_file(tool, path, timeout):
    """Replays the timeline file at `path`: its text and the run, or the text and None when the
    replay did not end within `timeout` s, which is then said on stdout."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    done = run_tool(tool, text, timeout)
    if done is None:
        print(f"the replay did not end within {timeout} s")
    return text, done


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    text, done = replay_file(argv[1], argv[2], 600)
    if done is None:
        return 1
    faults, figures = check_run(text, done.returncode, done.stdout, done.stderr)
    for fault in faults:
        print(fault)
    print(f"{figures['dumps']} dumps, {figures['passes']} passes checked, "
          f"at most {figures['most_balls']} balls", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
