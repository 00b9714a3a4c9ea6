#!/usr/bin/env python3
"""Faults and hostile input for the real kavlor binary, one table of rows.

Each row sets up a scratch folder (a string file, or something in its place), connects the
standard streams in some way (a file, /dev/null, /dev/full, a pipe at its end, closed, or a
terminal) and states what must come of it: the exit status, the visible message, the output
file, and for every row that the run ends on its own and leaves kavlor.str as it was.

    python3 fault_table.py --kavlor build/kavlor --fake-time-lib build/tests/libfake_time.so
"""

import argparse
import os
import random
import re
import sys
from dataclasses import dataclass, field

import harness
from harness import CLOSED, DEVNULL, DIRECTORY, FULL, PIPE, PIPE_AT_END, STRING_FILE, TERMINAL
from harness import OUT_FILE as OUT
WRITE_FAILED = b"Error: Cannot write output\n"
LOAD_FAILED = re.compile(
    rb"Error: Cannot load textfile - Error code (-?\d+)\n\nError: Cannot load kavlor.str text file!\n\n")
# An allocation that fails on purpose (a string file larger than memory) makes
# AddressSanitizer print this warning; it is not a finding.
ASAN_ALLOCATION_WARNING = re.compile(rb"^==\d+==WARNING: AddressSanitizer failed to allocate .*\n",
                                     re.MULTILINE)
MEGABYTE = 1 << 20
ARGUMENT_SPLIT = b"kavlor: -o: the file name goes in the same argument, as in -oFILE\n"


PRESS_ENTER = b"kavlor: press Enter to end\n"


def load_failure(reason, keyboard=False):
    """What stderr says when kavlor.str cannot be loaded: its full path, the reason (a regular
    expression) and where the shipped string file is installed; on a keyboard, how to end."""
    return re.compile(rb"kavlor: " + re.escape(harness.SCRATCH) + rb"/kavlor\.str: " + reason
                      + rb"; the shipped string file is installed as "
                      + re.escape(harness.INSTALLED) + rb"\n"
                      + (re.escape(PRESS_ENTER) if keyboard else b""))


def open_failure(path, reason):
    """What stderr says when the -o file `path` cannot be opened."""
    return b"kavlor: " + path + b": " + reason + b"\n"


def refused(path):
    """What stderr says when the -o file `path` is the string file."""
    return (b"kavlor: " + path
            + b": refused as the output file, so the texts of the string file are not lost\n")


NO_STRING_FILE = load_failure(rb"No such file or directory")
NOPE = open_failure(b"nope/x", b"No such file or directory")
FIFO = load_failure(rb"is a FIFO, not a regular file")
# Enter on a terminal, once the program has said that it ends the run.
ENTER = (PRESS_ENTER, b"\r")


def fixture():
    """Every key the program looks up, each text naming its key, and a second help entry that
    only -h reaches, after them."""
    with open(os.path.join(harness.REPO, "tests", "fixtures", "every_key.str"), "rb") as f:
        return f.read() + b":hpx:hpx more\n"


FIXTURE = fixture()
TEN_MEGABYTES = 10 * MEGABYTE
# A second zz4 text, longer than two profiles: where the failed -o's text leaked into a later
# opening of its file, its tail would stand after that opening's own bytes.
LONG_OPEN_FAILURE = FIXTURE + b":zz4:" + b"zz4 long " * 120 + b"\n"
# A zz4 text longer than an output file's buffer: a failed -o writes some of it out at once.
HUGE_OPEN_FAILURE = FIXTURE + b":zz4:" + b"z" * 70000 + b"\n"


# Makers of what stands as kavlor.str: each makes it at `path` and returns the descriptors
# to close once the run has ended.
def fifo(entries=None):
    """A FIFO; with `entries`, one that a writer holds open and has written them into."""
    def make(path):
        os.mkfifo(path)
        if entries is None:
            return []
        # Read and write: the open does not wait for a reader, and the FIFO keeps a writer.
        writer = os.open(path, os.O_RDWR)
        os.write(writer, entries)
        return [writer]
    return make


