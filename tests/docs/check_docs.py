#!/usr/bin/python3
"""check_docs.py: the README and the pages of docs/ against the tree and the programs they describe.

  check_docs.py links SOURCE_DIR      every link between the README and the pages leads to a file,
                                      and its #anchor to a heading of that file
  check_docs.py paths SOURCE_DIR BUILD_DIR   every path of the tree that they name in code exists:
                                      in their text and in their commands (build/ in BUILD_DIR)
  check_docs.py commands SOURCE_DIR BUILD_DIR   every command of their sh blocks and of the manual
                                      pages' examples runs, from a copy of the project's root,
                                      unless it is one that needs a display, root, the network or
                                      a whole build of its own; what the docs say it gives, it gives
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

TIMEOUT_S = 60

# The programs that the docs' commands start, and what each needs that this test has not. A
# command runs here when none of its programs needs anything.
NEEDS = {
    "./play": "the packages of play, a build and a display",
    "./run-tests": "the packages of the tests and every test",
    "tools/install-deps": "root and the network, to install packages",
    "tools/check-fresh-machine": "root and the network",
    "sudo": "root",
    "cmake": "a build of its own, as the tests of the installed game make (tests/install)",
    "cpack": "a build of its own, as the tests of the installed game make (tests/install)",
    "lintian": "a Debian package, as the tests of the installed game make (tests/install)",
    "eval": "a build of its own, as the tests of the installed game make (tests/install)",
    "tests/e2e/with-xvfb": "a display and a window manager: it is a scenario that CTest runs (e2e)",
}
# The game needs a display for everything but these, which print and exit.
GAME_WITHOUT_DISPLAY = {"-h", "--help", "--version", "--scores"}
GAME = {"cirkulon", "build/cirkulon"}
RUNS_HERE = {"cirkulon-replay", "build/tools/replay/cirkulon-replay", "cd"}

# The first directory of a path of the tree, as the docs name them.
TREE_PATH = re.compile(r"^(?:\./)?(src|tests|tools|data|docs|bench|cmake|build)/[\w./+-]*$")


def fail(message):
    print(f"check_docs: {message}", file=sys.stderr)
    sys.exit(1)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def pages(source):
    """The README and the pages of docs/, by their path under SOURCE."""
    names = ["README.md"] + sorted(
        os.path.join("docs", name) for name in os.listdir(os.path.join(source, "docs"))
        if name.endswith(".md"))
    return {name: read(os.path.join(source, name)) for name in names}


def split_blocks(text):
    """The text with its fenced code blocks blanked, and the blocks: (language, lines, heading)
    with the heading they stand under."""
    prose = []
    blocks = []
    heading = ""
    block = None
    for line in text.split("\n"):
        if block is not None:
            if line.startswith("```"):
                blocks.append(block)
                block = None
            else:
                block[1].append(line)
            prose.append("")
        elif line.startswith("```"):
            block = (line[3:].strip(), [], heading)
            prose.append("")
        else:
            if re.match(r"#{1,6} ", line):
                heading = line.lstrip("#").strip()
            prose.append(line)
    return "\n".join(prose), blocks


def inline_code(prose):
    return re.findall(r"`([^`]+)`", prose)


def anchors(text):
    """The anchors of a page's headings, as GitHub makes them: the heading's text without its
    markup, in lower case, without punctuation, its spaces turned to hyphens; a second heading of
    the same anchor gets -1, a third -2."""
    prose, _ = split_blocks(text)
    found = set()
    for line in prose.split("\n"):
        match = re.match(r"#{1,6} (.*?)\s*#*\s*$", line)
        if not match:
            continue
        words = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", match.group(1)).replace("`", "")
        anchor = re.sub(r"[^\w\- ]", "", words.lower()).replace(" ", "-")
        unique, n = anchor, 0
        while unique in found:
            n += 1
            unique = f"{anchor}-{n}"
        found.add(unique)
    return found


def check_links(source):
    problems = []
    docs = pages(source)
    for name, text in docs.items():
        prose, _ = split_blocks(text)
        prose = re.sub(r"`[^`]*`", "", prose)
        for target in re.findall(r"\]\(([^)\s]+)\)", prose):
            if re.match(r"[a-z]+:", target):
                continue  # a page on the web
            path, _, anchor = target.partition("#")
            linked = os.path.normpath(os.path.join(os.path.dirname(name), path)) if path else name
            where = f"{name}: link to {target}"
            if linked.startswith(".."):
                problems.append(f"{where}: outside the project")
            elif not os.path.exists(os.path.join(source, linked)):
                problems.append(f"{where}: no file {linked}")
            elif anchor and not linked.endswith(".md"):
                problems.append(f"{where}: {linked} has no headings")
            elif anchor and anchor not in anchors(read(os.path.join(source, linked))):
                problems.append(f"{where}: {linked} has no heading #{anchor}")
    if problems:
        fail("\n  ".join(["links that lead nowhere:"] + problems))
    print(f"check_docs: every link of {len(docs)} pages leads to its file and heading")


def shown_as(command):
    """A command as one line of its words, without its comment."""
    return " ".join(shlex_tokens(command))


def shlex_tokens(command):
    """The words of a command and its operators (&&, |, ;, parentheses, redirections) apart."""
    lexer = shlex.shlex(command, posix=True, punctuation_chars=True)
    lexer.whitespace_split = True
    lexer.commenters = "#"
    return list(lexer)


def commands_of(lines):
    """The commands of a block of shell, as bash reads them: lines joined where they end in a
    backslash; blank lines and comments alone left out."""
    commands = []
    pending = ""
    for line in lines:
        pending += line
        if pending.endswith("\\"):
            pending = pending[:-1] + " "
            continue
        if shlex_tokens(pending):
            commands.append(pending.strip())
        pending = ""
    return commands


def man_examples(source):
    """The commands of the manual pages' examples, the lines between .nf and .fi, with roff's
    escaped hyphens unescaped."""
    found = {}
    for name in sorted(os.listdir(os.path.join(source, "data"))):
        if not re.search(r"\.[1-8]$", name):
            continue
        lines = []
        inside = False
        for line in read(os.path.join(source, "data", name)).split("\n"):
            if line == ".nf":
                inside = True
            elif line == ".fi":
                inside = False
            elif inside:
                lines.append(line.replace("\\-", "-"))
        found[os.path.join("data", name)] = lines
    return found


def all_commands(source):
    """Every command that the docs show, with the page that shows it."""
    shown = []
    for name, text in pages(source).items():
        _, blocks = split_blocks(text)
        for language, lines, _ in blocks:
            if language == "sh":
                shown += [(name, command) for command in commands_of(lines)]
    for name, lines in man_examples(source).items():
        shown += [(name, command) for command in commands_of(lines)]
    return shown


def need_of(command):
    """What a command needs that this test has not, or None when it runs here."""
    tokens = shlex_tokens(command)
    simple = []
    for token in tokens + [";"]:
        if token in {"&&", "||", ";", "|", "(", ")"}:
            words = [w for w in simple if not re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", w)]
            simple = []
            if not words:
                continue
            program = words[0]
            if program in NEEDS:
                return NEEDS[program]
            if program in GAME:
                arguments = [w for w in words[1:] if w not in {"<", ">"}]
                if not arguments or not set(arguments) <= GAME_WITHOUT_DISPLAY:
                    return "a display"
            elif program not in RUNS_HERE:
                fail(f"no rule for the program of `{shown_as(command)}`: say in this test "
                     "whether it runs here or what it needs")
        else:
            simple.append(token)
    return None


def check_paths(source, build):
    problems = []
    for name, text in pages(source).items():
        prose, _ = split_blocks(text)
        for span in inline_code(prose):
            for word in span.replace("'", " ").split():
                # build/ in the text names what a build or a run leaves: checked in commands only.
                if TREE_PATH.match(word) and not word.startswith("build/") and \
                        not re.search(r"[A-Z]{2,}", word) and \
                        not os.path.exists(os.path.join(source, word)):
                    problems.append(f"{name}: `{span}`: no {word}")
    for name, command in all_commands(source):
        for word in shlex_tokens(command):
            if not TREE_PATH.match(word):
                continue
            base = build if word.startswith("build/") else source
            path = word[len("build/"):] if word.startswith("build/") else word
            if not os.path.exists(os.path.join(base, path)):
                problems.append(f"{name}: `{shown_as(command)}`: no {word}")
    if problems:
        fail("\n  ".join(["paths that the docs name and the tree has not:"] + problems))
    print("check_docs: every path that the docs name is in the tree")


def code_block(source, name, starts_with=None, heading=None):
    """The lines of the first code block of a page that starts with those words, or that stands
    under that heading."""
    _, blocks = split_blocks(read(os.path.join(source, name)))
    for _, lines, under in blocks:
        if (starts_with and lines and lines[0].startswith(starts_with)) or \
                (heading and under == heading):
            return lines
    fail(f"{name} has no block {starts_with or heading!r} any more: the test takes it as a fixture")


def project_root(work, source, build):
    """A copy of the project's root, where the docs' commands start: the source tree's entries,
    build/ the build under test, and the files the commands name for a game of your own: my.rec,
    a kept recording, and my.timeline, the docs' example of a timeline."""
    root = os.path.join(work, "project")
    os.mkdir(root)
    for entry in os.listdir(source):
        if not entry.startswith("build") and entry != ".git":
            os.symlink(os.path.join(source, entry), os.path.join(root, entry))
    os.symlink(build, os.path.join(root, "build"))
    recordings = os.path.join(source, "tests", "trace", "recordings")
    kept = sorted(os.listdir(recordings))[0]
    shutil.copyfile(os.path.join(recordings, kept), os.path.join(root, "my.rec"))
    example = code_block(source, "docs/recording.md", heading="Example")
    with open(os.path.join(root, "my.timeline"), "w", encoding="utf-8") as f:
        f.write("\n".join(example) + "\n")
    return root


