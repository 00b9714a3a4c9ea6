#!/usr/bin/env python3
"""Runs the real kavlor binary on each case folder in cases/ and compares whole outputs.

A case folder holds:
  kavlor.str          the string file of the run (absent: the run has none)
  string_file_from    instead of kavlor.str: a path, relative to the repository root, of a
                      string file to copy in (used for the shipped kavlor.str)
  args                one argument per line (absent: no arguments)
  stdin               the bytes on standard input (absent: empty input)
  time                the second that seeds the dice (absent: 1000000000)
  expected_stdout     the bytes on standard output
  expected_status     the exit status
  expected_stderr     the bytes on standard error (absent: none)
  expected_file       the bytes of out.txt, the run's -o file (absent: no out.txt is made)
  file_copies_stdout  marker: out.txt must equal standard output byte for byte
  stdout_excludes     one text a line that must not appear on standard output

Each run happens in a fresh scratch copy of the folder, so `-oout.txt` in args names a file
there. Besides the expectations, a run must leave kavlor.str as it was, make no file other
than out.txt, and end within the timeout.

--update writes the expectations from what the binary does, for review; never in CI.
"""

import argparse
import difflib
import os
import shutil
import subprocess
import sys
import tempfile

from fixed_time import run_environment

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = os.path.join(HERE, "cases")
REPO = os.path.dirname(os.path.dirname(HERE))
DEFAULT_TIME = "1000000000"
TIMEOUT = 20
OUT_FILE = "out.txt"
STRING_FILE = "kavlor.str"
# Files of a case folder that describe the run instead of being part of its working directory.
META = {"args", "stdin", "time", "string_file_from", "file_copies_stdout", "stdout_excludes"}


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


def case_args(case_dir):
    raw = read_bytes(os.path.join(case_dir, "args"), b"")
    if not raw:
        return []
    if raw.endswith(b"\n"):
        raw = raw[:-1]
    return raw.split(b"\n")


def prepare_scratch(case_dir, scratch):
    for name in os.listdir(case_dir):
        if name in META or name.startswith("expected_"):
            continue
        shutil.copy2(os.path.join(case_dir, name), os.path.join(scratch, name))
    source = read_bytes(os.path.join(case_dir, "string_file_from"))
    if source is not None:
        shutil.copy2(os.path.join(REPO, source.decode().strip()), os.path.join(scratch, STRING_FILE))


class Run:
    def __init__(self):
        self.stdout = b""
        self.stderr = b""
        self.status = None
        self.hung = False
        self.out_file = None
        self.string_file_before = None
        self.string_file_after = None
        self.new_files = []


def run_case(kavlor, fake_time_lib, case_dir):
    run = Run()
    with tempfile.TemporaryDirectory(prefix="kavlor-case-") as scratch:
        prepare_scratch(case_dir, scratch)
        before = set(os.listdir(scratch))
        run.string_file_before = read_bytes(os.path.join(scratch, STRING_FILE))
        seconds = read_bytes(os.path.join(case_dir, "time"), DEFAULT_TIME.encode()).decode().strip()
        stdin = read_bytes(os.path.join(case_dir, "stdin"), b"")
        with tempfile.TemporaryFile() as stdin_file:
            stdin_file.write(stdin)
            stdin_file.seek(0)
            try:
                proc = subprocess.run(
                    [kavlor] + case_args(case_dir),
                    cwd=scratch,
                    env=run_environment(fake_time_lib, seconds),
                    stdin=stdin_file,
                    stdout=subprocess.PIPE,
                    stderr=subprocess.PIPE,
                    timeout=TIMEOUT,
                )
                run.stdout, run.stderr, run.status = proc.stdout, proc.stderr, proc.returncode
            except subprocess.TimeoutExpired as e:
                run.hung = True
                run.stdout, run.stderr = e.stdout or b"", e.stderr or b""
        run.string_file_after = read_bytes(os.path.join(scratch, STRING_FILE))
        run.out_file = read_bytes(os.path.join(scratch, OUT_FILE))
        run.new_files = sorted(set(os.listdir(scratch)) - before - {OUT_FILE})
    return run