def link_to(target):
    """A symbolic link to `target`."""
    def make(path):
        os.symlink(target, path)
        return []
    return make


def with_link(name):
    """The fixture, and a symbolic link `name` beside it that names it."""
    def make(path):
        harness.write_files(os.path.dirname(path), {STRING_FILE: FIXTURE})
        os.symlink(STRING_FILE, os.path.join(os.path.dirname(path), name))
        return []
    return make


def random_bytes(seed, size, alphabet=None):
    rng = random.Random(seed)
    if alphabet is None:
        return rng.randbytes(size)
    return bytes(rng.choice(alphabet) for _ in range(size))


@dataclass
class Row:
    name: str
    string_file: object = FIXTURE  # bytes, None for no file, harness.FOLDER, or a maker above
    args: list = field(default_factory=list)
    stdin: object = b""
    keys: tuple = None        # with stdin TERMINAL: (prompt on stderr, keys then typed)
    stdout: str = PIPE
    stderr: str = PIPE
    status: int = 0
    stdout_count: dict = field(default_factory=dict)  # text -> times it appears on stdout
    stdout_is: object = None                          # the whole of stdout, when given
    lost_output: bool = False                         # writes failed: stderr must say so
    message: object = b""     # stderr before that: bytes, or a regular expression to match
    load_code: object = None  # the load fails with this code ("any": a negative one)
    # absent | made | stdout (a copy of this run's stdout) | reference (the file of the same
    # command line with plain streams) | last opening (the file of the command line from its
    # last -o)
    out_file: str = "absent"
    open_files: int = 0       # a limit on open descriptors for the run (0: none)
    check: object = None      # a further check of the run (a harness.Result): its problems
    needs: str = ""           # a path without which the row is skipped
    failing_write: tuple = None  # (stream, n): the n-th write of "stdout" or of an -o fails


def many_files(count):
    return [f"-o{i:04}.txt" for i in range(count)] + [f"-o{OUT}"]


def lost_its_first_write(result):
    """The output file holds the end of what stdout received: its first write was lost."""
    out_file = result.file(OUT) or b""
    if len(out_file) < len(result.stdout) and result.stdout.endswith(out_file):
        return []
    return [f"{OUT} ({len(out_file)} bytes) is not the end of stdout "
            f"({len(result.stdout)} bytes) with its first write lost"]


def check_many_files(count):
    def check(result):
        files = result.files
        paths = [f"{i:04}.txt" for i in range(count)]
        missing = [p for p in paths if p not in files]
        filled = [p for p in paths if files.get(p)]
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
            status=1, message=NOPE, stdout_count={b"zz4 cannot open\n": 1, b"zz1 question\n": 1, b"UPP: ": 1}),
        Row(f"wait after help, stdin {label}", args=["-h"], stdin=stdin,
            stdout_is=b"hp help\nhpx more\n\n\nzz5 press a key\n\n\n"),
        Row(f"wait after a failed load, stdin {label}", string_file=None, stdin=stdin, status=1,
            load_code=-1, message=NO_STRING_FILE),
    ]


