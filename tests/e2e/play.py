#!/usr/bin/python3
# play.py: the real game in play as a player sees it: field, turning, losing, load, bad settings.
"""Each scenario starts the game in a fresh working directory, waits for the title picture and
clicks START, unless it tests a setting in which the game cannot start.

The field is read from the screen alone. The camera looks at the field centre from behind the
paddle, so the centre is the window's centre, the paddle a grey box at the bottom and the bricks'
ring an ellipse around the centre. Turning moves the camera along the paddle's ring: the bricks
then travel around that ellipse, the far side one way and the near side the other, while the
paddle, the mother brick and the counters stay where they are on screen. A turn is measured by
tracing the lit pixels of two screenshots back to the field and finding the angle by which the
pattern of bricks around the centre has moved.

Run: with-xvfb play.py --game build/cirkulon --picture data/menu.bmp
     --wm-close build/tests/e2e/wm_close [SCENARIO...]
"""

import functools
import math
import sys
import time

from harness import (POLL_INTERVAL, QUIT_TIMEOUT, START_POINT, Failure, Scenario, expect_exit,
                     expect_no_files_written, expect_output_line, expect_play, expect_running,
                     expect_score_line, hold_key, key_down, lose_and_leave, main, press, snapshot,
                     step, tap_keys)

WIDTH, HEIGHT = 640, 480
CENTRE_X, CENTRE_Y = WIDTH // 2, HEIGHT // 2

# The mother brick: its red core sits on the centre.
MOTHER_SEARCH = 40  # px around the centre
MOTHER_MIN_PIXELS = 20
MOTHER_MAX_OFFSET = 8  # px between the red core's middle and the centre
# The paddle: a grey box across the bottom middle, its rows at least this wide.
PADDLE_TOP = 400
PADDLE_MIN_ROW_SPAN = 100
PADDLE_WIDTH = (120, 220)
PADDLE_HEIGHT = (10, 45)
PADDLE_MAX_OFFSET = 6
PADDLE_MIN_GREY = 60
PADDLE_MIN_FILL = 0.9
# The bricks: random colours, so lit pixels of at least this many hues (of six).
BRICK_MIN_SATURATION = 40
BRICK_MIN_HUES = 4
BRICK_MIN_PIXELS_PER_HUE = 5
# The counters: white digits above the field, each line starting at the centre column.
COUNTER_ROWS = range(0, 160)  # the landed bricks stay below
COUNTER_COLUMNS = range(CENTRE_X - 20, CENTRE_X + 60)  # room for four digits
COUNTER_START = (CENTRE_X - 1, CENTRE_X + 10)
WHITE = (255, 255, 255)
# The shader renderer draws them as smooth strokes at every size: their lit core.
SMOOTH_LIT = 160

# The bricks sink into the field for at most 1.9 s from the start of play; after that only the
# ball, and the bricks it hits, move unless the view turns.
LANDING_TIME = 2.1  # s
FIELD_WINDOW = 4.0  # s from the start of play in which the whole field must show once
TURN_TIME = 0.5  # s of holding an arrow key: the paddle travels about 37 degrees
STILL_TIMEOUT = 5.0  # s for the view to stop turning once the key is up

# Where the camera stands: 25 units behind the paddle's ring of radius 45, 18 units up, looking
# at the field centre with a vertical field of view of 45 degrees. Each lit pixel of the field is
# traced back to the point of the field, at the height of a landed brick's centre, that it shows.
EYE_DISTANCE = 70.0
EYE_HEIGHT = 18.0
FOCAL = (HEIGHT / 2) / math.tan(math.radians(45.0 / 2))
BRICK_HEIGHT = 1.0
RING = (3.0, 27.0)  # the bricks stand between 5 and 24 units from the centre
RING_ROWS = range(150, 345)
RING_COLUMNS = range(60, 580)
RING_BANDS = 4  # by distance from the centre, so that near and far bricks do not mix
RING_BIN = 5  # degrees
RING_MAX_TURN = 80  # degrees searched either way
RING_MIN_LIT = 60  # sum of the three channels
# Half a second of turning moves the paddle about 37 degrees along its ring (0.075 per ms).
TURN_RANGE = (20, 65)
STILL_MAX = RING_BIN
TURN_MIN_CHANGED = 0.05  # share of the field's pixels that a turn changes

