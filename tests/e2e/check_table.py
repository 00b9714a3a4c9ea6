#!/usr/bin/env python3
"""The real kavlor-check on small string files, one table of rows.

Each row makes a few files in a scratch folder, runs the checker there with its arguments and
states what must come of it: the exit status, lines that standard output must hold (or the
whole of it), and standard error. Besides the slips a translator makes, a translation against
its reference, a loop device as the string file (skipped where none can be attached), a report
that loses a write (the failing-writes library) and a closed standard output with no
descriptor to fill it.

    python3 check_table.py --kavlor build/kavlor --kavlor-check build/kavlor-check \\
        --fake-time-lib build/tests/libfake_time.so \\
        --failing-writes-lib build/tests/libfailing_writes.so
"""

import argparse
import os
import re
import sys
from dataclasses import dataclass, field

import harness
from harness import CLOSED, PIPE


def fixture():
    """Every key the program looks up, each text naming its key."""
    with open(os.path.join(harness.REPO, "tests", "fixtures", "every_key.str"), "rb") as f:
        return f.read()


EVERY_KEY = fixture()
# The number of the line after the fixture's last: where the first line a row adds stands.
NEXT = b"%d" % (EVERY_KEY.count(b"\n") + 1)
CANNOT_WRITE = b"kavlor-check: cannot write output\n"
NO_DESCRIPTOR = (b"kavlor-check: standard output is closed and nothing can stand in for it: "
                 b"Too many open files\n")
# A report of more than 8 KiB, more than a buffer of standard output: a finding a line.
LONG_REPORT = EVERY_KEY + b"".join(b":x%d :t\n" % i for i in range(110))


def with_line(old, new):
    """The fixture with its line `old` (bytes without the line feed) replaced by `new`."""
    assert old + b"\n" in EVERY_KEY, old
    return EVERY_KEY.replace(old + b"\n", new + b"\n", 1)


def loop_device_link(contents):
    """A maker of a symbolic link to a loop device that holds `contents`."""
    def make(path):
        os.symlink(harness.loop_device(contents), path)
    return make


@dataclass
class Row:
    name: str
    files: dict                 # name -> bytes, or a function that makes the file at a path
    args: list = field(default_factory=list)
    status: int = 0
    lines: list = field(default_factory=list)     # whole lines that stdout must hold
    patterns: list = field(default_factory=list)  # regular expressions of such lines
    absent: list = field(default_factory=list)    # texts that stdout must not hold
    stdout_is: bytes = None     # the whole of stdout, when given
    stderr: bytes = b""
    stdin: object = b""
    stdout: str = PIPE
    open_files: int = 0
    failing_write: tuple = None
    needs_loop_device: bool = False


