#!/usr/bin/python3
"""run_trace.py: runs cirkulon-replay on a trace or an error case and compares its output exactly.

  run_trace.py trace TOOL TIMELINE EXPECTED   the dump lines must equal EXPECTED, byte for byte,
                                              with the timeline named and on standard input
  run_trace.py happenings TOOL TIMELINE EXPECTED   the --happenings lines, one a pass, must equal
                                              EXPECTED, byte for byte
  run_trace.py recording TOOL FILE            a real game's recording replays to its recorded end,
                                              which the tool says in one line
  run_trace.py cut TOOL FILE                  the same recording without its end, as a game that
                                              crashed leaves it, and cut short, and torn in its
                                              last line as a crash or a power loss tears it: the
                                              tool says in one line how far each replays
  run_trace.py case TOOL TABLE NAME           one case of the table of timeline faults
  run_trace.py usage TOOL                     the tool's own command line
"""
import json
import os
import re
import subprocess
import sys
import tempfile

TIMEOUT_S = 60


def run(tool, args, stdin_text=None):
    return subprocess.run([tool] + args, input=stdin_text, capture_output=True, text=True,
                          timeout=TIMEOUT_S)


def first_difference(expected, actual, path=""):
    """The key path of the first value that differs, numbers compared as written."""
    if type(expected) is not type(actual):
        return path or "(top)"
    if isinstance(expected, dict):
        for key in list(expected) + [k for k in actual if k not in expected]:
            if key not in expected or key not in actual:
                return f"{path}.{key}".lstrip(".")
            found = first_difference(expected[key], actual[key], f"{path}.{key}")
            if found:
                return found
        if list(expected) != list(actual):
            return (path or "(top)") + " (key order)"
        return None
    if isinstance(expected, list):
        for i, (e, a) in enumerate(zip(expected, actual)):
            found = first_difference(e, a, f"{path}[{i}]")
            if found:
                return found
        if len(expected) != len(actual):
            return f"{path} (length {len(expected)} expected, {len(actual)} written)"
        return None
    return None if expected == actual else (path or "(top)")


def value_at(document, path):
    try:
        value = document
        for part in path.replace("]", "").replace("[", ".").split("."):
            if part:
                value = value[int(part)] if isinstance(value, list) else value[part]
        return value
    except (KeyError, IndexError, ValueError, TypeError):
        return "?"


def explain_mismatch(expected_text, actual_text):
    expected_lines = expected_text.splitlines()
    actual_lines = actual_text.splitlines()
    for number, (e, a) in enumerate(zip(expected_lines, actual_lines), start=1):
        if e == a:
            continue
        try:
            # Numbers are kept as written, so -0 and 0 still differ.
            e_doc = json.loads(e, parse_int=str, parse_float=str)
            a_doc = json.loads(a, parse_int=str, parse_float=str)
        except json.JSONDecodeError:
            return f"output line {number} is not JSON: {a[:200]}"
        path = (first_difference(e_doc, a_doc) or "(formatting)").lstrip(".")
        return (f"output line {number} differs first at {path}: expected "
                f"{value_at(e_doc, path)}, written {value_at(a_doc, path)}")
    return f"{len(expected_lines)} lines expected, {len(actual_lines)} written"


def check_trace(tool, timeline, expected_file):
    with open(expected_file, encoding="utf-8") as f:
        expected = f.read()
    with open(timeline, encoding="utf-8") as f:
        script = f.read()
    faults = []
    for how, result in (("named", run(tool, [timeline])), ("on stdin", run(tool, [], script))):
        if result.returncode != 0:
            faults.append(f"timeline {how}: exit status {result.returncode}, expected 0")
        if result.stderr:
            faults.append(f"timeline {how}: standard error: {result.stderr.strip()}")
        if result.stdout != expected:
            faults.append(f"timeline {how}: " + explain_mismatch(expected, result.stdout))
    return faults