ROWS = [
    # The string file replaced by something else.
    Row("string file is a directory", string_file=harness.FOLDER, args=[f"-o{OUT}"], status=1,
        load_code="any", message=load_failure(rb"is a directory")),
    # Refused at once, without waiting for a writer or reading what one wrote.
    Row("string file is a FIFO without a writer", string_file=fifo(), status=1, load_code=-2,
        message=FIFO),
    Row("string file is a FIFO that a writer holds open",
        string_file=fifo(b":zz0:zz0 title\n:zz1:zz1 question\n"), status=1, load_code=-2,
        message=FIFO),
    Row("string file is a link to /dev/null", string_file=link_to("/dev/null"), status=1,
        load_code=0, message=load_failure(rb"is a character device, not a regular file")),
    # On a keyboard the failed load says that Enter ends the run, and waits for it.
    Row("failed load, stdin a terminal", string_file=None, stdin=TERMINAL, keys=ENTER, status=1,
        load_code=-1, message=load_failure(rb"No such file or directory", keyboard=True)),
    Row("failed load, stdin and stdout one terminal", string_file=None, stdin=TERMINAL,
        stdout=TERMINAL, keys=ENTER, status=1, load_code=-1,
        message=load_failure(rb"No such file or directory", keyboard=True)),
    Row("string file of 10 MB with a few line breaks",
        string_file=b":zz0:" + b"t" * TEN_MEGABYTES + b"\n:zz1:zz1 question\n\n\n",
        stdout_is=b"\n\n" + b"t" * TEN_MEGABYTES + b"\n\n\n"
                  + b"UPP: 5B8894\n\n" + b"Error: String not Found\n" * 7 + b" \n"
                  + b"Error: String not Found\n" * 2 + b" \nError: String not Found\n \n \n\n\n"
                  + b"zz1 question\n"),
    Row("string file of 10 MB without a line break", string_file=b"x" * TEN_MEGABYTES, status=1,
        load_code=0, message=load_failure(rb"holds no line break")),
    Row("string file with 299 line breaks", string_file=b":zz0:zz0 title\n" + b"\n" * 298, status=1,
        load_code=-8, message=load_failure(rb"holds 299 line breaks, more than 298")),
    Row("string file of 150 CR LF pairs", string_file=b":zz0:zz0 title\r\n" * 150, status=1,
        load_code=-8, message=load_failure(rb"holds 300 line breaks, more than 298")),
    Row("string file of random bytes, 4 kB", string_file=random_bytes(1, 4096), args=["-n3"],
        stdout_count={b"UPP: ": 3}),
    Row("string file of random bytes, 64 kB", string_file=random_bytes(2, 65536), status=1,
        load_code=-8, message=load_failure(rb"holds \d+ line breaks, more than 298")),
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
        stdout=CLOSED, status=1, lost_output=True, message=NOPE, out_file="reference"),
    Row("stdout closed, quiet output file loses nothing", args=["-s", f"-o{OUT}", "-n2"],
        stdout=CLOSED, out_file="reference"),
    Row("stdout closed, help into a file", args=["-h", f"-o{OUT}"], stdout=CLOSED, status=1,
        lost_output=True, out_file="reference"),
    Row("stdout closed, failed load", string_file=None, stdout=CLOSED, status=1, load_code=-1,
        lost_output=True, message=NO_STRING_FILE),
    Row("stdout closed, stdin closed", stdin=CLOSED, stdout=CLOSED, status=1, lost_output=True),
    # Standard output on a full device.
    Row("stdout full, interactive", stdout=FULL, status=1, lost_output=True),
    Row("stdout full, two passes", stdin=b"y\n", stdout=FULL, status=1, lost_output=True),
    Row("stdout full, help", args=["-h"], stdout=FULL, status=1, lost_output=True),
    Row("stdout full, failed load", string_file=None, stdout=FULL, status=1, load_code=-1,
        lost_output=True, message=NO_STRING_FILE),
    Row("stdout full, failed -o", args=["-o"], stdout=FULL, status=1, lost_output=True,
        message=ARGUMENT_SPLIT),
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
        args=["-o/dev/full", "-onope/x", f"-o{OUT}"], status=1, lost_output=True, message=NOPE,
        out_file="reference"),
    # One write fails, as on a disk that was full for a moment: the writes after it, every
    # flush and the closing succeed, so only the stream's error flag tells that text was lost.
    Row("stdout loses one write", args=["-n300"], stdin=b"n\n", failing_write=("stdout", 1),
        status=1, lost_output=True, stdout_count={b"zz1 question\n": 1}),
    Row("stdout loses one write, output file", args=[f"-o{OUT}", "-n300"],
        failing_write=("stdout", 2), status=1, lost_output=True, out_file="reference"),
    Row("output file loses one write", args=[f"-o{OUT}", "-n3000"], failing_write=(OUT, 1),
        status=1, lost_output=True, stdout_count={b"UPP: ": 3000}, out_file="made",
        check=lost_its_first_write),
    Row("output file loses one write, quiet", args=["-s", f"-o{OUT}", "-n3000"],
        failing_write=(OUT, 2), status=1, lost_output=True, stdout_is=b"", out_file="made"),
    # The first file's failed write happens while the failed -o writes its long zz4 text; the
    # flush before the next opening and the closing of the first file succeed.
    Row("replaced output file loses one write", string_file=HUGE_OPEN_FAILURE,
        args=["-ofirst.txt", "-o", f"-o{OUT}"], stdin=DEVNULL, failing_write=("first.txt", 1),
        status=1, lost_output=True, message=ARGUMENT_SPLIT, out_file="last opening"),
    Row("output files that lose no write", string_file=HUGE_OPEN_FAILURE,
        args=["-ofirst.txt", "-o", f"-o{OUT}"], stdin=DEVNULL, failing_write=("first.txt", 9),
        status=1, message=ARGUMENT_SPLIT, out_file="last opening"),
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
        message=ARGUMENT_SPLIT, stdout_is=b"zz4 cannot open\n\n\n\nzz5 press a key\n\n\n"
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
        message=open_failure(b"p" * 5000, b"File name too long"), stdout_count={b"zz4 cannot open\n": 1, b"UPP: ": 1}),
    Row("-o names a directory", args=["-o."], status=1,
        message=open_failure(b".", b"Is a directory"), stdout_count={b"zz4 cannot open\n": 1, b"UPP: ": 1}),
    Row("-o names a file without write permission", args=["-o/sys/kernel/notes"],
        needs="/sys/kernel/notes", status=1,
        message=open_failure(b"/sys/kernel/notes", b"Permission denied"),
        stdout_count={b"zz4 cannot open\n": 1, b"UPP: ": 1}),
    Row("-o names the string file through a link", string_file=with_link("link.str"),
        args=["-olink.str"], status=1, message=refused(b"link.str"),
        stdout_count={b"zz4 cannot open\n": 1, b"UPP: ": 1}),
    Row("-o /dev/null", args=["-o/dev/null", "-s", "-n3"], stdout_is=b""),
    # A file opened again after a failed -o holds what its last opening received: not the
    # failed -o's texts, which its first opening still buffered when it was closed.
    *[Row(f"-o of one file, a failed -o, the file again, {label}", string_file=LONG_OPEN_FAILURE,
          args=[f"-o{OUT}", "-o", f"-o{OUT}", *more], stdin=DEVNULL, status=1,
          message=ARGUMENT_SPLIT, out_file="last opening")
      for label, more in (("short mode, no profiles", ["-n0", "-w"]),
                          ("short mode, two profiles", ["-n2", "-w"]),
                          ("two profiles", ["-n2"]))],
    Row("many -o options, few descriptors", args=many_files(2000), open_files=64,
        out_file="stdout", check=check_many_files(2000)),
    Row("many failing -o options", args=["-o"] * 1000, stdin=b"k" * 500, status=1,
        message=ARGUMENT_SPLIT * 1000, stdout_count={b"zz4 cannot open\n": 1000, b"UPP: ": 1}),
    Row("many profiles into a file", args=["-n5000", f"-o{OUT}"], out_file="stdout",
        stdout_count={b"UPP: ": 5000}),
]


