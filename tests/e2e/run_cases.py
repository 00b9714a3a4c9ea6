#!/usr/bin/env python3
"""Runs the real kavlor binary on each case folder in cases/ and compares whole outputs.

A case folder holds:
  kavlor.str          the string file of the run (absent: the run has none)
  string_file_from    instead of kavlor.str: a path, relative to the repository root, of a
                      string file to copy in (the shipped kavlor.str, or one of tests/fixtures/)
  args                one argument per line (absent: no arguments)
  stdin               the bytes on standard input (absent: empty input)
  time                the second that seeds the dice (absent: 1000000000)
  expected_stdout     the bytes on standard output
  expected_status     the exit status
  expected_stderr     the bytes on standard error (absent: none)
  expected_file       the bytes of out.txt, the run's -o file (absent: no out.txt is made)
  file_copies_stdout  marker: out.txt must equal standard output byte for byte
  stdout_excludes     one text a line that must not appear on standard output
  rows                instead of one run: a table of runs that differ only in standard input,
                      one Python dict a line, {"name": N, "stdin": b"...", "expect": E}; the
                      row's expectations are the files expected_stdout.E, expected_status.E
                      (and so on), which rows giving the same output share

Each run happens in a fresh scratch copy of the folder, so `-oout.txt` in args names a file
there. Besides the expectations, a run must leave kavlor.str as it was, make no file other
than out.txt, and end within the timeout.

--stdout runs every case with standard output on a pseudo-terminal, or on a pipe that stdbuf
makes line-buffered or unbuffered, against the same expectations: the program writes the same
bytes whatever its stdout is, and a terminal turns each LF into CR LF.

--update writes the expectations from what the binary does, for review; never in CI.
"""

import argparse
import ast
import os
import pathlib
import shutil
import sys
from dataclasses import dataclass

import harness
from harness import OUT_FILE, STRING_FILE

CASES = os.path.join(harness.HERE, "cases")
# Files of a case folder that describe the run instead of being part of its working directory.
META = {"args", "stdin", "time", "string_file_from", "file_copies_stdout", "stdout_excludes",
        "rows"}
ROW_KEYS = {"name", "stdin", "expect"}


def read_bytes(path, default=None):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return default


def write_bytes(path, data):
    with open(path, "wb") as f:
        f.write(data)


def remove(path):
    if os.path.exists(path):
        os.remove(path)


@dataclass
class Case:
    name: str
    folder: str
    stdin: object  # bytes, or the pathlib.Path of the folder's stdin file
    expect: str = ""  # a row's expectation name: the suffix of its expected_* files

    def path(self, name):
        return os.path.join(self.folder, name)

    def expected(self, what):
        return self.path(f"expected_{what}" + (f".{self.expect}" if self.expect else ""))


