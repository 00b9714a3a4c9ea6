#!/usr/bin/env python3
"""Standard output on a terminal and on buffered pipes: one table of rows, each run every way.

A person runs kavlor on a terminal, where the C library buffers stdout by lines, and a script
often through `stdbuf -oL` or `stdbuf -o0`. Whatever the buffering, the program must write the
same bytes: long score lines, long texts and wide fields once overran a line-buffered stream's
buffer and corrupted the heap. Each row runs twice on a plain pipe, as it is and with an
output file; the pipe's bytes, and the output file of a run with -o, are then what every other
way must show: a pseudo-terminal (where each LF becomes CR LF), a line-buffered pipe and an
unbuffered one. Every run must end on its own with status 0 and nothing on stderr but the
line that names the keys a small fixture has no entry for. Under an emulator (--emulator)
the stdbuf ways are left out, as the harness says.

    python3 stdout_table.py --kavlor build/kavlor --fake-time-lib build/tests/libfake_time.so
"""

import argparse
import os
import re
import sys
from dataclasses import dataclass, field

import harness

MISSING_KEYS = re.compile(rb"kavlor: kavlor\.str has no entry for [^\n]+; "
                          rb"kavlor-check kavlor\.str says more\n")
from harness import OUT_FILE, STRING_FILE


def read_fixture(*path):
    with open(os.path.join(harness.REPO, *path), "rb") as f:
        return f.read()


SHIPPED = read_fixture("kavlor.str")
EVERY_KEY = read_fixture("tests", "fixtures", "every_key.str")
# The score of the first profile at the default second, as every spf conversion shows it.
SCORE = b"1.3"


def replace_texts(string_file, change):
    """The string file with the text of each entry line ":key:text" replaced by
    change(key, text); a change that returns None drops the line."""
    lines = []
    for line in string_file.split(b"\n"):
        if line.startswith(b":") and line.count(b":") >= 2:
            _, key, text = line.split(b":", 2)
            text = change(key, text)
            if text is None:
                continue
            line = b":" + key + b":" + text
        lines.append(line)
    return b"\n".join(lines)


def with_spf(string_file, spf):
    return replace_texts(string_file, lambda key, text: spf if key == b"spf" else text)


@dataclass
class Row:
    name: str
    string_file: bytes
    args: list = field(default_factory=list)
    stdin: bytes = b"n\n"  # of the run without an output file
    profiles: int = 1       # the codes ("UPP: ") the screen of that run shows
    holds: list = field(default_factory=list)  # texts that screen must hold


FIELDS = b"%-3000s|%4096.2s|%s|%-5000.1s|%%|%.0s"
ROWS = [
    # The two that broke first: a 5 kB score line on a terminal, a 20 kB one through stdbuf -oL.
    Row("spf field of 5000 bytes alone", b":spf:x%5000s\n",
        holds=[b"\nx" + SCORE.rjust(5000) + b" \n"]),
    Row("spf field of 20000 bytes alone", b":spf:%20000s\n", holds=[SCORE.rjust(20000)]),
    Row("spf field of 20000 bytes, every key", with_spf(EVERY_KEY, b"%20000s"), stdin=b"y\nn\n",
        profiles=2, holds=[SCORE.rjust(20000) + b" \n"]),
    Row("wide fields in one spf line", with_spf(EVERY_KEY, FIELDS), args=["-n3"], profiles=3,
        holds=[SCORE.ljust(3000) + b"|" + SCORE[:2].rjust(4096) + b"|" + SCORE + b"|"
               + SCORE[:1].ljust(5000) + b"|%|"]),
    Row("long score lines, many profiles", with_spf(EVERY_KEY, b"%-2000s" * 3), args=["-n40"],
        profiles=40, holds=[SCORE.ljust(2000) * 3 + b" \n"]),
    Row("entry texts of 4 kB", replace_texts(EVERY_KEY, lambda key, text: text + b"~" * 4000),
        args=["-n3"], stdin=b"y\nn\n", profiles=6, holds=[b"\nzz1 question" + b"~" * 4000]),
    Row("title of 10 kB", replace_texts(EVERY_KEY, lambda key, text: b"T" * 10240
                                        if key == b"zz0" else text),
        holds=[b"\n" + b"T" * 10240 + b"\n"]),
    Row("many short profiles", EVERY_KEY, args=["-n300"], profiles=300),
    Row("shipped string file, wide score line",
        with_spf(SHIPPED, b"Composite score: %-3000s out of 5.0 %4096.2s"), args=["-n2"],
        profiles=2, holds=[b"Composite score: " + SCORE.ljust(3000) + b" out of 5.0 "
                           + SCORE[:2].rjust(4096)]),
]


