#!/usr/bin/python3
"""hostile_files.py: cirkulon-replay and cirkulon --play given files that fight back.

A directory, memory that cannot be read from its start and a file without read permission are
each refused with one line on standard error and status 2, by both programs, before anything
runs. A 100 MB timeline replays in a steady amount of memory as a file (under 64 MB at its
peak), and in under twice its size through a pipe, whose text cannot be read twice; an endless
stream through a pipe stops at the limit of what is held, with a message. The peak memory of each
run is printed.

  hostile_files.py REPLAY_TOOL GAME
"""
import os
import subprocess
import sys
import tempfile
import threading

MIB = 1 << 20
FILE_PEAK_LIMIT = 64 * MIB
TIMEOUT_S = 120


def run(argv, feed=None):
    """Runs argv; returns (status, stdout, stderr, peak resident bytes). feed, when given, is
    called with the child's standard input to write into it from a thread."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        child = subprocess.Popen(argv, stdin=subprocess.PIPE if feed else subprocess.DEVNULL,
                                 stdout=out, stderr=err, env=dict(os.environ, DISPLAY=""))
        writer = None
        if feed:
            writer = threading.Thread(target=feed, args=(child.stdin,))
            writer.start()
        _, wait_status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(wait_status)
        if writer:
            writer.join(TIMEOUT_S)
        out.seek(0)
        err.seek(0)
        return child.returncode, out.read(), err.read().decode(errors="replace"), \
            usage.ru_maxrss * 1024


def write_big_timeline(path, size):
    """A timeline of about size bytes, written a block at a time: the test's own memory stays
    small, since a child counts what it shared with this process before it started."""
    block = b"keydown 275\nreads 1000 3\npass\nkeyup 275\nreads 1001 2\npass\n" * 20000
    with open(path, "wb") as f:
        f.write(b"reads 1\nstart\n")
        for _ in range(size // len(block)):
            f.write(block)


def feed_file(path):
    def feed(stdin):
        try:
            with open(path, "rb") as f:
                while chunk := f.read(MIB):
                    stdin.write(chunk)
        except BrokenPipeError:
            pass
        finally:
            try:
                stdin.close()
            except BrokenPipeError:
                pass
    return feed


def feed_endless(stdin):
    try:
        stdin.write(b"reads 1\nstart\n")
        block = b"pass\n" * (MIB // 5)
        while True:
            stdin.write(block)
    except (BrokenPipeError, ValueError, OSError):
        pass


def refusals(tool, game, workdir):
    unreadable = os.path.join(workdir, "unreadable.rec")
    with open(unreadable, "w") as f:
        f.write("reads 1\nstart\n")
    os.chmod(unreadable, 0)
    cases = [
        ("a directory", workdir, "Is a directory", "read"),
        ("memory unreadable at its start", "/proc/self/mem", "Input/output error", "read"),
    ]
    if os.geteuid() != 0:  # root reads it all the same
        cases.append(("a file without read permission", unreadable, "Permission denied", "open"))
    faults = []
    for what, path, reason, verb in cases:
        for program, argv in (("cirkulon-replay", [tool, path]),
                              ("cirkulon", [game, "--play", path])):
            status, out, err, _ = run(argv)
            said = f"{program}: cannot {verb} {path}: {reason}\n"
            if status != 2 or out or err != said:
                faults.append(f"{what}, {program}: status {status}, stdout {out[:80]!r}, "
                              f"stderr {err[:200]!r} (wanted {said!r})")
    return faults


def memory(tool, workdir):
    faults = []
    big = os.path.join(workdir, "big.timeline")
    write_big_timeline(big, 100 * MIB)
    size = os.path.getsize(big)

    status, _, err, peak = run([tool, big])
    print(f"a {size / MIB:.0f} MB timeline as a file: peak {peak / MIB:.1f} MB, status {status}")
    if status != 0 or err or peak >= FILE_PEAK_LIMIT:
        faults.append(f"as a file: status {status}, stderr {err[:200]!r}, peak {peak} bytes")

    status, _, err, peak = run([tool], feed_file(big))
    print(f"the same through a pipe: peak {peak / MIB:.1f} MB, status {status}")
    if status != 0 or err or peak >= 2 * size:
        faults.append(f"through a pipe: status {status}, stderr {err[:200]!r}, peak {peak} bytes")

    status, _, err, peak = run([tool], feed_endless)
    print(f"an endless stream through a pipe: peak {peak / MIB:.1f} MB, status {status}")
    if status != 2 or "standard input holds more than 256 MiB" not in err:
        faults.append(f"endless: status {status}, stderr {err[:200]!r}")
    return faults


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory() as workdir:
        faults = refusals(argv[1], argv[2], workdir) + memory(argv[1], workdir)
    for fault in faults:
        print(fault)
    print(f"{0 if faults else 1} passed, {1 if faults else 0} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