def run_row(row, kavlor, fake_time_lib, stdin=None, stdout=None, args=None):
    """Runs one row in a scratch folder of its own; stdin, stdout and the arguments may
    replace the row's (and then no keys are typed and no write fails)."""
    held = []

    def setup(scratch):
        if callable(row.string_file):
            held.extend(row.string_file(os.path.join(scratch, STRING_FILE)))
        elif row.string_file is not None:
            harness.write_files(scratch, {STRING_FILE: row.string_file})
    try:
        return harness.run(kavlor, fake_time_lib, row.args if args is None else args,
                           setup=setup, stdin=row.stdin if stdin is None else stdin,
                           stdout=row.stdout if stdout is None else stdout, stderr=row.stderr,
                           open_files=row.open_files, keys=row.keys if stdin is None else None,
                           failing_write=row.failing_write if stdin is None else None,
                           label=row.name)
    finally:
        for fd in held:
            os.close(fd)


def check_row(row, result, kavlor, fake_time_lib):
    problems = row.check(result) if row.check else []
    if result.hung:
        problems.append(result.stopped)
    if result.status != row.status and not result.hung:
        problems.append(f"exit status {result.status}, expected {row.status}")
    if result.string_file_changed():
        problems.append(f"the run changed {STRING_FILE}")
    stderr = ASAN_ALLOCATION_WARNING.sub(b"", result.stderr)
    last = WRITE_FAILED if row.lost_output else b""
    if row.stderr == PIPE and isinstance(row.message, bytes) and stderr != row.message + last:
        problems += harness.show_bytes_diff("stderr", row.message + last, stderr)
    elif row.stderr == PIPE and not isinstance(row.message, bytes) and not (
            stderr.endswith(last) and row.message.fullmatch(stderr[:len(stderr) - len(last)])):
        problems.append(f"stderr {harness.shorten(stderr)}, expected a match of "
                        f"{row.message.pattern!r} then {last!r}")
    if row.keys and not result.hung and not result.waited_for_keys:
        problems.append(f"the run ended before {harness.shorten(row.keys[1])} was typed")
    visible = row.stdout in (PIPE, TERMINAL)
    # A terminal's CR LF for each LF, undone.
    screen = result.stdout.replace(b"\r\n", b"\n") if row.stdout == TERMINAL else result.stdout
    if row.load_code is not None and visible:
        match = LOAD_FAILED.fullmatch(screen)
        if not match:
            problems.append(f"stdout {harness.shorten(result.stdout)}, "
                            "expected the failed-load messages")
        elif row.load_code == "any" and int(match.group(1)) >= 0:
            problems.append(f"error code {match.group(1).decode()}, expected a negative one")
        elif row.load_code != "any" and int(match.group(1)) != row.load_code:
            problems.append(f"error code {match.group(1).decode()}, expected {row.load_code}")
    if row.stdout_is is not None and visible and screen != row.stdout_is:
        problems += harness.show_bytes_diff("stdout", row.stdout_is, screen)
    for text, times in row.stdout_count.items():
        if visible and screen.count(text) != times:
            problems.append(f"stdout holds {harness.shorten(text)} "
                            f"{screen.count(text)} times, expected {times}")
    out_file = result.file(OUT)
    if row.out_file == "absent" and out_file is not None:
        problems.append(f"the run made {OUT}")
    elif row.out_file in ("made", "stdout", "reference", "last opening") and out_file is None:
        problems.append(f"the run made no {OUT}")
    elif row.out_file == "stdout" and out_file != result.stdout:
        problems += harness.show_bytes_diff(f"{OUT} against stdout", result.stdout, out_file)
    elif row.out_file in ("reference", "last opening"):
        # The same command line with the streams connected plainly gives the complete file;
        # what a file receives after its last opening, the command line from there gives.
        last = max(i for i, arg in enumerate(row.args) if arg == f"-o{OUT}")
        args = row.args[last:] if row.out_file == "last opening" else row.args
        reference = run_row(row, kavlor, fake_time_lib, stdin=b"", stdout=PIPE, args=args)
        if reference.file(OUT) is None or reference.status is None:
            problems.append(f"the reference run made no {OUT}")
        elif out_file != reference.file(OUT):
            problems += harness.show_bytes_diff(f"{OUT} against a run of {args}",
                                                reference.file(OUT), out_file)
    return problems


def main():
    parser = argparse.ArgumentParser(description="The fault table of the kavlor binary.")
    harness.add_binary_options(parser)
    harness.add_row_filter(parser)
    options = parser.parse_args()
    kavlor, fake_time_lib = harness.binaries(options)
    skipped = {row.name for row in ROWS if row.needs and not os.path.exists(row.needs)}
    for name in sorted(skipped):
        print(f"SKIP {name}: what it needs is missing here")
    wanted = harness.holding(options.rows)
    return harness.run_table(
        "fault table", ROWS,
        lambda row: check_row(row, run_row(row, kavlor, fake_time_lib), kavlor, fake_time_lib),
        lambda row: row.name not in skipped and wanted(row), harness.unmatched(options.rows, ROWS))


if __name__ == "__main__":
    sys.exit(main())
