#!/usr/bin/env python3
"""The bash completions of kavlor and kavlor-check, each sourced in a bash of its own.

- One table of words, each completed in a folder of a few string files, other files and
  folders, as bash would split the command line (an = ends a word there): what the function
  that the file registers for its program puts in COMPREPLY, and whether it asks for no space
  after the word.
- The options that the completions offer are those the programs read: kavlor's letters as
  driver/command_line.hpp lists them, kavlor-check's as its usage names them.
- The same completions typed with Tab in an interactive bash on a pseudo-terminal, where
  bash quotes a file name with a space and goes on into a folder.

Usage: completion_test.py --kavlor-check build/kavlor-check [ROW...]
"""

import argparse
import os
import pty
import re
import select
import shlex
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
FILES = {"kavlor": os.path.join(HERE, "kavlor.bash"),
         "kavlor-check": os.path.join(HERE, "kavlor-check.bash")}
# Keys of every kind: CR LF and a lone CR end lines too, a key of one character is a topic
# of its own, a longer key gives its first two characters (a space among them, quoted);
# comments and a line without its second colon give none, and neither does an empty key.
STRING_FILE = (b":op:options\r\n:ex:examples\n:help:usage\r:x:one\n:op2:more\n:dr1:drive\n"
               b":a b:spaced\n# a comment\n::no key\n:nocolon\n")
FOLDER = {"kavlor.str": STRING_FILE, "de.str": b"", "en.str": b"", "my file.str": b"",
          "-odd.str": b"", "out.txt": b"", "notes/a.txt": b"", "texts/x.str": b""}
OPTIONS = ["-h", "-n", "-o", "-s", "-u", "-w"]
CHECK_OPTIONS = ["-h", "--help", "--version", "--reference=", "--summary", "--"]
STRING_FILES = ["-odd.str", "de.str", "en.str", "kavlor.str", "my file.str", "notes/", "texts/"]
# The words of kavlor -o: every file name of the folder.
ALL_FILES = ["-odd.str", "de.str", "en.str", "kavlor.str", "my file.str", "notes/", "out.txt",
             "texts/"]
# Names that begin with a dash, which a word after --reference= may begin with.
DASHES = {"-odd.str": b"", "-old.str": b"", "plain.str": b""}


@dataclass
class Row:
    name: str
    words: list          # the command line as bash splits it, the word to complete last
    completions: list    # what COMPREPLY holds, in any order
    nospace: bool = False
    folder: dict = field(default_factory=lambda: FOLDER)
    wordbreaks: str = None  # COMP_WORDBREAKS, where a row needs another than bash's


ROWS = [
    Row("kavlor: nothing yet", ["kavlor", ""], OPTIONS),
    Row("kavlor: a dash", ["kavlor", "-"], OPTIONS),
    Row("kavlor: -o, every file", ["kavlor", "-o"], ["-o" + f for f in ALL_FILES]),
    Row("kavlor: -o, into a folder", ["kavlor", "-on"], ["-onotes/"], nospace=True),
    Row("kavlor: -o, in a folder", ["kavlor", "-onotes/"], ["-onotes/a.txt"]),
    Row("kavlor: -o, a name with a space", ["kavlor", "-omy"], ["-omy file.str"]),
    Row("kavlor: -h, every topic", ["kavlor", "-h"],
        ["-ha\\ ", "-hdr", "-hex", "-hhe", "-hop", "-hx"]),
    Row("kavlor: -h, topics that begin so", ["kavlor", "-ho"], ["-hop"]),
    Row("kavlor: -h, one topic of two", ["kavlor", "-hh"], ["-hhe"]),
    Row("kavlor: -h without a kavlor.str", ["kavlor", "-h"], [], folder={"other.str": b":op:x\n"}),
    Row("kavlor: -h with a folder for kavlor.str", ["kavlor", "-h"], [],
        folder={"kavlor.str/a": b":op:x\n"}),
    Row("kavlor: -n takes a number", ["kavlor", "-n"], []),
    Row("kavlor: -u takes a code", ["kavlor", "-u7A"], []),
    Row("kavlor: -s as it stands", ["kavlor", "-s"], ["-s"]),
    Row("kavlor: no other option", ["kavlor", "-x"], []),
    Row("kavlor: no long options", ["kavlor", "--"], []),
    Row("kavlor: after other options", ["kavlor", "-n3", "-s", "-ok"], ["-okavlor.str"]),
    Row("kavlor-check: a dash", ["kavlor-check", "-"], CHECK_OPTIONS),
    Row("kavlor-check: two dashes", ["kavlor-check", "--"],
        ["--help", "--version", "--reference=", "--summary", "--"]),
    Row("kavlor-check: --reference= takes no space", ["kavlor-check", "--r"], ["--reference="],
        nospace=True),
    Row("kavlor-check: a string file", ["kavlor-check", ""], STRING_FILES),
    Row("kavlor-check: string files that begin so", ["kavlor-check", "e"], ["en.str"]),
    Row("kavlor-check: into a folder", ["kavlor-check", "te"], ["texts/"], nospace=True),
    Row("kavlor-check: in a folder", ["kavlor-check", "texts/"], ["texts/x.str"]),
    Row("kavlor-check: any file where no string file begins so", ["kavlor-check", "o"],
        ["out.txt"]),
    Row("kavlor-check: right after --reference=", ["kavlor-check", "--reference", "="],
        STRING_FILES),
    Row("kavlor-check: --reference=FILE", ["kavlor-check", "--reference", "=", "d"], ["de.str"]),
    Row("kavlor-check: --reference FILE", ["kavlor-check", "--reference", "d"], ["de.str"]),
    Row("kavlor-check: --reference=-o", ["kavlor-check", "--reference", "=", "-o"],
        ["-odd.str", "-old.str"], folder=DASHES),
    Row("kavlor-check: --reference=FILE where = ends no word",
        ["kavlor-check", "--reference=d"], ["--reference=de.str"],
        wordbreaks=" \t\n\"'><;|&(:"),
    Row("kavlor-check: the file after --reference=FILE",
        ["kavlor-check", "--reference", "=", "en.str", "d"], ["de.str"]),
    Row("kavlor-check: after --, a file that begins with a dash", ["kavlor-check", "--", "-"],
        ["-odd.str"]),
]


