#!/usr/bin/python3
"""soak.py: the real program played for minutes with random real input, its memory watched.

  soak.py --game GAME --picture MENU_BMP --seconds S [--seed N] [--valgrind DIR]

The display must be up (tests/e2e/with-xvfb starts a private one). The game starts in a fresh
working directory with the title picture; SPACE starts play; then, for S seconds, X input as a
restless player gives it: the turn keys held for a moment or a while (sometimes both), bonus
keys tapped, D held so that the key repeat splits the balls up to their limit, mouse clicks and
other keys anywhere in the window; and, as most players do, D held for a moment every few
seconds to keep the field full. Escape ends it. The game must exit with status 0 and write
nothing on standard error. When every ball is lost, the game over stands until the random
input (SPACE, a click) takes the game back to its title and into the next game, all in the one
process; a click on QUIT there ends it with status 0, and the next process starts, until the
time is up.

The resident memory of the game (VmRSS) is sampled every second; the peak (VmHWM) and the trend
(least-squares slope over each game's samples after its first 20 s) are printed.

With --valgrind each game runs under valgrind's memcheck (with Mesa's softpipe, which valgrind
follows), its report written as XML into DIR; the blocks definitely lost are counted, and any
the game's own code allocated (the first frame past the allocator lies in src/) fail the run,
as does any other error (an invalid read, a jump on an uninitialised value) with the game's
code on its stack.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

CAPTION = "Cirkulon by Talmer & Vesk'"
TOOL_TIMEOUT = 15.0
BONUS_KEYS = ["d", "f", "g", "h", "Up", "Down"]
OTHER_KEYS = ["a", "z", "space", "Return", "Tab", "shift+d", "ctrl+g", "F1", "1", "Page_Up"]
WARM_UP_S = 20.0


class Failure(Exception):
    pass


def xdotool(*args, check=False):
    done = subprocess.run(["xdotool", *args], capture_output=True, timeout=TOOL_TIMEOUT,
                          stdin=subprocess.DEVNULL)
    if check and done.returncode != 0:
        raise Failure(f"xdotool {' '.join(args)}: {done.stderr.decode(errors='replace')}")
    return done.stdout.decode()


def game_window():
    found = xdotool("search", "--maxdepth", "1", "--onlyvisible", "--name", CAPTION).split()
    return int(found[-1]) if found else None


def memory_kb(pid):
    """VmRSS and VmHWM of a process, in kB (None once it is gone)."""
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as f:
            fields = dict(line.split(":", 1) for line in f if ":" in line)
        return int(fields["VmRSS"].split()[0]), int(fields["VmHWM"].split()[0])
    except (OSError, KeyError, ValueError):
        return None


def slope_kb_per_min(samples):
    """Least-squares slope of (seconds, kB) samples, in kB a minute."""
    if len(samples) < 3:
        return 0.0
    n = len(samples)
    mean_t = sum(t for t, _ in samples) / n
    mean_m = sum(m for _, m in samples) / n
    spread = sum((t - mean_t) ** 2 for t, _ in samples)
    if spread == 0:
        return 0.0
    return 60 * sum((t - mean_t) * (m - mean_m) for t, m in samples) / spread


class Player:
    """Random real input, as the X server delivers it to the window under the pointer."""

    def __init__(self, rng):
        self.rng = rng
        self.held = {}  # key -> time to release it
        self.actions = 0
        self.next_split = 0.0

    def new_game(self, now):
        self.next_split = now

    def point(self):
        # No window manager gives the window the focus: keys go to the window under the pointer,
        # which stands at the screen's top-left corner.
        return str(self.rng.randint(5, 634)), str(self.rng.randint(5, 474))

    def act(self, now):
        rng = self.rng
        for key, until in list(self.held.items()):
            if now >= until:
                xdotool("mousemove", *self.point(), "keyup", key)
                del self.held[key]
        if now >= self.next_split and "d" not in self.held:
            # Like most players, keep the field full: D held for a moment, again and again.
            self.hold("d", now + rng.uniform(0.3, 1.5))
            self.next_split = now + rng.uniform(0.3, 1.0)
            self.actions += 1
            return
        choice = rng.random()
        if choice < 0.30:
            key = rng.choice(["Left", "Right"])
            if key not in self.held:
                # A moment or a while; sometimes the other one joins it.
                self.hold(key, now + rng.choice([0.1, 0.3, 0.8, 2.0, 4.0]))
        elif choice < 0.55:
            xdotool("mousemove", *self.point(), "key", rng.choice(BONUS_KEYS))
        elif choice < 0.62:
            if "d" not in self.held:
                self.hold("d", now + rng.uniform(0.2, 1.5))
        elif choice < 0.80:
            xdotool("mousemove", *self.point(), "click", str(rng.randint(1, 5)))
        elif choice < 0.90:
            xdotool("mousemove", *self.point(), "key", rng.choice(OTHER_KEYS))
        else:
            xdotool("mousemove", *self.point())
        self.actions += 1

    def hold(self, key, until):
        xdotool("mousemove", *self.point(), "keydown", key)
        self.held[key] = until

    def let_go(self):
        for key in list(self.held):
            xdotool("keyup", key)
        self.held.clear()


def start_game(args, workdir):
    command = [args.game]
    # The high scores of the soak's games stay in its own folder, out of the real home.
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(workdir, "data"))
    # No sound card here: the sound goes to SDL's dummy device, not through ALSA's libraries.
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    if args.valgrind:
        env["LIBGL_ALWAYS_SOFTWARE"] = "1"
        env["GALLIUM_DRIVER"] = "softpipe"
        command = ["valgrind", "--tool=memcheck", "--leak-check=full", "--num-callers=40",
                   "--xml=yes", f"--xml-file={args.valgrind}/game-%p.xml", args.game]
    err = open(os.path.join(workdir, "stderr.txt"), "wb")
    out = open(os.path.join(workdir, "stdout.txt"), "wb")
    process = subprocess.Popen(command, cwd=workdir, stdin=subprocess.DEVNULL, stdout=out,
                               stderr=err, env=env)
    return process


def wait_for_window(process, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise Failure(f"the game ended with status {process.returncode} before its window")
        if game_window() is not None:
            return
        time.sleep(0.2)
    raise Failure(f"no window within {seconds:.0f} s")


def play_one_game(args, player, end_time, report):
    workdir = tempfile.mkdtemp(prefix="soak.")
    shutil.copy(args.picture, os.path.join(workdir, "menu.bmp"))
    process = start_game(args, workdir)
    slow = 20 if args.valgrind else 1
    samples = []
    peak = 0
    ended_by_game = False
    try:
        wait_for_window(process, 30.0 * slow)
        time.sleep(1.0 * slow)
        xdotool("mousemove", "320", "240", "key", "space", check=True)
        started = time.monotonic()
        next_sample = started
        player.new_game(started)
        while time.monotonic() < end_time:
            now = time.monotonic()
            if process.poll() is not None:
                ended_by_game = True
                break
            if now >= next_sample:
                sample = memory_kb(process.pid)
                if sample:
                    samples.append((now - started, sample[0]))
                    peak = max(peak, sample[1])
                next_sample += 1.0
            player.act(now)
            time.sleep(player.rng.uniform(0.02, 0.3))
        player.let_go()
        if not ended_by_game:
            sample = memory_kb(process.pid)
            if sample:
                peak = max(peak, sample[1])
            xdotool("mousemove", "320", "240", "key", "Escape", check=True)
        status = process.wait(timeout=(600 if args.valgrind else 15))
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    with open(os.path.join(workdir, "stderr.txt"), "rb") as f:
        stderr = f.read().decode(errors="replace")
    if status != 0:
        raise Failure(f"exit status {status}; stderr {stderr[-2000:]!r}")
    if stderr.strip() and not args.valgrind:
        raise Failure(f"standard error: {stderr[-2000:]!r}")
    played = samples[-1][0] if samples else 0.0
    settled = [s for s in samples if s[0] >= WARM_UP_S]
    report.append({
        "seconds": played, "ended_by_game": ended_by_game, "samples": len(samples),
        "settled_kb": settled[0][1] if settled else 0,
        "last_kb": samples[-1][1] if samples else 0, "peak_kb": peak,
        "settled_range": (min(m for _, m in settled), max(m for _, m in settled)) if settled
        else (0, 0),
        "slope": slope_kb_per_min(settled),
    })
    shutil.rmtree(workdir, ignore_errors=True)


ALLOCATORS = ("malloc", "calloc", "realloc", "strdup", "operator new", "operator new[]")


def definitely_lost(xml_paths):
    """(blocks lost in all, bytes, [(bytes, stack)] of the blocks the game's own code
    allocated: the first frame past the allocator lies in src/)."""
    total_blocks = total_bytes = 0
    ours = []
    for xml_path in xml_paths:
        for error in ET.parse(xml_path).getroot().iter("error"):
            if error.findtext("kind") != "Leak_DefinitelyLost":
                continue
            leaked = error.find("xwhat")
            size = int(leaked.findtext("leakedbytes", "0")) if leaked is not None else 0
            blocks = int(leaked.findtext("leakedblocks", "0")) if leaked is not None else 0
            total_blocks += blocks
            total_bytes += size
            frames = [(frame.findtext("fn") or "?",
                       (frame.findtext("dir") or "") + "/" + (frame.findtext("file") or ""),
                       frame.findtext("line") or "") for frame in error.iter("frame")]
            callers = [f for f in frames if not f[0].startswith(ALLOCATORS)]
            if callers and "/src/" in callers[0][1]:
                ours.append((size, [f"{fn} {where}:{line}" for fn, where, line in frames]))
    return total_blocks, total_bytes, ours


def other_errors(xml_paths):
    """[(kind, what, in the game's code)] of every error that is not a leak: an invalid read or
    write, a jump on an uninitialised value, ... It is the game's when a frame lies in src/."""
    found = []
    for xml_path in xml_paths:
        for error in ET.parse(xml_path).getroot().iter("error"):
            kind = error.findtext("kind") or "?"
            if kind.startswith("Leak_"):
                continue
            ours = any("/src/" in (frame.findtext("dir") or "") for frame in error.iter("frame"))
            found.append((kind, error.findtext("what") or "", ours))
    return found


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", required=True)
    parser.add_argument("--picture", required=True)
    parser.add_argument("--seconds", type=float, required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--valgrind", metavar="DIR")
    args = parser.parse_args(argv[1:])

    player = Player(random.Random(args.seed))
    started = time.monotonic()
    end_time = started + args.seconds
    report = []
    try:
        # A game takes a while to start (valgrind's much longer): none starts in the last moments.
        last_start = end_time - (60 if args.valgrind else 15)
        while not report or time.monotonic() < last_start:
            play_one_game(args, player, end_time, report)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print(f"FAILED: {failure}")
        return 1

    for i, game in enumerate(report, start=1):
        how = "QUIT clicked, status 0" if game["ended_by_game"] else "Escape, status 0"
        line = (f"game {i}: {game['seconds']:.0f} s, {how}; RSS {game['last_kb']} kB at the end, "
                f"peak {game['peak_kb']} kB")
        if game["settled_kb"]:
            line += (f"; after the first {WARM_UP_S:.0f} s between {game['settled_range'][0]} "
                     f"and {game['settled_range'][1]} kB, trend {game['slope']:+.1f} kB/min "
                     f"over {game['samples']} samples")
        print(line)
    print(f"{len(report)} games in {time.monotonic() - started:.0f} s, {player.actions} inputs, "
          f"peak RSS {max(game['peak_kb'] for game in report)} kB")
    if args.valgrind:
        reports = sorted(os.path.join(args.valgrind, name) for name in os.listdir(args.valgrind)
                         if name.endswith(".xml"))
        blocks, size, ours = definitely_lost(reports)
        print(f"valgrind: {size} bytes definitely lost in {blocks} blocks, "
              f"{len(ours)} records from the game's own code")
        for leaked, frames in ours:
            print(f"  {leaked} bytes:\n    " + "\n    ".join(frames[:12]))
        errors = other_errors(reports)
        kinds = sorted({kind for kind, _, _ in errors})
        in_game = [(kind, what) for kind, what, mine in errors if mine]
        print(f"valgrind: {len(errors)} other errors ({', '.join(kinds) or 'none'}), "
              f"{len(in_game)} with the game's own code on the stack")
        for kind, what in in_game:
            print(f"  {kind}: {what}")
        if ours or in_game:
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
