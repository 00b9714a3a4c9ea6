#!/usr/bin/env python3
"""Faults and hostile input for the real kavlor binary, one table of rows.

Each row sets up a scratch folder (a string file, or something in its place), connects the
standard streams in some way (a file, /dev/null, /dev/full, a pipe at its end, or closed) and
states what must come of it: the exit status, the visible message, the output file, and for
every row that the run ends on its own and leaves kavlor.str as it was.

    python3 fault_table.py --kavlor build/kavlor --fake-time-lib build/tests/libfake_time.so
"""

import argparse
import os
import random
import re
import resource
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field

from fixed_time import run_environment

TIMEOUT = 20
SECOND = "1000000000"
STRING_FILE = "kavlor.str"
OUT = "out.txt"
WRITE_FAILED = b"Error: Cannot write output\n"
LOAD_FAILED = re.compile(
    rb"Error: Cannot load textfile - Error code (-?\d+)\n\nError: Cannot load kavlor.str text file!\n\n")
# An allocation that fails on purpose (a string file larger than memory) makes
# AddressSanitizer print this warning; it is not a finding.
ASAN_ALLOCATION_WARNING = re.compile(rb"^==\d+==WARNING: AddressSanitizer failed to allocate .*\n",
                                     re.MULTILINE)
MEGABYTE = 1 << 20


def fixture():
    """Every key the program looks up, each text naming its key."""
    lines = [b":zz0:zz0 title", b":zz6:zz6 short title", b":zz1:zz1 question", b":zz3:zz3 missing",
             b":zz4:zz4 cannot open", b":zz5:zz5 press a key", b":hp:hp help", b":hpx:hpx more"]
    for prefix in ["dr", "al", "dv", "st", "ld", "re", "tl"]:
        lines += [f":{prefix}{v}:{prefix}{v}".encode() for v in range(16)]
    lines += [f":cd{v}:cd{v}".encode() for v in list(range(1, 21)) + list(range(51, 71))]
    lines += [f":id{v}:id{v}".encode() for v in range(1, 21)]
    lines.append(b":spf:spf %s")
    return b"\n".join(lines) + b"\n"


FIXTURE = fixture()
TEN_MEGABYTES = 10 * MEGABYTE


def random_bytes(seed, size, alphabet=None):
    rng = random.Random(seed)
    if alphabet is None:
        return rng.randbytes(size)
    return bytes(rng.choice(alphabet) for _ in range(size))


# The stdin and stdout of a row: bytes are fed from a regular file; the names below are the
# other ways a stream can be connected.
CLOSED = "closed"
DEVNULL = "/dev/null"
FULL = "/dev/full"
PIPE_AT_END = "pipe at its end"
DIRECTORY = "a directory"
PIPE = "pipe"


@dataclass
class Row:
    name: str
    string_file: object = FIXTURE  # bytes, None for no file, or a function of the scratch folder
    args: list = field(default_factory=list)
    stdin: object = b""
    stdout: str = PIPE
    stderr: str = PIPE
    status: int = 0
    stdout_count: dict = field(default_factory=dict)  # text -> times it appears on stdout
    stdout_is: object = None                          # the whole of stdout, when given
    lost_output: bool = False                         # writes failed: stderr must say so
    load_code: object = None  # the load fails with this code ("any": a negative one)
    out_file: str = "absent"  # absent | stdout (a copy of this run's stdout) | reference
    open_files: int = 0       # a limit on open descriptors for the run (0: none)
    check: object = None      # a further check of the scratch folder, returning problems


def make_directory(scratch):
    os.mkdir(os.path.join(scratch, STRING_FILE))


def many_files(count):
    return [f"-o{i:04}.txt" for i in range(count)] + [f"-o{OUT}"]