def check_happenings(tool, timeline, expected_file):
    with open(expected_file, encoding="utf-8") as f:
        expected = f.read().splitlines()
    result = run(tool, ["--happenings", timeline])
    faults = []
    if result.returncode != 0 or result.stderr:
        faults.append(f"exit status {result.returncode}, standard error {result.stderr.strip()!r}")
    written = result.stdout.splitlines()
    for number, (e, a) in enumerate(zip(expected, written), start=1):
        if e != a:
            faults.append(f"pass {number}: expected {e[:200]!r}, written {a[:200]!r}")
            break
    if len(expected) != len(written):
        faults.append(f"{len(expected)} passes expected, {len(written)} written")
    return faults


def check_recording(tool, path):
    result = run(tool, [path])
    said = re.fullmatch(r"(.+): the replay reaches the recorded end \((\d+ min )?\d+ s of play, "
                        r"\d+( \d{3})* pass(es)?\)\n", result.stdout)
    if result.returncode != 0 or result.stderr or not said or said.group(1) != path:
        return [f"exit status {result.returncode}, standard output {result.stdout[:200]!r}, "
                f"standard error {result.stderr.strip()[:200]!r}"]
    return []


REACHED = r"\((?:\d+ min )?\d+ s of play, \d+(?: \d{3})* pass(?:es)?\)"


def time_text(ms):
    """Milliseconds of play as the tool writes them: '2 min 14 s', '4 s'."""
    seconds = ms // 1000
    return (f"{seconds // 60} min " if seconds >= 60 else "") + f"{seconds % 60} s"


def passes_text(count):
    return f"{count:,}".replace(",", " ") + (" pass" if count == 1 else " passes")


# What a crash leaves after a recording's last whole line: a line cut short, the NULs of blocks
# that a power loss never wrote, or both.
TORN_TAILS = (("cut-line", "pa"), ("nuls", "\0" * 4096),
              ("cut-line-and-nuls", "reads 1" + "\0" * 4096))