def show_bytes_diff(label, expected, actual):
    """A unified diff of the lines, with every byte visible, and the first differing offset."""
    at = next((i for i, (a, b) in enumerate(zip(expected, actual)) if a != b),
              min(len(expected), len(actual)))
    lines = [f"  {label} differs at byte {at} (expected {len(expected)} bytes, got {len(actual)})"]

    def visible(data):
        return [repr(line)[2:-1] for line in data.splitlines(keepends=True)]

    diff = list(difflib.unified_diff(visible(expected), visible(actual),
                                     f"expected {label}", f"actual {label}", n=3, lineterm=""))
    limit = 60
    lines += ["    " + d for d in diff[:limit]]
    if len(diff) > limit:
        lines.append(f"    ... {len(diff) - limit} more diff lines")
    return lines


def check_case(case_dir, run):
    problems = []
    if run.hung:
        problems.append(f"  the run did not end within {TIMEOUT} s")
    expected_stdout = read_bytes(os.path.join(case_dir, "expected_stdout"), b"")
    if run.stdout != expected_stdout:
        problems += show_bytes_diff("stdout", expected_stdout, run.stdout)
    expected_stderr = read_bytes(os.path.join(case_dir, "expected_stderr"), b"")
    if run.stderr != expected_stderr:
        problems += show_bytes_diff("stderr", expected_stderr, run.stderr)
    expected_status = read_bytes(os.path.join(case_dir, "expected_status"), b"0").decode().strip()
    if not run.hung and str(run.status) != expected_status:
        problems.append(f"  exit status {run.status}, expected {expected_status}")
    expected_file = read_bytes(os.path.join(case_dir, "expected_file"))
    if expected_file is None and run.out_file is not None:
        problems.append(f"  the run made {OUT_FILE}, expected none")
    elif expected_file is not None and run.out_file is None:
        problems.append(f"  the run made no {OUT_FILE}")
    elif expected_file is not None and run.out_file != expected_file:
        problems += show_bytes_diff(OUT_FILE, expected_file, run.out_file)
    if os.path.exists(os.path.join(case_dir, "file_copies_stdout")) and run.out_file != run.stdout:
        problems.append(f"  {OUT_FILE} is not a byte-for-byte copy of stdout")
        problems += show_bytes_diff(f"{OUT_FILE} against stdout", run.stdout, run.out_file or b"")
    excludes = read_bytes(os.path.join(case_dir, "stdout_excludes"), b"").splitlines()
    for text in filter(None, excludes):
        if text in run.stdout:
            problems.append(f"  stdout holds {text!r}")
    if run.string_file_after != run.string_file_before:
        problems.append(f"  the run changed {STRING_FILE}")
    if run.new_files:
        problems.append(f"  the run made unexpected files: {run.new_files}")
    return problems


def update_case(case_dir, run):
    """Records the run as the expectations, then checks what no recording can excuse."""
    if run.hung:
        return [f"  the run did not end within {TIMEOUT} s; nothing written"]
    write_bytes(os.path.join(case_dir, "expected_stdout"), run.stdout)
    write_bytes(os.path.join(case_dir, "expected_status"), f"{run.status}\n".encode())
    for name, data in (("expected_stderr", run.stderr or None), ("expected_file", run.out_file)):
        path = os.path.join(case_dir, name)
        if data is None:
            remove(path)
        else:
            write_bytes(path, data)
    return check_case(case_dir, run)


def main():
    parser = argparse.ArgumentParser(description="Whole-output cases of the kavlor binary.")
    parser.add_argument("--kavlor", required=True, help="the program to test")
    parser.add_argument("--fake-time-lib", required=True, help="LD_PRELOAD library fixing time()")
    parser.add_argument("--update", action="store_true",
                        help="write the expectations from the binary's output (for review)")
    parser.add_argument("cases", nargs="*", metavar="CASE", help="case names (default: all)")
    options = parser.parse_args()
    kavlor = os.path.abspath(options.kavlor)
    fake_time_lib = os.path.abspath(options.fake_time_lib)
    names = options.cases or sorted(
        n for n in os.listdir(CASES) if os.path.isdir(os.path.join(CASES, n)))
    passed = failed = 0
    for name in names:
        case_dir = os.path.join(CASES, name)
        if not os.path.isdir(case_dir):
            print(f"FAIL {name}\n  no such case in {CASES}")
            failed += 1
            continue
        run = run_case(kavlor, fake_time_lib, case_dir)
        problems = update_case(case_dir, run) if options.update else check_case(case_dir, run)
        if problems:
            failed += 1
            print(f"FAIL {name}")
            print("\n".join(problems))
        else:
            passed += 1
            if options.update:
                print(f"updated {name}")
    print(f"e2e cases: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
