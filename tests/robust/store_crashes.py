#!/usr/bin/python3
"""store_crashes.py: the high-score store through a crash at every moment of a game's entry, and
under a clock set far from today.

  store_crashes.py kills STORE_GAME   ten games of 20 points fill the table; then a game of 60 is
                                      killed with SIGKILL at each system call of its end-of-game
                                      write in turn (strace's fault injection, one run each, from
                                      the pass that ends play to the entry's last step), and a
                                      start after each must find the game in the table, entered
                                      whole or recovered, the game it pushed out gone, every
                                      entry's recording there and nothing else left
  store_crashes.py dates STORE_GAME   games ended under faketime in 1965 and in 2040 are entered,
                                      and the starts after them, under either clock or the real
                                      one, read the table the game wrote without calling it
                                      damaged

  store_crashes.py syncs STORE_GAME   measures the end-of-game write of a game entering a full
                                      table, and its four fsync calls, medians of 11 runs
                                      (under strace -ttt -T, which adds a little of its own)

STORE_GAME is tests/robust/store_game.cpp's program. Each case has a data directory of its own.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

TIMEOUT_S = 60
FILLER_MS, FILLER_SCORE = 2200, 20  # a game that touched one brick
GAME_MS, GAME_SCORE = 3400, 60  # one that touched three, the last 800 ms before its end
BEGINS = "/cirkulon-end-of-game-write-begins"
ENDS = "/cirkulon-end-of-game-write-ends"
# A line of strace -f: the process, the call's name, its arguments.
CALL = re.compile(r"^(\d+) +(\w+)\((.*)$")
TABLE_FILES = {"scores.txt", "lock", "scores.txt.new"}  # .new: a write killed before its rename
# The sanitizer build's leak check stops the world with ptrace, which strace holds already; and
# its run-time must come first among the libraries, where faketime puts its own.
SANITIZER_OPTIONS = "detect_leaks=0:verify_asan_link_order=0"
KILL_TRIES = 5
# The traced and the killed runs lay their memory out alike: the sanitizers' run-time reads the
# process's memory map at its start, in a number of reads that follows where the map's pieces
# lie, and so in a number of its own calls before the end-of-game write that changes from one
# randomised layout to the next.
SAME_LAYOUT = ("setarch", "-R")


def run(argv, data, env_extra=None):
    env = dict(os.environ, XDG_DATA_HOME=data, ASAN_OPTIONS=SANITIZER_OPTIONS)
    env.update(env_extra or {})
    return subprocess.run(argv, env=env, capture_output=True, text=True, timeout=TIMEOUT_S)


def check(game, data, env_extra=None, prefix=()):
    """What a start finds once its tidying is done: (files, entries as (score, date, name)), or
    a damaged table's fault."""
    done = run([*prefix, game, "check"], data, env_extra)
    if done.returncode != 0:
        raise SystemExit(f"store_game check: status {done.returncode}: {done.stderr}")
    files, entries, damaged = set(), [], None
    for line in done.stdout.splitlines():
        kind, _, rest = line.partition(" ")
        if kind == "file":
            files.add(rest)
        elif kind == "entry":
            score, date, name = rest.split()
            entries.append((int(score), date, name))
        elif kind == "damaged":
            damaged = rest
    return files, entries, damaged, done.stderr


def game_calls(trace):
    """The calls that the game's own process made, in a trace of strace -f: (name, its rank
    among the calls of that name so far, its arguments), and whether the process was killed
    after the last of them. strace counts each process's calls on its own: those of the tidying
    that the game's start-up forks are left out."""
    calls, counts, game_pid, killed = [], {}, None, False
    for line in trace.splitlines():
        if line.endswith("+++ killed by SIGKILL +++") and line.split()[0] == game_pid:
            killed = True
        found = CALL.match(line)
        if found is None:
            continue
        pid, name, args = found.groups()
        game_pid = game_pid or pid
        if pid == game_pid:
            counts[name] = counts.get(name, 0) + 1
            calls.append((name, counts[name], args))
    return calls, killed


def end_of_game_write(calls):
    """The calls between the two markers, the end-of-game write."""
    begins = next(i for i, (_, _, args) in enumerate(calls) if BEGINS in args)
    ends = next((i for i, (_, _, args) in enumerate(calls) if ENDS in args), len(calls))
    return calls[begins + 1:ends]


def end_of_game_calls(game, data):
    """Each system call of the end-of-game write, as (name, its rank among the calls of that
    name from the start of the process, the call as traced)."""
    with tempfile.NamedTemporaryFile("r", suffix=".trace") as trace:
        done = run([*SAME_LAYOUT, "strace", "-f", "-qq", "-o", trace.name, game, "play",
                    str(GAME_MS)], data)
        if done.returncode != 0:
            raise SystemExit(f"the traced game: status {done.returncode}: {done.stderr}")
        calls, _ = game_calls(trace.read())
    phase = end_of_game_write(calls)
    if not phase:
        raise SystemExit("the trace shows no end-of-game write between the markers")
    return [(name, rank, f"{name}({args[:100]}") for name, rank, args in phase]