LOSS_TIMEOUT = 6.0  # s after the paddle stops: the ball rolls out and falls for about 2 s
LOAD_TIME = 2.0  # s of holding D: the balls split every 20 ms and reach their limit in 0.5 s
MEMORY_LIMIT_MIB = 300
MEMORY_LEVEL_WINDOW = 1.0  # s over which the memory counts as level when it varies
MEMORY_LEVEL_RATIO = 1.05  # by at most 5%
MEMORY_LEVEL_TIMEOUT = 8.0  # s of holding beyond the first ones, for a slow machine
BAD_SETTING_TIMEOUT = 5.0  # s


def pixel(shot, x, y):
    i = (y * WIDTH + x) * 3
    return shot[i], shot[i + 1], shot[i + 2]


def is_red(rgb):
    r, g, b = rgb
    return r >= 120 and g <= r // 3 and b <= r // 3


def mother_brick_problem(shot):
    reds = [(x, y)
            for y in range(CENTRE_Y - MOTHER_SEARCH, CENTRE_Y + MOTHER_SEARCH + 1)
            for x in range(CENTRE_X - MOTHER_SEARCH, CENTRE_X + MOTHER_SEARCH + 1)
            if is_red(pixel(shot, x, y))]
    if len(reds) < MOTHER_MIN_PIXELS:
        return f"no red mother brick near the centre ({len(reds)} red pixels)"
    x = sum(p[0] for p in reds) / len(reds)
    y = sum(p[1] for p in reds) / len(reds)
    if math.hypot(x - CENTRE_X, y - CENTRE_Y) > MOTHER_MAX_OFFSET:
        return f"the red mother brick is at ({x:.0f}, {y:.0f}), not at the centre"
    return None


def paddle_problem(shot):
    """The paddle's rows are the wide grey runs at the bottom; the ball is far narrower."""
    rows = []
    for y in range(PADDLE_TOP, HEIGHT):
        lit = [x for x in range(WIDTH) if min(pixel(shot, x, y)) >= PADDLE_MIN_GREY]
        if lit and lit[-1] - lit[0] + 1 >= PADDLE_MIN_ROW_SPAN:
            rows.append((y, lit[0], lit[-1], len(lit)))
    if not rows:
        return "no paddle at the bottom of the window"
    left, right = min(r[1] for r in rows), max(r[2] for r in rows)
    width, height = right - left + 1, rows[-1][0] - rows[0][0] + 1
    fill = sum(r[3] for r in rows) / (width * height)
    middle = (left + right) / 2
    if not (PADDLE_WIDTH[0] <= width <= PADDLE_WIDTH[1]
            and PADDLE_HEIGHT[0] <= height <= PADDLE_HEIGHT[1]
            and abs(middle - CENTRE_X) <= PADDLE_MAX_OFFSET and fill >= PADDLE_MIN_FILL):
        return (f"the paddle is a {width}x{height} box {fill:.0%} filled, its middle at column "
                f"{middle:.0f}")
    return None


def bricks_problem(shot):
    hues = [0] * 6
    for y in range(0, PADDLE_TOP, 2):  # every other pixel either way is plenty
        for x in range(0, WIDTH, 2):
            r, g, b = pixel(shot, x, y)
            top, bottom = max(r, g, b), min(r, g, b)
            if top - bottom < BRICK_MIN_SATURATION:
                continue
            if abs(x - CENTRE_X) <= MOTHER_SEARCH and abs(y - CENTRE_Y) <= MOTHER_SEARCH:
                continue  # the mother brick's red
            span = top - bottom
            if top == r:
                hue = ((g - b) / span) % 6
            elif top == g:
                hue = (b - r) / span + 2
            else:
                hue = (r - g) / span + 4
            hues[int(hue) % 6] += 1
    seen = sum(count >= BRICK_MIN_PIXELS_PER_HUE for count in hues)
    if seen < BRICK_MIN_HUES:
        return f"coloured bricks in only {seen} hues (pixels per hue: {hues})"
    return None


