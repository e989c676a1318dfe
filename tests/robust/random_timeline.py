#!/usr/bin/python3
"""random_timeline.py: writes a seeded random timeline for cirkulon-replay, played like a
person and unlike one.

  random_timeline.py SEED [PASSES]

The same seed and pass count always give the same timeline, on any machine and any Python:
the numbers come from a 64-bit generator of our own, not from Python's `random`.

What a timeline holds, mixed at random in proportions that change from seed to seed:
- a clock that starts at 0, a few seconds before 2^24 ms, before 2^31 ms or before the wrap
  at 2^32 ms, or anywhere, and then runs on frame by frame, so most games cross one of them;
- frames of 1 to 25 ms, runs of frames that take no time at all (the clock stands still),
  jumps of seconds, rare jumps of more than 2^31 ms, and a clock that reads a few ms earlier
  than the step before (the wrapped elapsed time is then close to 2^32 ms), now and then or
  every other frame for a stretch;
- stretches where every clock reading advances by 1 to 3 ms, as the real clock does;
- the turn keys held and released, sometimes both at once, with key repeats every 20 ms;
- every bonus key tapped or held (a held D doubles the balls at every repeat up to the limit);
- floods of hundreds of random keys (all but Escape and the pause keys), mouse buttons anywhere, and bonus keys
  in bursts;
- dumps after many passes, and split probes: a dump, some presses of D, one pass in which
  no time passes, and a dump, so the checker knows the exact ball count to expect;
- at the end Escape, the window closed, or nothing (the timeline just ends).
"""

import sys

CLOCK_RANGE = 1 << 32
MASK64 = (1 << 64) - 1

KEY_ESCAPE = 27
KEY_D, KEY_F, KEY_G, KEY_H = 100, 102, 103, 104
KEY_UP, KEY_DOWN, KEY_RIGHT, KEY_LEFT = 273, 274, 275, 276
TURN_KEYS = (KEY_RIGHT, KEY_LEFT)
BONUS_KEYS = (KEY_D, KEY_F, KEY_G, KEY_H, KEY_UP, KEY_DOWN)
KEY_PAUSE, KEY_P = 19, 112
PAUSE_KEYS = (KEY_PAUSE, KEY_P)
KEY_SYM_MAX = 322
MOUSE_BUTTON_MAX = 255
MOUSE_XY_MAX = 65535

KEY_REPEAT_MS = 20  # play turns key repeat on: a held key sends a key-down every 20 ms
REPEATS_PER_FRAME = 3  # the platform makes at most a few repeats between two passes

BALL_LIMIT = 4096
# Clock readings in one pass: two for the turn flags, per ball the speed bonus test, three
# coordinates and the sinking, one per sinking brick, the step's end and the inversion test.
# Used to keep the clock from running backwards by accident after a pass in which every reading
# advances it. (Touches under the pass-through read it too; a pass with very many of them can
# still run the clock past the bound, which makes one more clock that steps back.)
READINGS_PER_BALL = 5
READINGS_BESIDES_BALLS = 2 + 151 + 2
# Readings that advance the clock are only used while this few balls can be alive, so that the
# jump past them stays the length of a slow frame; wild seeds use them whatever the count.
STEPPING_BALLS = 64