ROWS = [
    # Findings about one line read FILE:LINE: message, as editors take them.
    Row("every key", {"kavlor.str": EVERY_KEY},
        stdout_is=b"kavlor.str: loads, 180 entries under 180 keys\nline breaks: 180 of 298\n"
                  b"missing keys: none\n"),
    Row("a space after a key", {"fr.str": with_line(b":dv10:dv10", b":dv10 :dv10")},
        args=["fr.str"], status=1,
        lines=[b"fr.str: missing keys (1 of 180): dv10",
               b"fr.str:51: key \"dv10 \" ends with a space; kavlor looks up \"dv10\""]),
    Row("a tab before a key", {"fr.str": with_line(b":zz1:zz1 question", b":\tzz1:Encore ?")},
        args=["fr.str"], status=1,
        lines=[b"fr.str:3: key \"\\x09zz1\" begins with a tab; kavlor looks up \"zz1\""]),
    Row("the second colon missing", {"fr.str": with_line(b":dv8:dv8", b":dv8Devotion: high")},
        args=["fr.str"], status=1,
        lines=[b"fr.str:49: key \"dv8Devotion\" runs into its text; is the colon after dv8 "
               b"missing?"]),
    Row("no second colon at all", {"fr.str": with_line(b":dr10:dr10", b":dr10 Drive high")},
        args=["fr.str"], status=1,
        lines=[b"fr.str:19: no second colon, so the line is no entry; is the colon after dr10 "
               b"missing?"]),
    Row("white space before the colon", {"fr.str": with_line(b":zz1:zz1 question",
                                                             b"   :zz1:Encore ?")},
        args=["fr.str"], status=1,
        lines=[b"fr.str:3: the line begins with white space before its colon, so it is no "
               b"entry"]),
    Row("a byte-order mark", {"fr.str": b"\xef\xbb\xbf" + EVERY_KEY}, args=["fr.str"], status=1,
        lines=[b"fr.str: missing keys (1 of 180): zz0",
               b"fr.str:1: the file begins with a byte-order mark, so its first line is no "
               b"entry; save it without one"]),
    Row("Latin-1", {"fr.str": with_line(b":zz1:zz1 question", b":zz1:Encore une fois ? \xe9")},
        args=["fr.str"],
        lines=[b"fr.str:3:24: \\xE9 is no UTF-8; kavlor shows it as it stands"]),
    Row("a key in another case than a missing one",
        {"fr.str": with_line(b":st3:st3", b":St3:St3")}, args=["fr.str"], status=1,
        lines=[b"fr.str: missing keys (1 of 180): st3",
               b"fr.str:60: key \"St3\" is never looked up; did you mean st3?"],
        absent=[b"help topics"]),
    Row("an empty key", {"fr.str": EVERY_KEY + b"::text\n"}, args=["fr.str"],
        lines=[b"fr.str:" + NEXT + b": empty key: the line begins with two colons, and "
               b"neither kavlor nor -h reaches it"]),
    Row("a help topic that begins with a rating prefix",
        {"fr.str": EVERY_KEY + b":drive:what drive is\n"}, args=["fr.str"],
        lines=[b"fr.str:" + NEXT + b": help topic \"drive\" begins with dr like kavlor's own "
               b"keys, so -hdr shows it only among them"]),
    Row("lines of a CR LF file, as an editor counts them",
        {"fr.str": b":zz0:a\r\n:zz1:b\r\n:dr16:x\r\n"}, args=["fr.str"], status=1,
        lines=[b"fr.str: to use LF alone: sed -i 's/\\r$//' fr.str",
               b"fr.str:3: key \"dr16\" is never looked up: kavlor looks up dr0-dr15"]),
    Row("CRs alone get no sed command", {"fr.str": b":zz0:a\r:zz1:b\r"}, args=["fr.str"],
        status=1, lines=[b"fr.str: holds 2 CR bytes; each CR LF pair counts as two line breaks"],
        absent=[b"sed"]),
    # The spf texts make one score line together.
    Row("a score line of two texts too wide",
        {"fr.str": with_line(b":spf:spf %s", b":spf:" + b"a" * 40 + b"\n:spf:%s" + b"b" * 36)},
        args=["fr.str"],
        lines=[b"fr.str:7: spf on lines 7 and 8, one score line: the score line is 79 columns "
               b"wide, more than 76"]),
    Row("a precision of 0 shows no score", {"fr.str": with_line(b":spf:spf %s", b":spf:%.0s")},
        args=["fr.str"],
        lines=[b"fr.str:7: spf \"%.0s\": every %s has a precision of 0, so the score is not "
               b"shown"]),
    # A translation against the file it translates.
    Row("a translation against its reference",
        {"en.str": b":zz0:Title\n:zz1:Again?\n:hp:Help, line one\n:hp:Help, line two\n"
                   b":hp:Help, line three\n:ex:Examples\n:op:The options\n",
         "fr.str": b":zz0:Titre\n:zz1:Again?\n:hp:Aide, ligne un\n:hp:Aide, ligne deux\n"
                   b":op:Les options\n:fr:Sur cette traduction\n"},
        args=["--reference=en.str", "fr.str"], status=1,
        stdout_is=b"fr.str: loads, 6 entries under 5 keys\n"
                  b"line breaks: 6 of 298\n"
                  b"fr.str: missing keys (177 of 180): zz6, zz3-zz5, spf, dr0-dr15, al0-al15,\n"
                  b"  dv0-dv15, st0-st15, ld0-ld15, re0-re15, tl0-tl15, cd1-cd20, cd51-cd70,\n"
                  b"  id1-id20\n"
                  b"help topics (only -h shows them): op, fr\n"
                  b"fr.str: lacks 1 key of en.str: ex\n"
                  b"fr.str: has 1 key that en.str lacks: fr\n"
                  b"fr.str:2: the text of zz1 is still as on line 2 of en.str\n"
                  b"fr.str:3: hp has 2 entries here and 3 in en.str\n"
                  b"fr.str: 3 of 5 keys translated, 1 still as in en.str, 1 missing\n"),
    Row("--reference REF, the default file", {"en.str": EVERY_KEY, "kavlor.str": EVERY_KEY},
        args=["--reference", "en.str"],
        lines=[b"kavlor.str: 0 of 180 keys translated, 180 still as in en.str, 0 missing"]),
    Row("the shipped translations against the English file",
        {"en.str": open(os.path.join(harness.REPO, "kavlor.str"), "rb").read(),
         "de.str": open(os.path.join(harness.REPO, "kavlor.de.str"), "rb").read()},
        args=["--reference=en.str", "de.str"], lines=[b"missing keys: none"],
        patterns=[rb"de\.str: (\d+) of \1 keys translated, 0 still as in en\.str, 0 missing"],
        absent=[b"lacks"]),
    Row("a reference that does not load", {"fr.str": EVERY_KEY},
        args=["--reference=en.str", "fr.str"], status=2, stdout_is=b"",
        stderr=b"kavlor-check: en.str: does not load as the reference (error code -1): No such "
               b"file or directory\n"),
    Row("--reference without a file", {}, args=["--reference"], status=2, stdout_is=b"",
        stderr=b"kavlor-check: option --reference needs a file\n"
               b"usage: kavlor-check [--reference=REF] [--] [FILE]  (default FILE: kavlor.str)\n"
               b"       kavlor-check -h | --help | --version\n"),
    # A device is refused before it is read, however many entries it holds.
    Row("a loop device that holds entries", {"kavlor.str": loop_device_link(EVERY_KEY)},
        needs_loop_device=True, status=1,
        stdout_is=b"kavlor.str: does not load (error code -2): is a block device, not a "
                  b"regular file\n"),
    Row("a reference on a loop device", {"en.str": loop_device_link(EVERY_KEY),
                                         "kavlor.str": EVERY_KEY},
        args=["--reference=en.str"], needs_loop_device=True, status=2, stdout_is=b"",
        stderr=b"kavlor-check: en.str: does not load as the reference (error code -2): is a "
               b"block device, not a regular file\n"),
    # The report must arrive whole, or the status says it did not.
    Row("a report that loses a write", {"fr.str": LONG_REPORT}, args=["fr.str"],
        failing_write=("stdout", 1), status=1, stderr=CANNOT_WRITE),
    Row("a report that loses no write", {"fr.str": LONG_REPORT}, args=["fr.str"],
        failing_write=("stdout", 99), lines=[b"missing keys: none"]),
    Row("stdout closed and no descriptor to fill it", {"kavlor.str": EVERY_KEY}, stdin=CLOSED,
        stdout=CLOSED, open_files=1, status=1, stderr=NO_DESCRIPTOR),
]