def text_lines(shot, lit):
    """The lines of glyphs above the field whose pixels are lit (pure white for bitmap digits),
    top first, as (first column, glyph bitmaps). Sinking bricks pass below the counters and add
    lines of their own."""
    rows = [y for y in COUNTER_ROWS if any(lit(pixel(shot, x, y)) for x in COUNTER_COLUMNS)]
    bands = []
    for y in rows:
        if bands and y == bands[-1][-1] + 1:
            bands[-1].append(y)
        else:
            bands.append([y])
    lines = []
    for band in bands:
        columns = [x for x in COUNTER_COLUMNS if any(lit(pixel(shot, x, y)) for y in band)]
        glyphs = []
        for x in columns:
            if glyphs and x == glyphs[-1][-1] + 1:
                glyphs[-1].append(x)
            else:
                glyphs.append([x])
        bitmaps = []
        for glyph in glyphs:
            lit_rows = ["".join("#" if lit(pixel(shot, x, y)) else "." for x in glyph)
                        for y in band]
            while lit_rows and "#" not in lit_rows[0]:
                lit_rows.pop(0)
            while lit_rows and "#" not in lit_rows[-1]:
                lit_rows.pop()
            bitmaps.append("\n".join(lit_rows))
        lines.append((columns[0], bitmaps))
    return lines


def counters_problem(shot, smooth=False):
    """The score 0 above the 150 bricks left: one glyph over three, each line starting at the
    centre column, and the score's 0 the same glyph as the last of 150. Smooth digits are read
    by their lit core."""
    lit = (lambda p: min(p) >= SMOOTH_LIT) if smooth else (lambda p: p == WHITE)
    lines = text_lines(shot, lit)[:2]
    shape = [len(glyphs) for _, glyphs in lines]
    if shape != [1, 3]:
        return f"the white text above the field has lines of {shape} glyphs, not 0 over 150"
    (score_start, (zero,)), (remaining_start, (one, five, last)) = lines
    for start in (score_start, remaining_start):
        if not COUNTER_START[0] <= start <= COUNTER_START[1]:
            return f"a counter starts at column {start}, not at the centre"
    if not same_glyph(last, zero, smooth) or len({one, five, zero}) != 3:
        return "the counters' digits do not read 0 and 150"
    return None


def same_glyph(a, b, smooth):
    """Two drawings of one digit: the same bitmap, or for smooth digits, which fall on other
    fractions of a pixel, boxes within a pixel of each other."""
    if not smooth:
        return a == b
    rows_a, rows_b = a.split("\n"), b.split("\n")
    return abs(len(rows_a) - len(rows_b)) <= 1 and abs(len(rows_a[0]) - len(rows_b[0])) <= 1


# The cheapest and the most often unmet first: the counters show only once the bricks have sunk
# past them.
START_UP_CHECKS = (counters_problem, mother_brick_problem, paddle_problem, bricks_problem)


def smooth_counters(game):
    """Whether the counters are the shader renderer's smooth digits: it was asked for, and did
    not say that it could not be had (the classic's bitmap digits then stand)."""
    asked = [value for name, value in zip(game.argv, game.argv[1:]) if name == "--renderer"]
    asked += [arg.split("=", 1)[1] for arg in game.argv if arg.startswith("--renderer=")]
    return "shader" in asked and "no shader renderer" not in game.stderr()