def check_many_files(count):
    def check(scratch):
        paths = [os.path.join(scratch, f"{i:04}.txt") for i in range(count)]
        missing = [p for p in paths if not os.path.exists(p)]
        filled = [p for p in paths if os.path.exists(p) and os.path.getsize(p) != 0]
        problems = []
        if missing:
            problems.append(f"{len(missing)} earlier -o files were not made, first {missing[0]}")
        if filled:
            problems.append(f"{len(filled)} earlier -o files received text, first {filled[0]}")
        return problems
    return check


def waits(stdin, label):
    """The four kinds of wait, each with standard input connected as `stdin`."""
    return [
        Row(f"repeat question, stdin {label}", stdin=stdin,
            stdout_count={b"zz1 question\n": 1, b"UPP: ": 1}),
        Row(f"single-key wait of a failed -o, stdin {label}", args=["-onope/x"], stdin=stdin,
            status=1, stdout_count={b"zz4 cannot open\n": 1, b"zz1 question\n": 1, b"UPP: ": 1}),
        Row(f"wait after help, stdin {label}", args=["-h"], stdin=stdin,
            stdout_is=b"hp help\nhpx more\n\n\nzz5 press a key\n\n\n"),
        Row(f"wait after a failed load, stdin {label}", string_file=None, stdin=stdin, status=1,
            load_code=-1),
    ]