def run_row(row, checker, fake_time_lib):
    def setup(scratch):
        for name, data in row.files.items():
            path = os.path.join(scratch, name)
            if callable(data):
                data(path)
            else:
                with open(path, "wb") as f:
                    f.write(data)
    if row.open_files == 1 and harness.under_emulator():
        raise harness.HostOnly(harness.ONE_DESCRIPTOR)
    return harness.run(checker, fake_time_lib, row.args, setup=setup, stdin=row.stdin,
                       stdout=row.stdout, open_files=row.open_files,
                       failing_write=row.failing_write, label=row.name)


def check_row(row, result):
    problems = []
    if result.hung:
        problems.append(result.stopped)
    elif result.status != row.status:
        problems.append(f"exit status {result.status}, expected {row.status}")
    lines = result.stdout.split(b"\n")
    for line in row.lines:
        if line not in lines:
            problems.append(f"no line {line!r} in stdout:\n{result.stdout.decode(errors='replace')}")
    for pattern in row.patterns:
        if not any(re.fullmatch(pattern, line) for line in lines):
            problems.append(f"no line matches {pattern!r} in stdout:\n"
                            f"{result.stdout.decode(errors='replace')}")
    for text in row.absent:
        if text in result.stdout:
            problems.append(f"stdout holds {text!r}")
    if row.stdout_is is not None and result.stdout != row.stdout_is:
        problems += harness.show_bytes_diff("stdout", row.stdout_is, result.stdout)
    if result.stderr != row.stderr:
        problems += harness.show_bytes_diff("stderr", row.stderr, result.stderr)
    return problems


def main():
    parser = argparse.ArgumentParser(description="The checker's table of string files.")
    harness.add_binary_options(parser)
    parser.add_argument("--kavlor-check", required=True, help="the checker to test")
    harness.add_row_filter(parser)
    options = parser.parse_args()
    _, fake_time_lib = harness.binaries(options)
    checker = os.path.abspath(options.kavlor_check)
    skipped = set()
    if harness.loop_device(EVERY_KEY) is None:
        for row in ROWS:
            if row.needs_loop_device:
                skipped.add(row.name)
                print(f"SKIP {row.name}: {harness.NO_LOOP_DEVICE}")
    if harness.sanitized(checker):
        for row in ROWS:
            if row.open_files == 1:
                skipped.add(row.name)
                print(f"SKIP {row.name}: {harness.SANITIZER_NEEDS_DESCRIPTORS}")
    wanted = harness.holding(options.rows)
    return harness.run_table(
        "check table", ROWS, lambda row: check_row(row, run_row(row, checker, fake_time_lib)),
        lambda row: row.name not in skipped and wanted(row),
        harness.unmatched(options.rows, ROWS))


if __name__ == "__main__":
    sys.exit(main())