def make_folder(root, files):
    for name, data in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def complete(program, words, folder, wordbreaks=None):
    """Runs the completion that FILES[program] registers for `program` on `words` in
    `folder`; returns (COMPREPLY, the options given to compopt)."""
    cword = len(words) - 1
    line = " ".join(words)
    script = f"""
        # Outside a completion compopt refuses to work; here it only says what it was asked.
        compopt() {{ printf 'compopt'; printf ' %s' "$@"; printf '\\n'; }}
        source {shlex.quote(FILES[program])}
        registered=$(complete -p {shlex.quote(program)}) || exit 1
        function=${{registered#*-F }}; function=${{function%% *}}
        {f'COMP_WORDBREAKS={shlex.quote(wordbreaks)}' if wordbreaks is not None else ''}
        COMP_WORDS=({' '.join(shlex.quote(w) for w in words)})
        COMP_CWORD={cword} COMP_LINE={shlex.quote(line)} COMP_POINT={len(line)}
        "$function" {shlex.quote(program)} {shlex.quote(words[-1])} {shlex.quote(words[-2])}
        printf 'reply %s\\n' "${{COMPREPLY[@]}}"
    """
    result = subprocess.run(["bash", "--norc", "--noprofile", "-c", script], cwd=folder,
                            capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=20)
    if result.returncode != 0 or result.stderr:
        raise SystemExit(f"bash failed on {words}: {result.returncode}\n{result.stderr}")
    replies, options = [], []
    for line in result.stdout.splitlines():
        kind, _, rest = line.partition(" ")
        if kind == "reply" and rest:
            replies.append(rest)
        elif kind == "compopt":
            options.append(rest)
    return replies, options


def check_row(row):
    problems = []
    with tempfile.TemporaryDirectory(prefix="kavlor-completion-") as folder:
        make_folder(folder, row.folder)
        replies, options = complete(row.words[0], row.words, folder, row.wordbreaks)
    if sorted(replies) != sorted(row.completions):
        problems.append(f"completes {sorted(replies)}, expected {sorted(row.completions)}")
    if ("-o nospace" in options) != row.nospace:
        problems.append(f"compopt {options}: {'no ' if row.nospace else ''}space expected")
    return problems


def options_read(kavlor_check):
    """The options each program reads: kavlor's letters from driver/command_line.hpp, and the
    options in kavlor-check's usage lines (--reference=, which takes its file so)."""
    with open(os.path.join(REPO, "driver", "command_line.hpp")) as f:
        letters = re.search(r'option_letters = "([a-z]+)"', f.read()).group(1)
    usage = subprocess.run([kavlor_check, "--help"], capture_output=True, text=True, check=True,
                           stdin=subprocess.DEVNULL).stdout.split("\n\n")[0]
    usage = "\n".join(line for line in usage.splitlines() if "kavlor-check" in line)
    check = re.findall(r"(?<![\w-])(--?[a-z][a-z-]*=?|--(?=[\]\s]))", usage)
    return {"kavlor": sorted("-" + letter for letter in letters),
            "kavlor-check": sorted(set(check))}