def shipped_rows(name):
    """The rows of a string file that ships: profiles, the alternative mode and help pages, whose
    texts may hold bytes above 127 (UTF-8) that a terminal must get as they are."""
    data = read_fixture(name)
    return [
        Row(f"shipped {name}", data, args=["-n5"], stdin=b"y\nn\n", profiles=10),
        Row(f"shipped {name}, alternative mode", data, args=["-w", "-n4"], profiles=0),
        Row(f"shipped {name}, help", data, args=["-h"], stdin=b"\n", profiles=0),
        Row(f"shipped {name}, a help topic", data, args=["-hdr"], stdin=b"\n", profiles=0),
    ]


def run_problems(run):
    """What no run of the table may do."""
    problems = []
    if run.hung:
        problems.append(run.stopped)
    elif run.status != 0:
        problems.append(f"exit status {run.status}, expected 0")
    if run.stderr and not MISSING_KEYS.fullmatch(run.stderr):
        problems.append(f"stderr {harness.shorten(run.stderr)}, expected none")
    if run.string_file_changed():
        problems.append(f"the run changed {STRING_FILE}")
    return problems


def check_row(row, kavlor, fake_time_lib):
    setup = {STRING_FILE: row.string_file}
    to_file_args = [*row.args, f"-o{OUT_FILE}"]

    def run(args, stdin, stdout):
        return harness.run(kavlor, fake_time_lib, args, setup=setup, stdin=stdin, stdout=stdout,
                           label=row.name)

    problems = []
    screen = run(row.args, row.stdin, harness.PIPE)
    problems += [f"pipe: {p}" for p in run_problems(screen)]
    shown = screen.stdout.count(b"UPP: ")
    if shown != row.profiles:
        problems.append(f"pipe: {shown} profiles on the screen, expected {row.profiles}")
    problems += [f"pipe: stdout lacks {harness.shorten(text)}" for text in row.holds
                 if text not in screen.stdout]
    reference_file = run(to_file_args, b"", harness.PIPE).file(OUT_FILE)
    if reference_file is None:
        return problems + [f"pipe: the run with -o{OUT_FILE} made no file"]
    for stdout in harness.stdout_modes():
        for args, stdin, reference in ((row.args, row.stdin, screen.stdout),
                                       (to_file_args, b"", reference_file)):
            label = f"{stdout}, {' '.join(args) or 'no arguments'}"
            result = run(args, stdin, stdout)
            found = run_problems(result)
            expected = harness.on_screen(reference, stdout)
            if result.stdout != expected:
                found += harness.show_bytes_diff("stdout", expected, result.stdout)
            if OUT_FILE in args and result.file(OUT_FILE) != reference_file:
                found += harness.show_bytes_diff(OUT_FILE, reference_file,
                                                 result.file(OUT_FILE) or b"")
            problems += [f"{label}: {p}" for p in found]
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    harness.add_binary_options(parser)
    harness.add_row_filter(parser)
    options = parser.parse_args()
    kavlor, fake_time_lib = harness.binaries(options)
    rows = ROWS + [row for name in harness.shipped_string_files() for row in shipped_rows(name)]
    return harness.run_table("stdout table", rows,
                             lambda row: check_row(row, kavlor, fake_time_lib),
                             harness.holding(options.rows), harness.unmatched(options.rows, rows))


if __name__ == "__main__":
    sys.exit(main())