def expectations(source):
    """What the docs say the commands give: (a pattern that the command matches, a pattern that
    its output must hold)."""
    page = read(os.path.join(source, "docs/recording.md"))
    ball = re.search(r"gives one line whose ball reads\s+`(\{[^`]*?),\.\.\.\}`", page)
    if not ball:
        fail("docs/recording.md no longer says what its example's ball reads")
    game = code_block(source, "docs/high-scores.md", starts_with="cirkulon scores ")
    score, bricks = [line for line in game if line[:1].isdigit()][0].split()[:2]
    return [
        (r"cirkulon-replay my\.rec$", r"^my\.rec: the replay reaches the recorded end \("),
        (r"cirkulon-replay < my\.timeline$", re.escape(ball.group(1))),
        (r"cirkulon --version$", r"^cirkulon \d+\.\d+\.\d+$"),
        (r"cirkulon --help$", r"--play-best"),
        (r"cirkulon --scores$", rf" 1\. Score {score}, {bricks} bricks left"),
    ]


def check_commands(source, build):
    source = os.path.abspath(source)
    build = os.path.abspath(build)
    shown = all_commands(source)
    said_to_give = expectations(source)
    with tempfile.TemporaryDirectory() as work:
        root = project_root(work, source, build)
        # The installed programs, by name on the PATH: the built game prints and exits for these
        # options as the launcher's does.
        bin_dir = os.path.join(work, "bin")
        os.mkdir(bin_dir)
        os.symlink(os.path.join(build, "cirkulon"), os.path.join(bin_dir, "cirkulon"))
        os.symlink(os.path.join(build, "tools", "replay", "cirkulon-replay"),
                   os.path.join(bin_dir, "cirkulon-replay"))
        # The high scores of the docs' own example table, in a data directory of the test's own.
        data = os.path.join(work, "data", "cirkulon")
        os.makedirs(data)
        with open(os.path.join(data, "scores.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(code_block(source, "docs/high-scores.md",
                                         starts_with="cirkulon scores ")) + "\n")
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        env.update(PATH=f"{bin_dir}:{os.environ['PATH']}", XDG_DATA_HOME=os.path.dirname(data),
                   HOME=work, SDL_AUDIODRIVER="dummy")
        problems = []
        ran = 0
        for name, command in shown:
            line = shown_as(command)
            need = need_of(command)
            if need:
                print(f"not run: {line} ({name}): it needs {need}")
                continue
            result = subprocess.run(["bash", "-c", command], cwd=root, env=env, text=True,
                                    capture_output=True, timeout=TIMEOUT_S, check=False)
            ran += 1
            print(f"ran: {line} ({name}): status {result.returncode}")
            said = f"{name}: `{line}`"
            if result.returncode != 0 or result.stderr:
                problems.append(f"{said}: status {result.returncode}, {result.stderr.strip()}")
            elif not result.stdout:
                problems.append(f"{said}: wrote nothing")
            for shape, output in said_to_give:
                if re.search(shape, line) and not re.search(output, result.stdout, re.M):
                    problems.append(f"{said}: its output has no {output!r}: {result.stdout!r}")
    if problems:
        fail("\n  ".join(["commands that the docs show and that fail:"] + problems))
    if ran == 0:
        fail("no command of the docs ran")
    print(f"check_docs: {ran} of the {len(shown)} commands that the docs show ran as they say")


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "links":
        check_links(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "paths":
        check_paths(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "commands":
        check_commands(sys.argv[2], sys.argv[3])
    else:
        fail("usage: check_docs.py links SOURCE_DIR | paths SOURCE_DIR BUILD_DIR | "
             "commands SOURCE_DIR BUILD_DIR")


if __name__ == "__main__":
    main()