def kill_at(game, filled, data, name, rank, nth):
    """Runs the game on a copy of the filled data directory, killed at the rank-th call of
    `name`, which should be the nth call of that name in its end-of-game write: true when it
    was. The calls of other names around it are not counted: the sanitizers' allocator maps
    memory of its own now and then, at places that follow the lengths of the paths. A build
    whose run-time makes calls of that very name may put the kill elsewhere: it is tried again."""
    for _ in range(KILL_TRIES):
        if os.path.exists(data):
            shutil.rmtree(data)
        shutil.copytree(filled, data)
        with tempfile.NamedTemporaryFile("r", suffix=".trace") as trace:
            run([*SAME_LAYOUT, "strace", "-f", "-qq", "-o", trace.name,
                 f"--inject={name}:signal=KILL:when={rank}", game, "play", str(GAME_MS)], data)
            calls, killed = game_calls(trace.read())
        if not killed or not any(BEGINS in args for _, _, args in calls):
            continue
        write = end_of_game_write(calls)
        if write and write[-1][0] == name and \
                sum(1 for called, _, _ in write if called == name) == nth:
            return True
    return False


def fill(game, data):
    for _ in range(10):
        done = run([game, "play", str(FILLER_MS)], data)
        if done.returncode != 0:
            raise SystemExit(f"a game of {FILLER_SCORE}: status {done.returncode}: {done.stderr}")


def check_kills(game):
    faults = []
    with tempfile.TemporaryDirectory() as scratch:
        filled = os.path.join(scratch, "filled")
        fill(game, filled)
        _, before, _, _ = check(game, filled)
        if [score for score, _, _ in before] != [FILLER_SCORE] * 10:
            raise SystemExit(f"the filled table holds {before!r}")
        traced = os.path.join(scratch, "traced")
        shutil.copytree(filled, traced)
        calls = end_of_game_calls(game, traced)
        print(f"{len(calls)} system calls in the end-of-game write")
        for place, (name, rank, shown) in enumerate(calls):
            data = os.path.join(scratch, f"{name}-{rank}")
            where = f"killed at {shown}: "
            nth = sum(1 for called, _, _ in calls[:place + 1] if called == name)
            if not kill_at(game, filled, data, name, rank, nth):
                faults.append(where + f"the game could not be killed there in {KILL_TRIES} runs")
                continue
            files, entries, damaged, said = check(game, data)
            recordings = {f for f in files if f.endswith(".rec")}
            named = {name for _, _, name in entries}
            if damaged is not None:
                faults.append(where + f"the next start finds the table damaged: {damaged}")
            elif sorted(score for score, _, _ in entries) != [FILLER_SCORE] * 9 + [GAME_SCORE]:
                faults.append(where + f"the next start's table holds {entries!r}; it said "
                              f"{said!r}")
            if named - files:
                faults.append(where + f"entries name missing files: {sorted(named - files)!r}")
            if recordings != named or files - recordings - TABLE_FILES:
                faults.append(where + f"beside the table: {sorted(files)!r}; it names "
                              f"{sorted(named)!r}")
            shutil.rmtree(data)
    return faults


def check_dates(game):
    faults = []
    clocks = [("1965-06-01 12:00:00", "1965-06-01"), ("2040-01-01 12:00:00", "2040-01-01")]
    with tempfile.TemporaryDirectory() as data:
        for when, day in clocks:
            faked = ("faketime", when)
            done = run([*faked, game, "play", str(GAME_MS)], data)
            if done.returncode != 0 or done.stderr:
                faults.append(f"the game under {when}: status {done.returncode}, "
                              f"{done.stderr.strip()!r}")
            for prefix in (faked, ()):
                files, entries, damaged, said = check(game, data, prefix=prefix)
                under = f"after the game of {when}, a start under {' '.join(prefix) or 'the real clock'}"
                if damaged is not None or said or any(f.startswith("scores-damaged") for f in files):
                    faults.append(f"{under}: damaged {damaged!r}, said {said!r}, {sorted(files)!r}")
                if not any(date.startswith(day) and name.startswith(day)
                           for _, date, name in entries):
                    faults.append(f"{under}: no game of {day} in {entries!r}")
    return faults


# A call as strace -ttt -T writes it: when, its name, its arguments, and how long it took.
TIMED_CALL = re.compile(r"^([\d.]+) (\w+)\((.*)\) += .* <([\d.]+)>$")
SYNC_RUNS = 11


def measure_syncs(game):
    whole_ms, syncs_ms = [], []
    with tempfile.TemporaryDirectory() as scratch:
        for run_number in range(SYNC_RUNS):
            data = os.path.join(scratch, str(run_number))
            fill(game, data)
            trace = os.path.join(scratch, f"{run_number}.trace")
            done = run(["strace", "-qq", "-ttt", "-T", "-e", "trace=access,fsync", "-o", trace,
                        game, "play", str(GAME_MS)], data)
            if done.returncode != 0:
                raise SystemExit(f"the traced game: status {done.returncode}: {done.stderr}")
            begun = ended = None
            synced = 0.0
            with open(trace, encoding="utf-8") as lines:
                for line in lines:
                    found = TIMED_CALL.match(line)
                    if found is None:
                        continue
                    when, name, args, took = found.groups()
                    if BEGINS in args:
                        begun = float(when)
                    elif ENDS in args:
                        ended = float(when)
                    elif name == "fsync" and begun is not None and ended is None:
                        synced += float(took)
            whole_ms.append((ended - begun) * 1000)
            syncs_ms.append(synced * 1000)
    for what, figures in (("the end-of-game write", whole_ms), ("its fsync calls", syncs_ms)):
        print(f"{what}: {statistics.median(figures):.2f} ms, median of {SYNC_RUNS} "
              f"({min(figures):.2f} to {max(figures):.2f})")
    return []


def main(argv):
    checks = {"kills": check_kills, "dates": check_dates, "syncs": measure_syncs}
    if len(argv) != 3 or argv[1] not in checks:
        print(__doc__, file=sys.stderr)
        return 2
    faults = checks[argv[1]](argv[2])
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
