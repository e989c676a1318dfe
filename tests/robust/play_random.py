#!/usr/bin/python3
"""play_random.py: random play of the game's logic: seeded timelines through cirkulon-replay,
every dump checked.

  play_random.py --tool REPLAY --seeds FIRST:LAST [--passes N] [--jobs J] [--timeout S]
                 [--min-passes M] [--artifacts DIR]

Runs every seed from FIRST to LAST (both included), each a timeline of about N passes, on J
processes at once. A run that takes longer than S seconds counts as a hang. With --min-passes,
seeds keep coming after LAST until at least M passes have been checked in total. The timeline
of every failing seed is saved in DIR (if given) for replaying by hand; a failing seed is also
re-made by `random_timeline.py SEED N`. Exits 1 when any seed fails.
"""

import argparse
import concurrent.futures
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import check_dumps  # noqa: E402
import random_timeline  # noqa: E402


def play(tool, seed, passes, timeout):
    text = random_timeline.generate(seed, passes)
    started = time.monotonic()
    done = check_dumps.run_tool(tool, text, timeout)
    seconds = time.monotonic() - started
    if done is None:
        return seed, [f"the replay did not end within {timeout} s"], None, seconds, text
    faults, figures = check_dumps.check_run(text, done.returncode, done.stdout, done.stderr)
    return seed, faults, figures, seconds, text


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--seeds", required=True)
    parser.add_argument("--passes", type=int, default=3000)
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--timeout", type=float, default=300)
    parser.add_argument("--min-passes", type=int, default=0)
    parser.add_argument("--artifacts")
    args = parser.parse_args(argv[1:])
    first, _, last = args.seeds.partition(":")
    first, last = int(first), int(last or first)

    started = time.monotonic()
    totals = {"seeds": 0, "passes": 0, "dumps": 0, "ended": 0, "crossed_2_24": 0,
              "crossed_2_32": 0}
    most_balls, widest_turn, slowest, failures = 0, 0.0, (0.0, None), []
    next_seed = first

    def more_wanted():
        return next_seed <= last or totals["passes"] < args.min_passes

    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        running = set()
        while running or more_wanted():
            while more_wanted() and len(running) < 2 * args.jobs:
                running.add(pool.submit(play, args.tool, next_seed, args.passes, args.timeout))
                next_seed += 1
            done, running = concurrent.futures.wait(
                running, return_when=concurrent.futures.FIRST_COMPLETED)
            for future in done:
                seed, faults, figures, seconds, text = future.result()
                totals["seeds"] += 1
                if figures:
                    for key in ("passes", "dumps"):
                        totals[key] += figures[key]
                    for key in ("ended", "crossed_2_24", "crossed_2_32"):
                        totals[key] += figures[key]
                    most_balls = max(most_balls, figures["most_balls"])
                    widest_turn = max(widest_turn, figures["widest_turn"])
                if args.min_passes and totals["seeds"] % 100 == 0:
                    print(f"... {totals['seeds']} seeds, {totals['passes']} passes checked, "
                          f"{time.monotonic() - started:.0f} s", flush=True)
                if seconds > slowest[0]:
                    slowest = (seconds, seed)
                if faults:
                    failures.append((seed, faults))
                    print(f"seed {seed}: FAILED", flush=True)
                    for fault in faults:
                        print(f"  {fault}", flush=True)
                    if args.artifacts:
                        os.makedirs(args.artifacts, exist_ok=True)
                        path = os.path.join(args.artifacts, f"seed-{seed}.timeline")
                        with open(path, "w", encoding="utf-8") as f:
                            f.write(text)
                        print(f"  timeline saved as {path}", flush=True)

    elapsed = time.monotonic() - started
    print(f"{totals['seeds']} seeds (from {first}), {totals['passes']} passes and "
          f"{totals['dumps']} dumps checked, {totals['ended']} games ended by the game, "
          f"clock crossed 2^24 in {totals['crossed_2_24']} and 2^32 in {totals['crossed_2_32']}, "
          f"at most {most_balls} balls, paddle angle up to {widest_turn:.4g} degrees, "
          f"{elapsed:.1f} s "
          f"(slowest seed {slowest[1]}: {slowest[0]:.1f} s), {len(failures)} seeds failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
