#!/usr/bin/env python3
"""What a person at the keyboard is told when kavlor waits: one table of rows.

With standard input on a terminal and standard output in a file or a pipe, the prompt or the
question is out of sight; kavlor then says on standard error, where that is a terminal, what
it waits for, and nowhere else. Every row runs the real program with its streams as a person
would have them (pseudo-terminals for standard input and standard error, a file for
standard output), types its keys once the note (or the prompt) has shown, and checks the
notes on standard error in their order, the rest of standard error, the exit status, whether
the run waited, and that standard output holds the bytes of the same run fed its answers
from a file. The single-key wait is run in every one of the eight ways of connecting the
three streams to a terminal or not. Once Ctrl-D has ended the input no read waits, and
nothing more is told.

    python3 keyboard_notes.py --kavlor build/kavlor --fake-time-lib build/tests/libfake_time.so
"""

import argparse
import itertools
import os
import re
import sys
from dataclasses import dataclass, field

import harness
from harness import FILE, FULL, PIPE, TERMINAL

ENTER_NOTE = b"kavlor: waiting for Enter; the prompt went to standard output"
ANSWER_NOTE = b"kavlor: waiting for an answer (y rolls again); question on standard output"
PRESS_ENTER = b"kavlor: press Enter to end"
NOTES = (ENTER_NOTE, ANSWER_NOTE, PRESS_ENTER)
WRITE_FAILED = (b"kavlor: standard output: No space left on device\n"
                b"Error: Cannot write output\n")
# What the fixture shows where the program prompts and asks.
PROMPT = b"zz5 press a key"
QUESTION = b"zz1 question"
# Enter alone, and y then Enter, as a terminal's keyboard sends them.
ENTER = b"\r"
YES = b"y\r"
# Ctrl-D on an empty line: the end of input. After it no read waits.
END = b"\x04"
# A run that waits for keys nobody types is stopped after this long, and fails.
TIMEOUT = 20


@dataclass
class Row:
    name: str
    args: list = field(default_factory=list)
    string_file: bool = True   # the fixture as kavlor.str; False: none, so the load fails
    stdin: object = TERMINAL   # TERMINAL, or the answers as bytes
    stdout: str = FILE
    stderr: str = TERMINAL
    # With stdin TERMINAL: (what shows on stderr's terminal, or on stderr, keys then typed)
    # pairs; b"" types them at once.
    keys: list = field(default_factory=list)
    answers: bytes = b""       # the same answers, as a file gives them, for the reference run
    notes: list = field(default_factory=list)  # the note lines on stderr, in order
    stderr_is: object = b""    # the rest of stderr: bytes, or a regular expression
    status: int = 0


def terminal(name, way):
    return f"{name} {'a terminal' if way == TERMINAL else 'not'}"


def single_key_rows():
    """-h and its single-key wait, in every way of connecting stdin, stdout and stderr: the
    note only where stdin and stderr are terminals and stdout is not."""
    rows = []
    for stdin, stdout, stderr in itertools.product((TERMINAL, b"\n"), (TERMINAL, FILE),
                                                   (TERMINAL, PIPE)):
        told = stdin == TERMINAL and stdout != TERMINAL and stderr == TERMINAL
        rows.append(Row(
            "-h, " + ", ".join([terminal("stdin", stdin), terminal("stdout", stdout),
                                terminal("stderr", stderr)]),
            args=["-h"], stdin=stdin, stdout=stdout, stderr=stderr,
            keys=[(ENTER_NOTE if told else PROMPT if TERMINAL == stdout == stderr else b"",
                   ENTER)] if stdin == TERMINAL else [],
            answers=b"\n", notes=[ENTER_NOTE] if told else []))
    return rows