def check_cut(tool, path):
    """A recording that has lost its end and state lines, as a crashed game leaves it, replays
    through its game's own end with the figures of the whole recording; cut after a pass half
    way, it replays to there, with the passes it holds and the time of play that a dump at that
    point shows, torn after that pass too, and torn in its state line after its end. --json
    writes what it writes for any timeline without dumps (the one torn after its end writes
    the replayed end state, as for a whole recording)."""
    whole = run(tool, [path])
    figures = re.fullmatch(r".+: the replay reaches the recorded end (" + REACHED + r")\n",
                           whole.stdout)
    if whole.returncode != 0 or figures is None:
        return [f"the whole recording: status {whole.returncode}, {whole.stdout[:200]!r}"]
    with open(path, encoding="utf-8") as f:
        lines = [line for line in f.read().splitlines(keepends=True)
                 if line.split()[:1] not in (["end"], ["state"])]
    half = max(i for i, line in enumerate(lines[:len(lines) // 2]) if line.split()[:1] == ["pass"])
    cut = lines[:half + 1]
    passes = sum(int(w[1]) if len(w) > 1 else 1 for w in map(str.split, cut) if w[:1] == ["pass"])
    dumped = run(tool, [], "".join(cut) + "dump\n")  # a dump line makes it a hand-written one
    try:
        state = json.loads(dumped.stdout)
        played = (state["last_tick"] - state["start_tick"]) % 2**32
    except (ValueError, KeyError):
        return [f"the cut recording with a dump: {dumped.stdout[:200]!r}"]
    with open(path, encoding="utf-8") as f:
        whole_lines = f.read().splitlines(keepends=True)
    state_line = next(i for i, line in enumerate(whole_lines) if line.startswith("state "))
    cases = [("no-end.rec", "".join(lines),
              f"the recording has no end; its game ends in the replay {figures.group(1)}",
              '{"exit":0}\n'),
             ("cut.rec", "".join(cut),
              f"the recording has no end; the replay runs through it "
              f"({time_text(played)} of play, {passes_text(passes)})", "")]
    cases += [(f"torn-{tail_name}.rec", "".join(cut) + tail,
               f"the recording has no end; the replay runs through it to line {len(cut)}, where "
               f"the file is cut short ({time_text(played)} of play, {passes_text(passes)})", "")
              for tail_name, tail in TORN_TAILS]
    cases.append(("torn-state.rec",
                  "".join(whole_lines[:state_line]) + whole_lines[state_line][:60],
                  f"the recording is cut short at line {state_line + 1}, its state lost; the "
                  f"replay reaches the recorded end {figures.group(1)}", None))
    faults = []
    with tempfile.TemporaryDirectory() as directory:
        for name, text, said, json_said in cases:
            file = os.path.join(directory, name)
            with open(file, "w", encoding="utf-8") as f:
                f.write(text)
            for how, result, shown in (("named", run(tool, [file]), file),
                                       ("on stdin", run(tool, [], text), "standard input")):
                if result.returncode != 0 or result.stderr or \
                        result.stdout != f"{shown}: {said}\n":
                    faults.append(f"{name} {how}: status {result.returncode}, standard output "
                                  f"{result.stdout[:200]!r}, standard error "
                                  f"{result.stderr.strip()[:200]!r}; expected {said!r}")
            result = run(tool, ["--json", file])
            if json_said is not None and (result.returncode != 0 or result.stdout != json_said):
                faults.append(f"{name} --json: status {result.returncode}, "
                              f"{result.stdout[:200]!r}, expected {json_said!r}")
    return faults


def read_case(table, name):
    """The case's timeline text and what it expects: ("error", message) or ("ok", None)."""
    lines = []
    inside = False
    with open(table, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if line.startswith("case "):
                inside = line[5:].strip() == name
            elif inside and (line == "|" or line.startswith("| ")):
                lines.append(line[2:])
            elif inside and line.startswith("error "):
                return "\n".join(lines) + ("\n" if lines else ""), ("error", line[6:])
            elif inside and line == "ok":
                return "\n".join(lines) + ("\n" if lines else ""), ("ok", None)
    raise SystemExit(f"no case {name} in {table}")


def check_case(tool, table, name):
    script, (kind, message) = read_case(table, name)
    result = run(tool, [], script)
    faults = []
    if kind == "error":
        if result.returncode != 2:
            faults.append(f"exit status {result.returncode}, expected 2")
        if result.stderr != message + "\n":
            faults.append(f"standard error {result.stderr!r}, expected {message + chr(10)!r}")
        if result.stdout:
            faults.append(f"something ran: standard output {result.stdout[:200]!r}")
    else:
        if result.returncode != 0 or result.stderr:
            faults.append(f"exit status {result.returncode}, standard error {result.stderr!r}")
    return faults


USAGE = "usage: cirkulon-replay [--json] [--happenings] [TIMELINE]\n"


def check_usage(tool):
    faults = []
    result = run(tool, ["--unknown"])
    if result.returncode != 2 or result.stderr != USAGE:
        faults.append(f"an unknown option: status {result.returncode}, stderr {result.stderr!r}")
    result = run(tool, ["a.timeline", "b.timeline"])
    if result.returncode != 2 or result.stderr != USAGE:
        faults.append(f"two arguments: status {result.returncode}, stderr {result.stderr!r}")
    result = run(tool, ["/nonexistent/none.timeline"])
    if result.returncode != 2 or not result.stderr.startswith(
            "cirkulon-replay: cannot open /nonexistent/none.timeline: "):
        faults.append(f"missing file: status {result.returncode}, stderr {result.stderr!r}")
    if result.stdout:
        faults.append(f"missing file wrote {result.stdout!r}")
    return faults


def main(argv):
    if len(argv) == 5 and argv[1] == "trace":
        faults = check_trace(argv[2], argv[3], argv[4])
    elif len(argv) == 5 and argv[1] == "happenings":
        faults = check_happenings(argv[2], argv[3], argv[4])
    elif len(argv) == 4 and argv[1] == "recording":
        faults = check_recording(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "cut":
        faults = check_cut(argv[2], argv[3])
    elif len(argv) == 5 and argv[1] == "case":
        faults = check_case(argv[2], argv[3], argv[4])
    elif len(argv) == 3 and argv[1] == "usage":
        faults = check_usage(argv[2])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
