#!/usr/bin/python3
"""run_expectations.py: runs a timeline through cirkulon-replay and checks the values its
comments expect after each dump.

  run_expectations.py TOOL TIMELINE

A line "# expect PATH VALUE" belongs to the last `dump` above it. PATH names a value of that
dump: keys and list indexes joined by dots (player.theta, balls.0.pos.0), or len(PATH) for
the length of a list. A whole-number VALUE must match exactly; any other VALUE is compared as
the 32-bit float nearest it, with the dump's number read back as the float it was written from.
Every dump must also pass the checks of check_dumps.py.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import check_dumps  # noqa: E402

TIMEOUT_S = 60


def expectations(text):
    """For each dump of the timeline, in order, its (line number, path, value) expectations."""
    per_dump = []
    for number, line in enumerate(text.splitlines(), start=1):
        words = line.split()
        if words[:1] == ["dump"]:
            per_dump.append([])
        elif words[:2] == ["#", "expect"]:
            if not per_dump or len(words) != 4:
                raise SystemExit(f"line {number}: an expectation needs a dump above it, a path "
                                 f"and a value")
            per_dump[-1].append((number, words[2], words[3]))
    return per_dump


def value_at(dump, path):
    if path.startswith("len(") and path.endswith(")"):
        return len(value_at(dump, path[4:-1]))
    value = dump
    for part in path.split("."):
        value = value[int(part)] if isinstance(value, list) else value[part]
    return value


def matches(actual, wanted):
    if not isinstance(actual, (int, float)):
        return False
    if isinstance(actual, int) and wanted.lstrip("-").isdigit():
        return actual == int(wanted)
    return check_dumps.f32(actual) == check_dumps.f32(float(wanted))


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    text, done = check_dumps.replay_file(argv[1], argv[2], TIMEOUT_S)
    if done is None:
        return 1
    faults, _ = check_dumps.check_run(text, done.returncode, done.stdout, done.stderr)
    lines = done.stdout.splitlines()
    per_dump = expectations(text)
    if len(lines) != len(per_dump):
        faults.append(f"{len(lines)} output lines for {len(per_dump)} dumps")
    for dump_line, wanted in zip(lines, per_dump):
        dump = json.loads(dump_line)
        for number, path, value in wanted:
            try:
                actual = value_at(dump, path)
            except (KeyError, IndexError, ValueError, TypeError):
                faults.append(f"line {number}: the dump has no {path}")
                continue
            if not matches(actual, value):
                shown = check_dumps.f32(actual) if isinstance(actual, float) else actual
                faults.append(f"line {number}: {path} is {shown!r}, expected {value}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