def parse_rows(folder):
    """The runs of a folder with a rows table; a malformed row raises ValueError."""
    cases = []
    with open(os.path.join(folder, "rows"), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            where = f"{os.path.join(folder, 'rows')}:{number}"
            try:
                row = ast.literal_eval(line)
            except (SyntaxError, ValueError) as e:
                raise ValueError(f"{where}: not a Python literal: {e}") from None
            if not isinstance(row, dict) or set(row) != ROW_KEYS \
                    or not isinstance(row["stdin"], bytes):
                raise ValueError(f"{where}: a row is a dict of {sorted(ROW_KEYS)}, stdin bytes")
            cases.append(Case(row["name"], folder, row["stdin"], row["expect"]))
    return cases


def load_cases():
    cases = []
    for name in sorted(os.listdir(CASES)):
        folder = os.path.join(CASES, name)
        if not os.path.isdir(folder):
            continue
        if os.path.exists(os.path.join(folder, "rows")):
            cases += parse_rows(folder)
        else:
            stdin = pathlib.Path(folder, "stdin")
            cases.append(Case(name, folder, stdin if stdin.exists() else b""))
    return cases


def case_args(case):
    raw = read_bytes(case.path("args"), b"")
    if not raw:
        return []
    if raw.endswith(b"\n"):
        raw = raw[:-1]
    return raw.split(b"\n")


def scratch_maker(case):
    """Fills a scratch folder with the case's working files."""
    def prepare(scratch):
        for name in os.listdir(case.folder):
            if name in META or name.startswith("expected_"):
                continue
            shutil.copy2(case.path(name), os.path.join(scratch, name))
        source = read_bytes(case.path("string_file_from"))
        if source is not None:
            shutil.copy2(os.path.join(harness.REPO, source.decode().strip()),
                         os.path.join(scratch, STRING_FILE))
    return prepare


def run_case(kavlor, fake_time_lib, case, stdout):
    seconds = read_bytes(case.path("time"), harness.DEFAULT_SECOND.encode()).decode().strip()
    return harness.run(kavlor, fake_time_lib, case_args(case), setup=scratch_maker(case),
                       stdin=case.stdin, stdout=stdout, seconds=seconds, label=case.name)


def check_case(case, run, stdout):
    problems = []
    if run.hung:
        problems.append(run.stopped)
    expected_stdout = harness.on_screen(read_bytes(case.expected("stdout"), b""), stdout)
    if run.stdout != expected_stdout:
        problems += harness.show_bytes_diff(f"stdout ({stdout})", expected_stdout, run.stdout)
    expected_stderr = read_bytes(case.expected("stderr"), b"")
    if run.stderr != expected_stderr:
        problems += harness.show_bytes_diff("stderr", expected_stderr, run.stderr)
    expected_status = read_bytes(case.expected("status"), b"0").decode().strip()
    if not run.hung and str(run.status) != expected_status:
        problems.append(f"exit status {run.status}, expected {expected_status}")
    expected_file = read_bytes(case.expected("file"))
    out_file = run.file(OUT_FILE)
    if expected_file is None and out_file is not None:
        problems.append(f"the run made {OUT_FILE}, expected none")
    elif expected_file is not None and out_file is None:
        problems.append(f"the run made no {OUT_FILE}")
    elif expected_file is not None and out_file != expected_file:
        problems += harness.show_bytes_diff(OUT_FILE, expected_file, out_file)
    if os.path.exists(case.path("file_copies_stdout")):
        shown = harness.on_screen(out_file or b"", stdout)
        if shown != run.stdout:
            problems.append(f"{OUT_FILE} is not a byte-for-byte copy of stdout")
            problems += harness.show_bytes_diff(f"{OUT_FILE} against stdout", run.stdout, shown)
    excludes = read_bytes(case.path("stdout_excludes"), b"").splitlines()
    for text in filter(None, excludes):
        if text in run.stdout:
            problems.append(f"stdout holds {text!r}")
    if run.string_file_changed():
        problems.append(f"the run changed {STRING_FILE}")
    unexpected = [name for name in run.new_files() if name != OUT_FILE]
    if unexpected:
        problems.append(f"the run made unexpected files: {unexpected}")
    return problems


def update_case(case, run, written):
    """Records the run as the expectations, then checks what no recording can excuse.
    `written` holds what this update wrote so far: rows that share an expectation must agree."""
    if run.hung:
        return [f"{run.stopped}; nothing written"]
    problems = []
    for what, data in (("stdout", run.stdout), ("status", f"{run.status}\n".encode()),
                       ("stderr", run.stderr or None), ("file", run.file(OUT_FILE))):
        path = case.expected(what)
        if path in written and written[path][1] != data:
            problems.append(f"{os.path.relpath(path, CASES)} is shared with {written[path][0]}, "
                            "whose run gave other bytes: give this row an expectation of its own")
            continue
        written[path] = (case.name, data)
        if data is None:
            remove(path)
        else:
            write_bytes(path, data)
    return problems or check_case(case, run, harness.PIPE)


def main():
    parser = argparse.ArgumentParser(description="Whole-output cases of the kavlor binary.")
    harness.add_binary_options(parser)
    parser.add_argument("--stdout", choices=harness.STDOUT_MODES, default=harness.PIPE,
                        help="how standard output is connected (default: a pipe)")
    parser.add_argument("--update", action="store_true",
                        help="write the expectations from the binary's output (for review)")
    parser.add_argument("cases", nargs="*", metavar="CASE",
                        help="case or case folder names (default: all)")
    options = parser.parse_args()
    if options.update and options.stdout != harness.PIPE:
        parser.error("--update records what a plain pipe receives")
    kavlor, fake_time_lib = harness.binaries(options)
    try:
        cases = load_cases()
    except ValueError as e:
        print(f"FAIL {e}")
        return 1
    unknown = 0
    for wanted in options.cases:
        if not any(wanted in (c.name, os.path.basename(c.folder)) for c in cases):
            print(f"FAIL {wanted}\n  no such case in {CASES}")
            unknown += 1
    written = {}

    def check(case):
        run = run_case(kavlor, fake_time_lib, case, options.stdout)
        if not options.update:
            return check_case(case, run, options.stdout)
        problems = update_case(case, run, written)
        if not problems:
            print(f"updated {case.name}")
        return problems

    def chosen(case):
        return not options.cases or case.name in options.cases \
            or os.path.basename(case.folder) in options.cases

    shown = "" if options.stdout == harness.PIPE else f", stdout {options.stdout}"
    return harness.run_table(f"e2e cases{shown}", cases, check, chosen, unknown)


if __name__ == "__main__":
    sys.exit(main())
