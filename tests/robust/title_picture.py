#!/usr/bin/python3
"""title_picture.py: the real program with a damaged or unusual title picture.

  title_picture.py --game GAME --workdir DIR CASE ...   run the cases (the display must be up)
  title_picture.py --list                               the case names

For each case a fresh working directory under DIR gets the case's picture as menu.bmp
(written by make_bad_pictures.py), and the game is started there. A picture the table says
must show has to appear at the window's top-left corner, pixel for pixel up to the 16-bit
mode's rounding, with black beside and below it, and the game has to exit with status 0 on
Escape. A picture the table says must be refused has to give "Impossible de charger menu.bmp:
<reason>" on standard error and exit status 1, with no window left hanging. Either way there
must be no crash, no hang and no sanitizer report (leaks of the X and OpenGL libraries at
exit aside, see lsan-suppressions.txt).

Outcomes of the cases, on Debian 12 (SDL 1.2 through sdl12-compat on SDL 2.26), under
AddressSanitizer with leak checks and UndefinedBehaviorSanitizer:

  case              picture                                 outcome
  empty             an empty file                           refused: Error reading from datastream
  truncated-header  the first 20 bytes of a 24-bit picture  refused: 0-bpp BMP images are not
                                                            supported
  truncated-pixels  24-bit 100x100 cut off halfway          refused: Error reading from datastream
  wrong-magic       'MB' for 'BM'                           refused: File is not a Windows BMP file
  declared-huge     100000x100000 declared, 300 bytes       refused: Width or height is too large
  declared-zero     0x0 declared                            refused: BMP file with bad dimensions
                                                            (0x0)
  palette-overrun   8-bit, 2 colours, indexes up to 255     refused: A BMP image contains a pixel
                                                            with a color out of the palette
  top-down          24-bit 640x480, negative height         shown the right way up; Escape: 0
  1-bit             1-bit palettized 333x200                shown; Escape: 0
  4-bit             4-bit palettized 321x123                shown; Escape: 0
  8-bit             8-bit palettized 320x240                shown; Escape: 0
  16-bit            16-bit 5-5-5 320x240                    shown; Escape: 0
  24-bit-small      24-bit 100x100                          shown, black beside and below; Escape: 0
  24-bit-large      24-bit 2000x2000                        shown, its top-left 640x480; Escape: 0
  32-bit            32-bit 401x301                          shown, black beside and below; Escape: 0

"Refused" is the message "Impossible de charger menu.bmp: <reason>" and exit status 1.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import make_bad_pictures  # noqa: E402

CAPTION = "Cirkulon by Talmer & Vesk'"
MESSAGE = "Impossible de charger menu.bmp: "
IMPORT = "/usr/bin/import"
CHANNEL_TOLERANCE = 8  # the title screen's 16-bit mode keeps 5 or 6 bits of each channel
START_TIMEOUT = 30.0  # s: the window with the picture, or the refusal
EXIT_TIMEOUT = 15.0  # s: the exit after Escape
TOOL_TIMEOUT = 15.0
SANITIZER_EXIT = {86: "AddressSanitizer", 87: "UndefinedBehaviorSanitizer"}
SANITIZER_WORDS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "SUMMARY: ")


class Failure(Exception):
    pass


def tool(args, check=True):
    done = subprocess.run(args, capture_output=True, timeout=TOOL_TIMEOUT,
                          stdin=subprocess.DEVNULL)
    if check and done.returncode != 0:
        raise Failure(f"{' '.join(args)}: {done.stderr.decode(errors='replace').strip()}")
    return done.stdout


def game_window():
    found = tool(["xdotool", "search", "--maxdepth", "1", "--onlyvisible", "--name", CAPTION],
                 check=False)
    windows = [int(w) for w in found.split()]
    return max(windows) if windows else None


def geometry(window):
    values = dict(line.split("=", 1) for line in tool(
        ["xdotool", "getwindowgeometry", "--shell", str(window)]).decode().split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def shot(window, width, height, dx=0, dy=0):
    x, y, _, _ = geometry(window)
    return tool([IMPORT, "-silent", "-window", "root", "-crop",
                 f"{width}x{height}+{x + dx}+{y + dy}", "+repage", "-depth", "8", "rgb:-"])


def mismatch(seen, wanted, width):
    """The first pixel further from the picture than the 16-bit rounding allows, or None."""
    if len(seen) != len(wanted):
        return f"a screenshot of {len(seen)} bytes for {len(wanted)}"
    for i in range(len(wanted)):
        if abs(seen[i] - wanted[i]) > CHANNEL_TOLERANCE:
            p = i // 3
            return (f"pixel ({p % width}, {p // width}) is {tuple(seen[p * 3:p * 3 + 3])}, "
                    f"the picture has {tuple(wanted[p * 3:p * 3 + 3])}")
    return None


def sanitizer_report(status, stderr):
    for words in SANITIZER_WORDS:
        if words in stderr:
            start = stderr.index(words)
            return "sanitizer report: " + stderr[max(0, start - 200):start + 1500]
    if status in SANITIZER_EXIT:
        return f"{SANITIZER_EXIT[status]} ended the game"
    return None


def environment():
    env = dict(os.environ)
    # No sound card here: the sound goes to SDL's dummy device, not through ALSA's libraries.
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    # Every check stays on, leaks too: only what libX11 keeps to the exit is let go (see the
    # suppressions). A sanitizer's exit status tells its report from the refusal's status 1.
    env["ASAN_OPTIONS"] = "detect_leaks=1:exitcode=86"
    env["LSAN_OPTIONS"] = "suppressions=" + os.path.join(HERE, "lsan-suppressions.txt")
    env["UBSAN_OPTIONS"] = "exitcode=87:print_stacktrace=1"
    return env


def run_case(game, workroot, name):
    """Runs one case; returns its outcome as a line of text, or raises Failure."""
    case = make_bad_pictures.CASES[name]
    data, wanted = make_bad_pictures.picture(name)
    workdir = tempfile.mkdtemp(prefix=f"{name}.", dir=workroot)
    with open(os.path.join(workdir, "menu.bmp"), "wb") as f:
        f.write(data)
    err_path = os.path.join(workdir, "stderr.txt")
    with open(os.path.join(workdir, "stdout.txt"), "wb") as out, open(err_path, "wb") as err:
        process = subprocess.Popen([game], cwd=workdir, stdin=subprocess.DEVNULL, stdout=out,
                                   stderr=err,
                                   env=dict(environment(), XDG_DATA_HOME=os.path.join(workdir,
                                                                                      "data")))
    try:
        outcome = watch(process, wanted, err_path)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    with open(err_path, "rb") as f:
        stderr = f.read().decode(errors="replace")
    report = sanitizer_report(process.returncode, stderr)
    if report:
        raise Failure(report)
    if outcome == "shown":
        if case.expect != "shown":
            raise Failure("the picture was shown, but it must be refused")
        if process.returncode != 0:
            raise Failure(f"exit status {process.returncode} after Escape; stderr {stderr!r}")
        return (f"{name} ({case.description}): shown as it is at the top-left corner, exit "
                f"status 0 on Escape")
    lines = stderr.splitlines()
    refusals = [line for line in lines if line.startswith(MESSAGE)]
    if case.expect != "refused":
        raise Failure(f"the picture was not shown: exit status {process.returncode}, "
                      f"stderr {stderr.strip()!r}")
    if process.returncode != 1 or len(refusals) != 1 or len(refusals[0]) <= len(MESSAGE):
        raise Failure(f"exit status {process.returncode} and stderr {stderr.strip()!r}: "
                      f"expected status 1 and one line {MESSAGE}<reason>")
    return f"{name} ({case.description}): refused, exit status 1, {refusals[0]!r}"


def watch(process, wanted, err_path):
    """Waits for the picture on screen (then presses Escape) or for the game to end."""
    deadline = time.monotonic() + START_TIMEOUT
    seen = "no window"
    while time.monotonic() < deadline:
        if process.poll() is not None:
            return "ended"
        window = game_window()
        if window is not None and wanted is not None:
            width, height, pixels = wanted
            try:
                fault = mismatch(shot(window, width, height), pixels, width)
                if fault is None:
                    check_black_around(window, width, height)
                    tool(["xdotool", "mousemove", "--window", str(window), "10", "10",
                          "key", "Escape"])
                    process.wait(timeout=EXIT_TIMEOUT)
                    return "shown"
                seen = fault
            except Failure as failure:
                seen = str(failure)  # the window may still be on its way
        time.sleep(0.1)
    with open(err_path, "rb") as f:
        stderr = f.read().decode(errors="replace").strip()
    raise Failure(f"after {START_TIMEOUT:.0f} s the game still runs ({seen}); stderr {stderr!r}")


def check_black_around(window, width, height):
    """Nothing but black beside and below a picture smaller than the window."""
    _, _, window_w, window_h = geometry(window)
    for dx, dy, w, h in ((width, 0, window_w - width, height), (0, height, window_w,
                                                                 window_h - height)):
        if w > 0 and h > 0 and any(shot(window, w, h, dx, dy)):
            raise Failure(f"the window is not black in {w}x{h}+{dx}+{dy}, beside or below "
                          f"the picture")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game")
    parser.add_argument("--workdir")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("cases", nargs="*")
    args = parser.parse_args(argv[1:])
    if args.list:
        print("\n".join(make_bad_pictures.CASES))
        return 0
    if not args.game or not args.workdir or not args.cases:
        parser.error("--game, --workdir and at least one case are needed")
    os.makedirs(args.workdir, exist_ok=True)
    failed = 0
    for name in args.cases:
        try:
            print(run_case(args.game, args.workdir, name), flush=True)
        except Failure as failure:
            failed += 1
            print(f"{name}: FAILED: {failure}", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