def expect_field():
    """Early in play a frame shows the whole field. The bricks sink past the counters for the
    first 0.3 s or so, the ball can pass in front of the mother brick, and the first brick hit,
    some 2 s in, changes the counters; so the frames are searched for one that shows it all."""
    @step("a frame shows the mother brick, the paddle, coloured bricks and the counters 0 "
          "and 150")
    def run(game):
        deadline = time.monotonic() + FIELD_WINDOW
        closest = (-1, "no screenshot", None)
        smooth = smooth_counters(game)
        while time.monotonic() < deadline:
            game.ensure_running("the field should show")
            shot = game.screenshot()
            for met, check in enumerate(START_UP_CHECKS):
                problem = check(shot, smooth) if check is counters_problem else check(shot)
                if problem:
                    if met >= closest[0]:
                        closest = (met, problem, shot)
                    break
            else:
                return
        game.last_shot = closest[2]
        raise Failure(f"no frame of the first {FIELD_WINDOW:g} s showed the whole field; the "
                      f"closest: {closest[1]}")
    return run


@functools.lru_cache(maxsize=None)
def field_places():
    """For each window pixel of the field, its (band, angle bin) on the ring, in a camera that
    stands at angle 0; a pixel that shows no point of the ring is left out."""
    norm = math.hypot(EYE_DISTANCE, EYE_HEIGHT)
    forward = (-EYE_DISTANCE / norm, -EYE_HEIGHT / norm, 0.0)
    right = (0.0, 0.0, -1.0)  # angles grow towards -z
    up = (forward[1], -forward[0], 0.0)
    places = {}
    for y in RING_ROWS:
        for x in RING_COLUMNS:
            across, above = (x - CENTRE_X) / FOCAL, (CENTRE_Y - y) / FOCAL
            ray = [forward[k] + across * right[k] + above * up[k] for k in range(3)]
            if ray[1] >= 0:
                continue
            t = (BRICK_HEIGHT - EYE_HEIGHT) / ray[1]
            px, pz = EYE_DISTANCE + t * ray[0], t * ray[2]
            r = math.hypot(px, pz)
            if not RING[0] <= r < RING[1]:
                continue
            band = int((r - RING[0]) / (RING[1] - RING[0]) * RING_BANDS)
            angle = math.degrees(math.atan2(-pz, px)) % 360
            places[(x, y)] = (band, int(angle // RING_BIN))
    return places


def ring_histogram(shot):
    """The light of the ring's pixels, by band and by angle about the field centre."""
    histogram = [[0] * (360 // RING_BIN) for _ in range(RING_BANDS)]
    for (x, y), (band, slot) in field_places().items():
        light = sum(pixel(shot, x, y))
        if light >= RING_MIN_LIT:
            histogram[band][slot] += light
    return histogram


def paddle_turn(before, after):
    """How far the paddle, and the camera with it, travelled along the ring between the two
    screenshots, in degrees of the paddle's angle; and how much better that fits than the best
    turn the other way (a ratio). The bricks then appear that much further the other way."""
    a, b = ring_histogram(before), ring_histogram(after)
    bins = 360 // RING_BIN
    fits = {}
    for shift in range(-RING_MAX_TURN // RING_BIN, RING_MAX_TURN // RING_BIN + 1):
        total = 0.0
        for band_a, band_b in zip(a, b):
            mean_a, mean_b = sum(band_a) / bins, sum(band_b) / bins
            total += sum((band_a[i] - mean_a) * (band_b[(i - shift) % bins] - mean_b)
                         for i in range(bins))
        fits[shift * RING_BIN] = total
    best = max(fits, key=fits.get)
    other = max((fit for turn, fit in fits.items() if turn * best <= 0 and turn != best),
                default=0.0)
    return best, (fits[best] / other if other > 0 else math.inf)


def changed_share(before, after):
    changed = total = 0
    for y in RING_ROWS:
        for x in range(WIDTH):
            total += 1
            changed += pixel(before, x, y) != pixel(after, x, y)
    return changed / total


# Holding Right moves the paddle to the player's right along its ring, which increases its
# angle: the far side of the field slides right on screen and the near side left.
TURN_SENSE = {"right": 1, "left": -1, "still": 0}


def expect_view_turn(before, after, sense):
    """Between two screenshots the paddle, seen from behind it, went `sense`: the view turned
    about the field centre that way by about the half second of turning, or not at all."""
    @step(f"the view turned {sense} from {before!r} to {after!r}")
    def run(game):
        first, second = game.shots[before], game.shots[after]
        turn, margin = paddle_turn(first, second)
        changed = changed_share(first, second)
        game.notes.append(f"{before} -> {after}: the view turned {turn:+d} degrees (fit "
                          f"{margin:.2f} times the best the other way), {changed:.0%} of the "
                          f"field's pixels changed")
        wanted = TURN_SENSE[sense]
        if wanted == 0:
            if abs(turn) > STILL_MAX:
                raise Failure(f"the view turned {turn:+d} degrees with no key held")
            return
        if changed < TURN_MIN_CHANGED:
            raise Failure(f"only {changed:.1%} of the field's pixels changed: the view did "
                          f"not turn")
        if not TURN_RANGE[0] <= turn * wanted <= TURN_RANGE[1]:
            raise Failure(f"the view turned {turn:+d} degrees (positive: to the right), not "
                          f"{TURN_RANGE[0]} to {TURN_RANGE[1]} degrees to the {sense}")
    return run


def snapshot_still(name):
    """Keeps under `name` a screenshot of the view standing still: the later of two in a row
    between which it did not turn. On a loaded machine the screen can lag behind the keys by
    a few frames, so the paddle may still be turning just after a key is released."""
    @step(f"screenshot {name!r} once the view stands still")
    def run(game):
        deadline = time.monotonic() + STILL_TIMEOUT
        game.ensure_running(f"taking the screenshot {name!r}")
        previous = game.screenshot()
        while time.monotonic() < deadline:
            game.ensure_running(f"taking the screenshot {name!r}")
            shot = game.screenshot()
            turn, _ = paddle_turn(previous, shot)
            if turn == 0:
                game.shots[name] = shot
                return
            previous = shot
        raise Failure(f"the view still turned {STILL_TIMEOUT:g} s after the last key")
    return run


def hold_key_watching_memory(key, seconds):
    """Holds a key for `seconds` while reading the game's resident memory, and on until the
    memory has stopped growing. Fails when it passes the limit or keeps growing: the balls
    double with every repeat of the key, and only their limit stops them."""
    @step(f"hold {key} for {seconds:g} s with the resident memory under {MEMORY_LIMIT_MIB} MiB "
          f"and levelling off")
    def run(game):
        in_play = game.resident_mib()
        key_down(key)(game)
        began = time.monotonic()
        samples = []
        while True:
            game.ensure_running(f"{key} is held")
            now, mib = time.monotonic() - began, game.resident_mib()
            if mib is not None:
                samples.append((now, mib))
                if mib > MEMORY_LIMIT_MIB:
                    raise Failure(f"resident memory reached {mib:.0f} MiB after {now:.1f} s of "
                                  f"holding {key}")
            recent = [m for t, m in samples if t >= now - MEMORY_LEVEL_WINDOW]
            if now >= seconds and max(recent) <= min(recent) * MEMORY_LEVEL_RATIO:
                break
            if now >= seconds + MEMORY_LEVEL_TIMEOUT:
                raise Failure(f"resident memory still grows after {now:.1f} s of holding {key}: "
                              f"{min(recent):.0f} to {max(recent):.0f} MiB within the last "
                              f"{MEMORY_LEVEL_WINDOW:g} s")
            time.sleep(POLL_INTERVAL)
        game.notes.append(f"resident memory: {in_play:.0f} MiB in play, peak "
                          f"{max(m for _, m in samples):.0f} MiB while {key} was held "
                          f"{time.monotonic() - began:.1f} s ({len(samples)} readings)")
    return run


def expect_no_shader_line(count):
    """Standard error holds `count` lines saying that the shader renderer cannot be had, and
    with one, it is the whole of standard error."""
    prefix = "cirkulon: no shader renderer: "

    @step(f"standard error says {count} time(s) {prefix!r}...")
    def run(game):
        lines = game.stderr().splitlines()
        said = [line for line in lines if line.startswith(prefix) and line[len(prefix):].strip()]
        if len(said) != count or (count == 1 and len(lines) != 1):
            raise Failure(f"stderr is {game.stderr()!r}")
    return run


def start_play():
    return [press(1, *START_POINT), expect_play()]


def turning(keys_first, key, sense):
    """Once the bricks have landed, half a second of holding `key` turns the view."""
    return [*start_play(), expect_running(LANDING_TIME), *keys_first,
            snapshot_still("before"), hold_key(key, TURN_TIME), snapshot_still("after"),
            expect_view_turn("before", "after", sense)]


INVERT = [tap_keys("h")]

SCENARIOS = [
    Scenario("start-up", [*start_play(), expect_field()]),
    Scenario("no-key-no-turn", [*start_play(), expect_running(LANDING_TIME), snapshot("before"),
                                expect_running(TURN_TIME), snapshot("after"),
                                expect_view_turn("before", "after", "still")]),
    Scenario("turn-right", turning([], "Right", "right")),
    Scenario("turn-left", turning([], "Left", "left")),
    Scenario("inverted-turn-right", turning(INVERT, "Right", "left")),
    Scenario("inverted-turn-left", turning(INVERT, "Left", "right")),
    # The ball reaches the paddle's ring some 0.6 s into play, while the paddle is turned away.
    Scenario("lose-the-ball", [*start_play(), hold_key("Right", TURN_TIME), expect_running(1.0),
                               *lose_and_leave(LOSS_TIMEOUT), expect_score_line(),
                               expect_no_files_written()]),
    # Escape while D still repeats: the input is still read within the time of a few frames.
    Scenario("split-load", [*start_play(), hold_key_watching_memory("d", LOAD_TIME),
                            key_down("Escape"), expect_exit(0, within=QUIT_TIMEOUT)]),
    # The shader renderer draws play, and says nothing; where OpenGL 2.0 cannot be had, it
    # says why in one line and the classic plays.
    Scenario("shader-renderer",
             [*start_play(), expect_field(), expect_no_shader_line(0), key_down("Escape"),
              expect_exit(0, within=QUIT_TIMEOUT)],
             args=["--renderer", "shader"]),
    Scenario("shader-renderer-without-opengl-2",
             [*start_play(), expect_field(), expect_no_shader_line(1), key_down("Escape"),
              expect_exit(0, within=QUIT_TIMEOUT)],
             args=["--renderer", "shader"], env={"MESA_GL_VERSION_OVERRIDE": "1.4"}),
    Scenario("no-display",
             [expect_exit(1, within=BAD_SETTING_TIMEOUT),
              expect_output_line("stdout", "SDL_Init: "),
              expect_output_line("stderr", "cirkulon: no display: "), expect_no_files_written()],
             display=False),
    # Mesa without its software driver, as when libgl1-mesa-dri is missing. The title screen
    # needs no OpenGL on either SDL 1.2 (sdl12-compat is told to draw it in software), so it
    # shows; play does, and the X server refuses its context: Xlib ends the game inside SDL,
    # after libGL's own errors, and the game says what is missing.
    Scenario("no-opengl-driver",
             [press(1, *START_POINT), expect_exit(1, within=BAD_SETTING_TIMEOUT),
              expect_output_line("stderr", "libGL error: "),
              expect_output_line("stderr", "cirkulon: the window could not get OpenGL, "),
              expect_no_files_written()],
             env={"LIBGL_DRIVERS_PATH": "/nonexistent"}),
]

if __name__ == "__main__":
    sys.exit(main(SCENARIOS))