ROWS = single_key_rows() + [
    # Every question is told, and y rolls again.
    Row("-n2, answered y then Enter", args=["-n2"], keys=[(ANSWER_NOTE, YES), (ANSWER_NOTE, ENTER)],
        answers=b"y\n\n", notes=[ANSWER_NOTE, ANSWER_NOTE]),
    Row("-n2 on one terminal: nothing told", args=["-n2"], stdout=TERMINAL,
        keys=[(QUESTION, YES), (QUESTION, ENTER)], answers=b"y\n\n"),
    Row("-n2 with the answers from a file: nothing told", args=["-n2"], stdin=b"y\n\n",
        answers=b"y\n\n"),
    # The open failure's wait, then the question, each told once, after the reason.
    Row("-o into a missing folder", args=["-onope/x"],
        keys=[(ENTER_NOTE, ENTER), (ANSWER_NOTE, ENTER)], answers=b"\n\n",
        notes=[ENTER_NOTE, ANSWER_NOTE],
        stderr_is=b"kavlor: nope/x: No such file or directory\n", status=1),
    # Once the input has ended, no read waits, so none is told of: not the question after
    # the wait it ended, nor the wait of a second failed -o.
    Row("-o into a missing folder, -n0, Ctrl-D at the wait", args=["-onope/x", "-n0"],
        keys=[(ENTER_NOTE, END)], notes=[ENTER_NOTE],
        stderr_is=b"kavlor: nope/x: No such file or directory\n", status=1),
    Row("two failed -o, Ctrl-D at the first wait", args=["-onope/x", "-onope/y"],
        keys=[(ENTER_NOTE, END)], notes=[ENTER_NOTE],
        stderr_is=b"kavlor: nope/x: No such file or directory\n"
                  b"kavlor: nope/y: No such file or directory\n", status=1),
    # y and the end of input answer the question: another pass, whose question reads nothing.
    Row("-n1, answered y and Ctrl-D twice", keys=[(ANSWER_NOTE, b"y" + END + END)],
        answers=b"y", notes=[ANSWER_NOTE]),
    # With an output file nothing waits, so nothing is told.
    Row("-n2 -s -o a file", args=["-n2", "-s", "-oout.txt"]),
    # A prompt that cannot be shown is not waited for, and not told of.
    Row("-h, stdout /dev/full", args=["-h"], stdout=FULL, stderr_is=WRITE_FAILED, status=1),
    # A failed load says once that Enter ends the run, where it waits for it.
    Row("failed load, stdout a file", string_file=False, keys=[(PRESS_ENTER, ENTER)],
        answers=b"\n", notes=[PRESS_ENTER], stderr_is=re.compile(rb"(kavlor: [^\n]*\n)+"),
        status=1),
    Row("failed load, one terminal", string_file=False, stdout=TERMINAL,
        keys=[(PRESS_ENTER, ENTER)], answers=b"\n", notes=[PRESS_ENTER], status=1),
    # It does not wait where its messages cannot be shown, so it does not say Enter ends it.
    Row("failed load, stdout /dev/full", string_file=False, stdout=FULL,
        stderr_is=re.compile(rb"(kavlor: [^\n]*\n)+Error: Cannot write output\n"), status=1),
]


def fixture():
    with open(os.path.join(harness.REPO, "tests", "fixtures", "every_key.str"), "rb") as f:
        return f.read()


def check(row, kavlor, fake_time_lib, setup):
    """The problems of one row, as a list of messages."""
    result = harness.run(kavlor, fake_time_lib, row.args, setup=setup, stdin=row.stdin,
                         stdout=row.stdout, stderr=row.stderr, keys=row.keys or None,
                         timeout=TIMEOUT, label=row.name)
    if result.hung:
        return [result.stopped]
    problems = []
    if result.status != row.status:
        problems.append(f"exit status {result.status}, expected {row.status}")
    if row.keys and not result.waited_for_keys:
        problems.append("did not wait for the keys typed")
    # On a terminal each LF is CR LF; the screen of one shared by stdout and stderr is stdout.
    screen = row.stdout == TERMINAL
    stderr = (result.stdout if screen and row.stderr == TERMINAL else result.stderr)
    lines = stderr.replace(b"\r\n", b"\n").splitlines(keepends=True)
    notes = [line.rstrip(b"\n") for line in lines if line.rstrip(b"\n") in NOTES]
    if notes != row.notes:
        problems.append(f"notes on stderr {notes}, expected {row.notes}")
    if not screen:
        rest = b"".join(line for line in lines if line.rstrip(b"\n") not in NOTES)
        expected = row.stderr_is
        if (rest != expected if isinstance(expected, bytes) else not expected.fullmatch(rest)):
            problems.append(f"stderr besides the notes: {rest!r}, expected {expected!r}")
    if row.stdout in (FILE, TERMINAL):
        reference = harness.run(kavlor, fake_time_lib, row.args, setup=setup, stdin=row.answers)
        shown = result.stdout.replace(b"\r\n", b"\n") if screen else result.stdout
        if screen and row.stderr == TERMINAL:
            # The notes would stand among the bytes of stdout there; none may.
            shown = b"".join(line for line in shown.splitlines(keepends=True)
                             if not line.startswith(b"kavlor: "))
        if shown != reference.stdout:
            problems += harness.show_bytes_diff(
                "stdout", reference.stdout, shown, ("with the answers from a file", "here"))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    harness.add_binary_options(parser)
    harness.add_row_filter(parser)
    options = parser.parse_args()
    kavlor, fake_time_lib = harness.binaries(options)
    setup = {harness.STRING_FILE: fixture()}
    return harness.run_table(
        "keyboard notes", ROWS,
        lambda row: check(row, kavlor, fake_time_lib, setup if row.string_file else None),
        harness.holding(options.rows), harness.unmatched(options.rows, ROWS))


if __name__ == "__main__":
    sys.exit(main())