ROWS = [
    # The string file replaced by something else.
    Row("string file is a directory", string_file=make_directory, args=[f"-o{OUT}"], status=1,
        load_code="any"),
    Row("string file of 10 MB with a few line breaks",
        string_file=b":zz0:" + b"t" * TEN_MEGABYTES + b"\n:zz1:zz1 question\n\n\n",
        stdout_is=b"\n\n" + b"t" * TEN_MEGABYTES + b"\n\n\n"
                  + b"UPP: 5B8894\n\n" + b"Error: String not Found\n" * 7 + b" \n"
                  + b"Error: String not Found\n" * 2 + b" \nError: String not Found\n \n \n\n\n"
                  + b"zz1 question\n"),
    Row("string file of 10 MB without a line break", string_file=b"x" * TEN_MEGABYTES, status=1,
        load_code=0),
    Row("string file with 299 line breaks", string_file=b":zz0:zz0 title\n" + b"\n" * 298, status=1,
        load_code=-8),
    Row("string file of 150 CR LF pairs", string_file=b":zz0:zz0 title\r\n" * 150, status=1,
        load_code=-8),
    Row("string file of random bytes, 4 kB", string_file=random_bytes(1, 4096), args=["-n3"],
        stdout_count={b"UPP: ": 3}),
    Row("string file of random bytes, 64 kB", string_file=random_bytes(2, 65536), status=1,
        load_code=-8),
    Row("string file of random keys, colons and percent signs",
        string_file=random_bytes(3, 1000, b"::\n\r%%szpf0136-.")
        + b"\n:spf:%s%%%-9.3s%s%d%\n:zz0:%s%n%p\n",
        args=["-n3"], stdout_count={b"UPP: ": 3, b"1.3%1.3      1.3%d%": 1}),
    Row("string file of random bytes, alternative mode", string_file=random_bytes(4, 3000),
        args=["-w", "-n4"], stdout_count={b"UPP: ": 0, b" \n \n\n\n": 4}),
    # Standard output closed: the screen's bytes must not land in the output file.
    Row("stdout closed, interactive", stdout=CLOSED, status=1, lost_output=True),
    Row("stdout closed, output file", args=[f"-o{OUT}", "-n2"], stdout=CLOSED, status=1,
        lost_output=True, out_file="reference"),
    # The screen's buffer fills and is written out while the file is open.
    Row("stdout closed, output file of many profiles", args=[f"-o{OUT}", "-n300"],
        stdout=CLOSED, status=1, lost_output=True, out_file="reference"),
    # The wait of the failed -o writes out the screen's buffer while the file is open.
    Row("stdout closed, failed -o after the output file", args=[f"-o{OUT}", "-onope/x"],
        stdout=CLOSED, status=1, lost_output=True, out_file="reference"),
    Row("stdout closed, quiet output file loses nothing", args=["-s", f"-o{OUT}", "-n2"],
        stdout=CLOSED, out_file="reference"),
    Row("stdout closed, help into a file", args=["-h", f"-o{OUT}"], stdout=CLOSED, status=1,
        lost_output=True, out_file="reference"),
    Row("stdout closed, failed load", string_file=None, stdout=CLOSED, status=1, load_code=-1,
        lost_output=True),
    Row("stdout closed, stdin closed", stdin=CLOSED, stdout=CLOSED, status=1, lost_output=True),
    # Standard output on a full device.
    Row("stdout full, interactive", stdout=FULL, status=1, lost_output=True),
    Row("stdout full, two passes", stdin=b"y\n", stdout=FULL, status=1, lost_output=True),
    Row("stdout full, help", args=["-h"], stdout=FULL, status=1, lost_output=True),
    Row("stdout full, failed load", string_file=None, stdout=FULL, status=1, load_code=-1,
        lost_output=True),
    Row("stdout full, failed -o", args=["-o"], stdout=FULL, status=1, lost_output=True),
    Row("stdout full, quiet output file loses nothing", args=[f"-o{OUT}", "-s", "-n3"],
        stdout=FULL, out_file="reference"),
    Row("stdout /dev/null", args=["-n3"], stdin=b"y\ny\n", stdout=DEVNULL),
    # The output file on a full device.
    Row("output file full", args=["-o/dev/full", "-n3"], status=1, lost_output=True,
        stdout_count={b"UPP: ": 3, b"zz1 question": 0}),
    Row("output file full, quiet", args=["-o/dev/full", "-s"], status=1, lost_output=True,
        stdout_is=b""),
    Row("output file full, help", args=["-h", "-o/dev/full"], status=1, lost_output=True,
        stdout_is=b"hp help\nhpx more\n"),
    Row("output file full, replaced before it received anything",
        args=["-o/dev/full", f"-o{OUT}"], out_file="stdout"),
    Row("output file full, replaced after a failed -o wrote into it",
        args=["-o/dev/full", "-onope/x", f"-o{OUT}"], status=1, lost_output=True,
        out_file="reference"),
    # Standard error closed: nothing can be shown, the status still tells.
    Row("stderr closed, stdout full", stdout=FULL, stderr=CLOSED, status=1),
    Row("stderr closed, normal run", stderr=CLOSED, stdout_count={b"UPP: ": 1}),
    # Standard input closed or at its end at every kind of wait.
    *waits(CLOSED, "closed"),
    *waits(DEVNULL, "/dev/null"),
    *waits(PIPE_AT_END, "a pipe at its end"),
    *waits(DIRECTORY, "a directory"),
    Row("repeat question, stdin ends after y", stdin=b"y",
        stdout_count={b"zz1 question\n": 2, b"UPP: ": 2}),
    Row("failed -o and help, stdin closed", args=["-o", "-h"], stdin=CLOSED, status=1,
        stdout_is=b"zz4 cannot open\n\n\n\nzz5 press a key\n\n\n"
                  b"hp help\nhpx more\n\n\nzz5 press a key\n\n\n"),
    # Long input.
    Row("answer line of a megabyte ending in y", stdin=b"x" * MEGABYTE + b"y\n",
        stdout_count={b"zz1 question\n": 2, b"UPP: ": 2}),
    Row("answer line of a megabyte starting with y", stdin=b"y" + b"x" * MEGABYTE + b"\n",
        stdout_count={b"zz1 question\n": 1, b"UPP: ": 1}),
    Row("-u value of a kilobyte", args=["-u" + "Q" * 1024, "-n2"],
        stdout_count={b"UPP: QQQQQQ\n": 2}),
    Row("-h value of a kilobyte", args=["-hhp" + "x" * 1022],
        stdout_is=b"hp help\nhpx more\n\n\nzz5 press a key\n\n\n"),
    Row("-o path of 5000 bytes", args=["-o" + "p" * 5000], status=1,
        stdout_count={b"zz4 cannot open\n": 1, b"UPP: ": 1}),
    Row("-o names a directory", args=["-o."], status=1,
        stdout_count={b"zz4 cannot open\n": 1, b"UPP: ": 1}),
    Row("-o /dev/null", args=["-o/dev/null", "-s", "-n3"], stdout_is=b""),
    Row("many -o options, few descriptors", args=many_files(2000), open_files=64,
        out_file="stdout", check=check_many_files(2000)),
    Row("many failing -o options", args=["-o"] * 1000, stdin=b"k" * 500, status=1,
        stdout_count={b"zz4 cannot open\n": 1000, b"UPP: ": 1}),
    Row("many profiles into a file", args=["-n5000", f"-o{OUT}"], out_file="stdout",
        stdout_count={b"UPP: ": 5000}),
]