def check_options(kavlor_check):
    problems = []
    read = options_read(kavlor_check)
    with tempfile.TemporaryDirectory(prefix="kavlor-completion-") as folder:
        for program, words in (("kavlor", ["kavlor", "-"]), ("kavlor-check", ["kavlor-check", "-"])):
            offered = sorted(complete(program, words, folder)[0])
            if offered != read[program]:
                problems.append(f"{program}: completes the options {offered}, reads "
                                f"{read[program]}")
    return problems


def typed_words(program, typed, folder):
    """The words of the command line that an interactive bash on a pseudo-terminal makes of
    `typed` (Tabs included), with the completion of `program` sourced: the line is run as
    the arguments of a printf that shows each word apart."""
    master, slave = pty.openpty()
    env = {k: v for k, v in os.environ.items() if not k.startswith(("BASH", "PROMPT"))}
    env.update(PS1="$ ", TERM="dumb", INPUTRC="/dev/null", HOME=folder)
    shell = subprocess.Popen(["bash", "--norc", "--noprofile", "-i"], cwd=folder, env=env,
                             stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
    os.close(slave)
    seen = b""

    def read_until(mark):
        nonlocal seen
        end = time.monotonic() + 20
        while mark not in seen and (left := end - time.monotonic()) > 0:
            if select.select([master], [], [], left)[0]:
                try:
                    seen += os.read(master, 4096)
                except OSError:
                    return

    try:
        # Each mark is typed with quotes inside, so that the terminal's echo of the line
        # holds no mark.
        os.write(master, f"source {shlex.quote(FILES[program])}; echo RE''ADY\n".encode())
        read_until(b"READY\r\n")
        # Readline completes at each Tab before it reads on. Then Ctrl-A puts the printf in
        # front; bash shows the words each between < and >, then END.
        os.write(master, typed.encode() + b"\x01printf '<%s>' \x05; echo E''ND\n")
        read_until(b"END\r\n")
    finally:
        os.write(master, b"exit\n")
        shell.wait(timeout=20)
        os.close(master)
    shown = re.findall(rb"\n((?:<[^>\r\n]*>)+)END\r\n", seen)
    return re.findall(r"<([^>]*)>", shown[-1].decode()) if shown else [seen.decode("latin-1")]


# What is typed, a Tab standing where the completion is asked, and the words that result.
TYPED = [
    ("kavlor", "kavlor -omy\t", ["kavlor", "-omy file.str"]),
    ("kavlor", "kavlor -on\ta.txt", ["kavlor", "-onotes/a.txt"]),
    ("kavlor", "kavlor -hex\t-n2", ["kavlor", "-hex", "-n2"]),
    ("kavlor", "kavlor -h\t\tex", ["kavlor", "-hex"]),
    ("kavlor-check", "kavlor-check --ref\ten.str", ["kavlor-check", "--reference=en.str"]),
    ("kavlor-check", "kavlor-check --reference=e\tde.str",
     ["kavlor-check", "--reference=en.str", "de.str"]),
    ("kavlor-check", "kavlor-check my\t", ["kavlor-check", "my file.str"]),
]


def check_typed():
    problems = []
    with tempfile.TemporaryDirectory(prefix="kavlor-completion-") as folder:
        make_folder(folder, FOLDER)
        for program, typed, expected in TYPED:
            words = typed_words(program, typed, folder)
            if words != expected:
                problems.append(f"{typed!r} gives the words {words}, expected {expected}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--kavlor-check", required=True, help="the checker, for its usage")
    parser.add_argument("rows", nargs="*", metavar="ROW", help="run only rows whose name holds this")
    options = parser.parse_args()
    failed = 0
    rows = [r for r in ROWS if not options.rows or any(p in r.name for p in options.rows)]
    if options.rows and not rows:
        print(f"FAIL: no row's name holds {options.rows}")
        return 1
    checks = [(row.name, lambda row=row: check_row(row)) for row in rows]
    if not options.rows:
        checks += [("the options the programs read", lambda: check_options(options.kavlor_check)),
                   ("Tab in an interactive bash", check_typed)]
    for name, check in checks:
        problems = check()
        if problems:
            failed += 1
            print(f"FAIL {name}\n" + "".join(f"  {p}\n" for p in problems), end="")
    print(f"completion: {len(checks) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