class Rng:
    """SplitMix64: a small generator whose output is fixed by the seed alone."""

    def __init__(self, seed):
        self.state = seed & MASK64

    def next64(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK64
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
        return z ^ (z >> 31)

    def below(self, n):
        """A whole number in [0, n)."""
        return self.next64() % n

    def between(self, lo, hi):
        """A whole number in [lo, hi], both included."""
        return lo + self.below(hi - lo + 1)

    def chance(self, p):
        return self.next64() < p * (1 << 64)

    def pick(self, items):
        return items[self.below(len(items))]


class Writer:
    """Builds the timeline and keeps what the clock is known to read."""

    def __init__(self, rng):
        self.rng = rng
        self.lines = []
        self.now = 0  # the clock's reading, exact while step is 0
        self.step = 0
        self.passes = 0
        self.ball_bound = 1  # no more balls than this can be alive
        self.held = {}  # key held -> ms it has been held since its last key-down

    def emit(self, line):
        self.lines.append(line)

    def set_clock(self, now, step=0):
        self.now = now % CLOCK_RANGE
        self.step = step
        self.emit(f"clock {self.now} {step}" if step else f"clock {self.now}")

    def key_down(self, key):
        self.emit(f"keydown {key}")
        if key == KEY_D:
            self.ball_bound = min(BALL_LIMIT, self.ball_bound * 2)

    def key_up(self, key):
        self.emit(f"keyup {key}")

    def run_passes(self, count=1):
        self.emit("pass" if count == 1 else f"pass {count}")
        self.passes += count

    def dump(self):
        self.emit("dump")

    def readings_bound(self):
        """How far one pass can move a clock that advances at every reading."""
        readings = READINGS_PER_BALL * self.ball_bound + READINGS_BESIDES_BALLS
        return readings * max(self.step, 1)

    # Held keys: each held key repeats while frames go by.

    def press(self, key):
        self.key_down(key)
        self.held[key] = 0

    def release(self, key):
        if key in self.held:
            del self.held[key]
            self.key_up(key)

    def repeat_held(self, elapsed_ms):
        for key in list(self.held):
            total = self.held[key] + elapsed_ms
            repeats = min(total // KEY_REPEAT_MS, REPEATS_PER_FRAME)
            for _ in range(repeats):
                self.key_down(key)
            self.held[key] = total - repeats * KEY_REPEAT_MS if repeats < REPEATS_PER_FRAME else 0


def starting_clock(rng):
    """Where the clock stands at start-up: most games cross 2^24 (where the bonus timers start
    to round), 2^31 or the wrap at 2^32 within their first seconds."""
    choice = rng.below(10)
    if choice < 2:
        return 0
    if choice < 4:
        return (1 << 24) - rng.between(0, 15000)
    if choice < 5:
        return (1 << 31) - rng.between(0, 15000)
    if choice < 9:
        return CLOCK_RANGE - rng.between(1, 15000)
    return rng.below(CLOCK_RANGE)


class Player:
    """Chooses what happens frame by frame. Each seed draws its own temperament: how often it
    turns, takes bonuses, floods the keys, and how often the clock misbehaves."""

    def __init__(self, rng, writer):
        self.rng = rng
        self.w = writer
        self.turn_rate = rng.between(2, 30) / 1000  # chance a frame starts or ends a turn
        self.bonus_rate = rng.between(1, 20) / 1000
        self.flood_rate = rng.between(0, 4) / 1000
        self.dump_rate = rng.between(20, 200) / 1000
        self.probe_rate = rng.between(2, 20) / 1000
        self.stall_rate = rng.between(5, 40) / 1000
        # The clock's misdeeds end most games at once (every moving ball flies off the field),
        # so most seeds see them rarely and a few see them often.
        wild = rng.chance(0.15)
        self.jump_rate = rng.between(0, 30 if wild else 3) / 10000
        self.huge_jump_rate = rng.between(0, 10 if wild else 1) / 10000
        self.backstep_rate = rng.between(0, 100 if wild else 10) / 10000
        self.stepping_rate = rng.between(0, 15) / 1000
        self.wild = wild
        # A clock gone bad: for a stretch of frames it reads a little earlier than it did at
        # the end of the step before, every other frame.
        self.jitter_rate = rng.between(0, 50) / 10000 if wild else 0
        self.jitter_left = 0
        self.long_frames = rng.chance(0.2)  # a slow machine: frames of up to 100 ms
        # Most players keep the field full: a burst of splits every second or few.
        self.split_every_ms = rng.between(500, 4000) if rng.chance(0.7) else None
        self.since_split_ms = 0

    def frame_ms(self):
        if self.long_frames and self.rng.chance(0.3):
            return self.rng.between(25, 100)
        return self.rng.pick((1, 2, 3, 4, 5, 8, 10, 16, 16, 17, 20, 25))

    def turns(self):
        rng, w = self.rng, self.w
        if not rng.chance(self.turn_rate):
            return
        key = rng.pick(TURN_KEYS)
        if key in w.held:
            w.release(key)
        elif rng.chance(0.8):
            w.press(key)
        else:
            # A tap: pressed and released before the next pass sees either.
            w.key_down(key)
            w.key_up(key)

    def bonuses(self):
        rng, w = self.rng, self.w
        if not rng.chance(self.bonus_rate):
            return
        key = rng.pick(BONUS_KEYS)
        if key in w.held:
            w.release(key)
            return
        kind = rng.below(10)
        if kind < 6:
            w.key_down(key)
            w.key_up(key)
        elif kind < 8:
            w.press(key)
        else:
            for _ in range(rng.between(2, 20)):
                w.key_down(key)
            w.key_up(key)

    def flood(self):
        rng, w = self.rng, self.w
        for _ in range(rng.between(50, 500)):
            kind = rng.below(20)
            if kind < 8:
                # Any key but Escape, which would end the game here and there, and the pause
                # keys, which would stop it: each gives way to the key after it.
                key = rng.between(0, KEY_SYM_MAX - 1)
                key = key + 1 if key >= KEY_ESCAPE else key
                w.key_down(key + 1 if key in PAUSE_KEYS else key)
            elif kind < 14:
                w.key_up(rng.between(0, KEY_SYM_MAX))
            elif kind < 16:
                w.key_down(rng.pick(BONUS_KEYS + TURN_KEYS))
            elif kind < 18:
                w.key_up(rng.pick(BONUS_KEYS + TURN_KEYS))
            else:
                verb = rng.pick(("mousedown", "mouseup"))
                w.emit(f"{verb} {rng.between(0, MOUSE_BUTTON_MAX)} "
                       f"{rng.between(0, MOUSE_XY_MAX)} {rng.between(0, MOUSE_XY_MAX)}")
        # Keys a flood pressed are not held on: the flood's own key-ups stand for their release.

    def mouse(self):
        rng, w = self.rng, self.w
        if rng.chance(0.003):
            button = rng.between(1, 5)
            x, y = rng.between(0, 700), rng.between(0, 500)
            w.emit(f"mousedown {button} {x} {y}")
            w.emit(f"mouseup {button} {x} {y}")

    def keep_the_field_full(self, elapsed_ms):
        if self.split_every_ms is None:
            return
        self.since_split_ms += elapsed_ms
        if self.since_split_ms >= self.split_every_ms:
            self.since_split_ms = 0
            for _ in range(self.rng.between(1, 13)):
                self.w.key_down(KEY_D)
            self.w.key_up(KEY_D)

    def split_probe(self):
        """A dump, a few D presses and one pass in which the clock stands still, then a dump:
        the balls must have doubled per press, up to the limit, and nothing else changed."""
        w = self.w
        w.dump()
        for _ in range(self.rng.between(1, 3)):
            w.key_down(KEY_D)
            w.key_up(KEY_D)
        w.run_passes()
        w.dump()

    def clock_for_frame(self):
        """Sets the clock for the next pass and returns the ms a player would feel pass."""
        rng, w = self.rng, self.w
        if w.step:
            # Back from readings that advance: jump past wherever they left the clock.
            w.set_clock(w.now + w.readings_bound())
            return 0
        if rng.chance(self.huge_jump_rate):
            w.set_clock(w.now + rng.between(1 << 31, CLOCK_RANGE - 1))
            return 0
        few_balls = w.ball_bound <= STEPPING_BALLS
        if self.jitter_left == 0 and few_balls and rng.chance(self.jitter_rate):
            self.jitter_left = rng.between(5, 60)
        if self.jitter_left > 0:
            self.jitter_left -= 1
            back = rng.between(1, 3)
            w.set_clock(w.now - back, back)
            return 0
        may_step = self.wild or few_balls
        if may_step and rng.chance(self.backstep_rate):
            # The clock reads earlier than the step before: whatever reads it first sees an
            # elapsed time of nearly 2^32 ms; with readings that advance, the rest soon don't.
            back = rng.between(1, 3)
            w.set_clock(w.now - back, rng.pick((0, back, back, 1, 2, 3)))
            return 0
        if may_step and rng.chance(self.stepping_rate):
            w.set_clock(w.now + self.frame_ms(), rng.between(1, 3))
            return 0
        if rng.chance(self.jump_rate):
            ms = rng.between(1000, 30000) if rng.chance(0.3) else rng.between(100, 3000)
            w.set_clock(w.now + ms)
            return ms
        ms = self.frame_ms()
        w.set_clock(w.now + ms)
        return ms

    def frame(self):
        rng, w = self.rng, self.w
        if rng.chance(self.stall_rate):
            # The clock stands still: passes that take no time at all.
            if w.step:
                w.set_clock(w.now + w.readings_bound())
            w.run_passes(rng.between(1, 40))
            return
        if w.step == 0 and rng.chance(self.probe_rate):
            self.split_probe()
            return
        elapsed = self.clock_for_frame()
        w.repeat_held(elapsed)
        self.keep_the_field_full(elapsed)
        self.turns()
        self.bonuses()
        self.mouse()
        if rng.chance(self.flood_rate):
            self.flood()
        w.run_passes()
        if rng.chance(self.dump_rate):
            w.dump()


def generate(seed, passes):
    """The timeline text for a seed, about `passes` passes long."""
    rng = Rng(seed)
    w = Writer(rng)
    w.emit(f"# cirkulon random timeline, seed {seed}, {passes} passes")
    w.set_clock(starting_clock(rng))
    w.emit("start")
    w.dump()
    player = Player(rng, w)
    while w.passes < passes:
        player.frame()
    w.dump()
    ending = rng.below(10)
    if ending < 6:
        w.key_down(KEY_ESCAPE)
        w.run_passes()
    elif ending < 8:
        w.emit("closewindow")
        w.run_passes()
    return "\n".join(w.lines) + "\n"


def main(argv):
    if len(argv) not in (2, 3) or not all(a.isdigit() for a in argv[1:]):
        print(__doc__, file=sys.stderr)
        return 2
    passes = int(argv[2]) if len(argv) == 3 else 3000
    sys.stdout.write(generate(int(argv[1]), passes))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