class Result:
    def __init__(self):
        self.stdout = b""
        self.stderr = b""
        self.status = None
        self.hung = False
        self.out_file = None
        self.string_file_changed = False
        self.problems = []


def snapshot(path):
    if os.path.isdir(path):
        return ("directory", sorted(os.listdir(path)))
    if os.path.exists(path):
        with open(path, "rb") as f:
            return ("file", f.read())
    return None


def run_row(row, kavlor, fake_time_lib, stdin=None, stdout=None):
    """Runs one row in a scratch folder of its own; stdin and stdout may replace the row's."""
    stdin = row.stdin if stdin is None else stdin
    stdout = row.stdout if stdout is None else stdout
    result = Result()
    env = run_environment(fake_time_lib, SECOND)
    with tempfile.TemporaryDirectory(prefix="kavlor-fault-") as scratch:
        string_path = os.path.join(scratch, STRING_FILE)
        if callable(row.string_file):
            row.string_file(scratch)
        elif row.string_file is not None:
            with open(string_path, "wb") as f:
                f.write(row.string_file)
        before = snapshot(string_path)
        to_close = [fd for fd, how in ((0, stdin), (1, stdout), (2, row.stderr)) if how == CLOSED]

        def prepare_child():
            if row.open_files:
                resource.setrlimit(resource.RLIMIT_NOFILE, (row.open_files, row.open_files))
            for fd in to_close:
                os.close(fd)

        opened = []
        try:
            if isinstance(stdin, bytes):
                stdin_stream = tempfile.TemporaryFile()
                opened.append(stdin_stream)
                stdin_stream.write(stdin)
                stdin_stream.seek(0)
            elif stdin == DEVNULL:
                stdin_stream = open(stdin, "rb")
                opened.append(stdin_stream)
            elif stdin == PIPE_AT_END:
                stdin_stream = subprocess.PIPE
            elif stdin == DIRECTORY:
                stdin_stream = os.open(scratch, os.O_RDONLY | os.O_DIRECTORY)
                opened.append(stdin_stream)
            else:
                stdin_stream = subprocess.DEVNULL  # replaced by a closed descriptor in the child
            if stdout in (DEVNULL, FULL):
                stdout_stream = open(stdout, "wb")
                opened.append(stdout_stream)
            else:
                stdout_stream = subprocess.PIPE
            stderr_stream = subprocess.PIPE if row.stderr == PIPE else subprocess.DEVNULL
            proc = subprocess.Popen([kavlor] + row.args, cwd=scratch, env=env, stdin=stdin_stream,
                                    stdout=stdout_stream, stderr=stderr_stream,
                                    preexec_fn=prepare_child)
            try:
                out, err = proc.communicate(b"" if stdin == PIPE_AT_END else None, timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                proc.kill()
                out, err = proc.communicate()
                result.hung = True
            result.stdout, result.stderr, result.status = out or b"", err or b"", proc.returncode
        finally:
            for stream in opened:
                if isinstance(stream, int):
                    os.close(stream)
                else:
                    stream.close()
        result.string_file_changed = snapshot(string_path) != before
        out_path = os.path.join(scratch, OUT)
        if os.path.exists(out_path):
            with open(out_path, "rb") as f:
                result.out_file = f.read()
        if row.check:
            result.problems += row.check(scratch)
    return result


def shorten(data, limit=200):
    return repr(data if len(data) <= limit else data[:limit] + b"...")


def check_row(row, result, kavlor, fake_time_lib):
    problems = list(result.problems)
    if result.hung:
        problems.append(f"the run did not end within {TIMEOUT} s")
    if result.status != row.status and not result.hung:
        problems.append(f"exit status {result.status}, expected {row.status}")
    if result.string_file_changed:
        problems.append(f"the run changed {STRING_FILE}")
    stderr = ASAN_ALLOCATION_WARNING.sub(b"", result.stderr)
    expected_stderr = WRITE_FAILED if row.lost_output else b""
    if row.stderr == PIPE and stderr != expected_stderr:
        problems.append(f"stderr {shorten(stderr)}, expected {shorten(expected_stderr)}")
    visible = row.stdout == PIPE
    if row.load_code is not None and visible:
        match = LOAD_FAILED.fullmatch(result.stdout)
        if not match:
            problems.append(f"stdout {shorten(result.stdout)}, expected the failed-load messages")
        elif row.load_code == "any" and int(match.group(1)) >= 0:
            problems.append(f"error code {match.group(1).decode()}, expected a negative one")
        elif row.load_code != "any" and int(match.group(1)) != row.load_code:
            problems.append(f"error code {match.group(1).decode()}, expected {row.load_code}")
    if row.stdout_is is not None and visible and result.stdout != row.stdout_is:
        problems.append(f"stdout {shorten(result.stdout)}, expected {shorten(row.stdout_is)}")
    for text, times in row.stdout_count.items():
        if visible and result.stdout.count(text) != times:
            problems.append(f"stdout holds {shorten(text)} {result.stdout.count(text)} times, "
                            f"expected {times}")
    if row.out_file == "absent" and result.out_file is not None:
        problems.append(f"the run made {OUT}")
    elif row.out_file in ("stdout", "reference") and result.out_file is None:
        problems.append(f"the run made no {OUT}")
    elif row.out_file == "stdout" and result.out_file != result.stdout:
        problems.append(f"{OUT} ({len(result.out_file)} bytes) is not a copy of stdout "
                        f"({len(result.stdout)} bytes)")
    elif row.out_file == "reference":
        # The same command line with the streams connected plainly gives the complete file.
        reference = run_row(row, kavlor, fake_time_lib, stdin=b"", stdout=PIPE)
        if reference.out_file is None or reference.status is None:
            problems.append(f"the reference run made no {OUT}")
        elif result.out_file != reference.out_file:
            problems.append(f"{OUT} ({len(result.out_file)} bytes) differs from that of a run "
                            f"with plain streams ({len(reference.out_file)} bytes): "
                            f"{shorten(result.out_file)}")
    return problems


def main():
    parser = argparse.ArgumentParser(description="The fault table of the kavlor binary.")
    parser.add_argument("--kavlor", required=True)
    parser.add_argument("--fake-time-lib", required=True)
    parser.add_argument("rows", nargs="*", metavar="ROW", help="run only rows whose name holds this")
    options = parser.parse_args()
    kavlor = os.path.abspath(options.kavlor)
    fake_time_lib = os.path.abspath(options.fake_time_lib)
    names = [r.name for r in ROWS]
    duplicates = {n for n in names if names.count(n) > 1}
    if duplicates:
        print(f"rows named twice: {sorted(duplicates)}")
        return 1
    passed = failed = 0
    for row in ROWS:
        if options.rows and not any(part in row.name for part in options.rows):
            continue
        result = run_row(row, kavlor, fake_time_lib)
        problems = check_row(row, result, kavlor, fake_time_lib)
        if problems:
            failed += 1
            print(f"FAIL {row.name}")
            for problem in problems:
                print(f"  {problem}")
        else:
            passed += 1
    print(f"fault table: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
