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
import signal
import socket
import stat
import subprocess
import sys
from dataclasses import dataclass, field

import harness
import reference_model
from harness import (CLOSED, DEVNULL, DIRECTORY, FULL, HANGUP, INTERRUPT, PIPE, PIPE_AT_END,
                     READER_QUITS, STRING_FILE, TERMINAL, Faults)
from harness import OUT_FILE as OUT
WRITE_FAILED = b"Error: Cannot write output\n"


NO_SPACE = b"No space left on device"


def reason_line(name, reason):
    """What stderr says of `name` (an -o path, or standard output) that the system refused,
    with its reason: an -o file not opened, or a stream that lost text."""
    return b"kavlor: " + name + b": " + reason + b"\n"


# The lines that name a stream whose writes failed, before WRITE_FAILED.
SCREEN_FULL = reason_line(b"standard output", NO_SPACE)
SCREEN_CLOSED = reason_line(b"standard output", b"Bad file descriptor")
DEVICE_FULL = reason_line(b"/dev/full", NO_SPACE)
OUT_FULL = reason_line(OUT.encode(), NO_SPACE)
LOAD_FAILED = re.compile(
    rb"Error: Cannot load textfile - Error code (-?\d+)\n\nError: Cannot load kavlor.str text file!\n\n")
# An allocation that fails on purpose (a string file larger than memory) makes
# AddressSanitizer print this warning; it is not a finding.
ASAN_ALLOCATION_WARNING = re.compile(rb"^==\d+==WARNING: AddressSanitizer failed to allocate .*\n",
                                     re.MULTILINE)
MEGABYTE = 1 << 20
ARGUMENT_SPLIT = b"kavlor: -o: the file name goes in the same argument, as in -oFILE\n"


PRESS_ENTER = b"kavlor: press Enter to end\n"
# The end of a run on a string file that lacks keys it looked up.
MISSING_KEYS = re.compile(rb"kavlor: kavlor\.str has no entry for [^\n]+; "
                          rb"kavlor-check kavlor\.str says more\n")


def shipped_copies(folder=harness.SHIPPED, names=("kavlor.str", "kavlor.de.str"), into=None):
    """The lines that give the command copying each shipped string file of `names` from
    `folder` (default: where the runs' program finds them) as kavlor.str, or to `into` (as a
    shell word); with no names, the line that says none was found."""
    uses = {"kavlor.str": (b"to use the shipped texts", b"."),
            "kavlor.de.str": (b"for German", b"kavlor.str")}
    if not names:
        return b"kavlor: no shipped string file is installed; kavlor.str comes with the sources\n"
    return b"".join(b"kavlor: %s: cp %s/%s %s\n"
                    % (uses[name][0], folder, name.encode(), into or uses[name][1])
                    for name in names)


def link_line(target, missing=True):
    """What stderr says of a kavlor.str that is a symbolic link to `target` (as escaped),
    which does not exist, or else leads to no file."""
    return (b"kavlor: kavlor.str is a symbolic link to " + target
            + (b", which does not exist\n" if missing else b", which leads to no file\n"))


def load_failure(reason, keyboard=False, folder=harness.SCRATCH, crlf_pairs=0, lf_alone=None,
                 fix=True, shipped=b""):
    """What stderr says when kavlor.str cannot be loaded: its full path in `folder`, the
    reason (a regular expression), for CR LF pairs that each counts twice and how to remove
    the CRs (unless not `fix`), or, where the file would still hold `lf_alone` line breaks
    without them, that it has too many either way; the commands that copy the shipped string files (`shipped`:
    those lines, which only a missing file gets, see no_string_file); on a keyboard, how to
    end. A file that is there and refused gets no copy command, which would overwrite it."""
    crlf = b""
    if crlf_pairs:
        crlf = (b"kavlor: it holds %d CR LF %s, and each counts as two line breaks"
                % (crlf_pairs, b"pair" if crlf_pairs == 1 else b"pairs"))
        if lf_alone is None:
            crlf += b"\n"
            if fix:
                crlf += b"kavlor: to use LF alone: sed -i 's/\\r$//' kavlor.str\n"
        else:
            crlf += b"; with LF alone it would still hold %d, more than 298\n" % lf_alone
    return re.compile(rb"kavlor: " + re.escape(folder) + rb"/kavlor\.str: " + reason + b"\n"
                      + re.escape(crlf + shipped)
                      + (re.escape(PRESS_ENTER) if keyboard else b""))


def no_string_file(keyboard=False, folder=harness.SCRATCH, shipped=None):
    """What stderr says when there is no kavlor.str: the load failure with the commands that
    copy the shipped string files (`shipped`: those lines, default shipped_copies())."""
    return load_failure(rb"No such file or directory", keyboard=keyboard, folder=folder,
                        shipped=shipped_copies() if shipped is None else shipped)


def installed_with(names, prefix="kavlor-prefix-"):
    """A row's program: a copy of the runs' program in a prefix of its own, whose name begins
    with `prefix`, that holds only the shipped string files `names`."""
    return lambda kavlor: harness.install_copy(kavlor, names, prefix)


def where_configured():
    """The load failure of a program whose prefix holds no shipped string file, which are
    then looked for where the build was configured to install them: the lines for those that
    are there on this machine, or that none is."""
    installed = harness.installed_string_file()
    folder = os.path.dirname(installed)
    lines = b""
    if os.path.isfile(installed):
        lines += b"kavlor: to use the shipped texts: cp " + harness.INSTALLED + b" .\n"
    if os.path.isfile(os.path.join(folder, b"kavlor.de.str")):
        lines += shipped_copies(folder, ["kavlor.de.str"])
    return no_string_file(shipped=lines or shipped_copies(names=()))


def refused(path):
    """What stderr says when the -o file `path` is the string file."""
    return (b"kavlor: " + path
            + b": refused as the output file, so the texts of the string file are not lost\n")


NO_STRING_FILE = no_string_file()
NOPE = reason_line(b"nope/x", b"No such file or directory")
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


# What the loop device holds: entries that a read of it would load.
LOOP_DEVICE_ENTRIES = FIXTURE


def link_to_loop_device():
    """A symbolic link to a loop device that holds LOOP_DEVICE_ENTRIES."""
    def make(path):
        os.symlink(harness.loop_device(LOOP_DEVICE_ENTRIES), path)
        return []
    return make


def unix_socket():
    """A socket that a server listens on, which no open accepts."""
    def make(path):
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(path)
        return [listener.detach()]
    return make


def link_to(target, then=None):
    """A symbolic link to `target`; with `then`, `target` a link to that in turn, or with bytes,
    a file of them."""
    def make(path):
        os.symlink(target, path)
        if isinstance(then, bytes):
            harness.write_files(os.path.dirname(path), {os.fsdecode(target): then})
        elif then is not None:
            os.symlink(then, os.path.join(os.path.dirname(path), os.fsdecode(target)))
        return []
    return make


def built_in_place(kavlor):
    """A row's program: the one built, run in its build folder, which has not been installed
    (harness.built_program)."""
    return harness.built_program()


def sources_copies():
    """The lines of a failed load of the program in its build folder: the commands that copy
    the shipped string files of the sources it was built from."""
    def word(name):
        return reference_model.shell_word(os.path.join(os.fsencode(harness.REPO), name))
    return (b"kavlor: to use the shipped texts: cp %s .\n" % word(b"kavlor.str")
            + b"kavlor: for German: cp %s kavlor.str\n" % word(b"kavlor.de.str"))


def with_link(name, target=STRING_FILE):
    """The fixture, and a symbolic link `name` beside it that names it, or `target`."""
    def make(path):
        harness.write_files(os.path.dirname(path), {STRING_FILE: FIXTURE})
        os.symlink(target, os.path.join(os.fsencode(os.path.dirname(path)), os.fsencode(name)))
        return []
    return make


def private_dev_works():
    """Whether a mount namespace with an empty /dev can be made here (root, and unshare)."""
    try:
        return subprocess.run(["unshare", "-m", "sh", "-c", "mount -t tmpfs none /dev"],
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=10).returncode == 0
    except (OSError, subprocess.SubprocessError):
        return False


def first_block_device():
    """A block device of this machine, or a path that does not exist where it has none."""
    try:
        names = sorted(os.listdir("/dev"))
    except OSError:
        names = []
    for name in names:
        path = os.path.join("/dev", name)
        try:
            if stat.S_ISBLK(os.stat(path).st_mode):
                return path
        except OSError:
            continue
    return "/dev/no block device here"


BLOCK_DEVICE = first_block_device()
# A sysfs attribute says it is 4096 bytes long and holds fewer.
SHORT_SYSFS_FILE = "/sys/kernel/mm/transparent_hugepage/enabled"


# Runs the program in a mount namespace whose /dev is empty: no /dev/null to stand in for
# a closed descriptor.
WITHOUT_DEV = ["unshare", "-m", "sh", "-c", 'mount -t tmpfs none /dev && exec "$0" "$@"']
# Runs the program with the root folder as its working folder.
FROM_ROOT = ["sh", "-c", 'cd / && exec "$0" "$@"']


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
    lost_output: bytes = b""  # writes failed: the lines naming the streams, then WRITE_FAILED
    # stderr before that: bytes, a regular expression to match, or a function that returns
    # one of the two once the command line has been read
    message: object = b""
    load_code: object = None  # the load fails with this code ("any": a negative one; a tuple:
    # one of them)
    # absent | made | stdout (a copy of this run's stdout) | reference (the file of the same
    # command line with plain streams) | last opening (the file of the command line from its
    # last -o)
    out_file: str = "absent"
    open_files: int = 0       # a limit on open descriptors for the run (0: none)
    check: object = None      # a further check of the run (a harness.Result): its problems
    needs: str = ""           # a path without which the row is skipped
    failing_write: object = None  # (stream, n): the n-th write of "stdout" or of an -o fails;
    # n may be "N+": that write and every later one; or harness.Faults
    broken_pipe_ignored: bool = False  # the run starts with SIGPIPE ignored
    file_size: int = 0        # a limit on the size of a file the run writes (0: none)
    without_dev: bool = False  # run where /dev is empty (skipped where that cannot be had)
    # (prompt, answer) pairs: stdin and stdout are pipes, and each answer is written only once
    # its prompt is on stdout, as a front end would
    dialogue: tuple = None
    program: object = None    # a function of the runs' program that gives this row's own one
    folder: bytes = None      # the name of the folder the run happens in (default: scratch)
    stdin_unread: bool = False  # the run leaves its stdin (bytes) where it was: not read at all
    # run in a folder of a tmpfs of its own, with -o../b/out.txt naming the first file of a
    # second tmpfs, which has the same inode number as the string file (skipped where that
    # cannot be had)
    two_file_systems: bool = False
    from_root: bool = False   # run in the root folder (host only: sh starts the program)
    needs_no: str = ""        # a path with which the row is skipped
    needs_loop_device: bool = False  # skipped where no loop device can be attached
    one_descriptor: bool = False  # open_files of 1, which the emulator cannot start under


# Runs the program in a mount namespace, in a folder "a" on a tmpfs of its own that holds a
# copy of the string file, beside a folder "b" on another tmpfs whose first file, out.txt,
# has the string file's inode number: only the device tells the two apart. Exits with 99
# where the inode numbers do not agree, so that the row cannot pass without its point.
ON_TWO_FILE_SYSTEMS = [
    "unshare", "-m", "sh", "-c",
    'mkdir a b && mount -t tmpfs none a && mount -t tmpfs none b && cp kavlor.str a/ '
    '&& : >b/out.txt && [ "$(stat -c %i a/kavlor.str)" = "$(stat -c %i b/out.txt)" ] '
    '|| exit 99; cd a && exec "$0" "$@"']
# A score line of fields two gigabytes wide, which nobody takes when the screen is full.
HUGE_FIELDS = FIXTURE + b":spf:" + b"%2147483647s" * 300 + b"\n"
# Answers that a run must leave unread for whoever reads standard input next.
ANSWERS = b"y\nmore answers\n"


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
    # Refused once open, before its size is taken or anything of it read; and with no copy
    # command, which would copy into the folder.
    Row("string file is a directory", string_file=harness.FOLDER, args=[f"-o{OUT}"], status=1,
        load_code=-2, message=load_failure(rb"is a directory")),
    # Refused at once, without waiting for a writer or reading what one wrote.
    Row("string file is a FIFO without a writer", string_file=fifo(), status=1, load_code=-2,
        message=FIFO),
    Row("string file is a FIFO that a writer holds open",
        string_file=fifo(b":zz0:zz0 title\n:zz1:zz1 question\n"), status=1, load_code=-2,
        message=FIFO),
    Row("string file is a link to /dev/null", string_file=link_to("/dev/null"), status=1,
        load_code=-2, message=load_failure(rb"is a character device, not a regular file")),
    Row("string file is a link to /dev/zero", string_file=link_to("/dev/zero"), status=1,
        load_code=-2, message=load_failure(rb"is a character device, not a regular file")),
    # A loop device over a file of entries would be read whole, and its entries loaded.
    Row("string file is a link to a loop device that holds entries",
        string_file=link_to_loop_device(), needs_loop_device=True, status=1, load_code=-2,
        message=load_failure(rb"is a block device, not a regular file")),
    # There, though no open accepts it: a copy would take its place.
    Row("string file is a socket", string_file=unix_socket(), status=1, load_code=-1,
        message=load_failure(rb"is a socket, not a regular file")),
    # A link that leads to no file is the user's own: cp does not write through it, so the
    # copy goes where it points, and only where that makes a new file.
    Row("string file is a dangling link", string_file=link_to("gone.str"), status=1,
        load_code=-1, message=load_failure(rb"No such file or directory",
                                           shipped=link_line(b"gone.str")
                                           + shipped_copies(into=b"gone.str"))),
    Row("string file is a link into a missing folder", string_file=link_to("nowhere/gone.str"),
        status=1, load_code=-1,
        message=load_failure(rb"No such file or directory",
                             shipped=link_line(b"nowhere/gone.str"))),
    Row("string file is a link to a dangling link", string_file=link_to("gone.str", "lost.str"),
        status=1, load_code=-1,
        message=load_failure(rb"No such file or directory",
                             shipped=link_line(b"gone.str", missing=False))),
    # The name it points to reaches the terminal escaped, and the shell quoted.
    Row("string file is a dangling link to a name with control bytes",
        string_file=link_to("-\x1b[2J\nfake.str"), status=1, load_code=-1,
        message=load_failure(rb"No such file or directory",
                             shipped=link_line(b"-\\x1B[2J\\nfake.str")
                             + shipped_copies(into=b"$'./-\\x1B[2J\\nfake.str'"))),
    # An empty file has nothing to lose; an empty one that a link names is the user's choice.
    Row("string file is empty", string_file=b"", status=1, load_code=0,
        message=load_failure(rb"is empty", shipped=shipped_copies())),
    Row("string file is a link to an empty file", string_file=link_to("empty.str", b""),
        status=1, load_code=0, message=load_failure(rb"is empty")),
    # The program in its build folder, not installed, names the files of its sources.
    Row("failed load of the program in its build folder", string_file=None, status=1,
        load_code=-1, program=built_in_place, message=no_string_file(shipped=sources_copies())),
    # On a keyboard the failed load says that Enter ends the run, and waits for it.
    Row("failed load, stdin a terminal", string_file=None, stdin=TERMINAL, keys=ENTER, status=1,
        load_code=-1, message=no_string_file(keyboard=True)),
    Row("failed load, stdin and stdout one terminal", string_file=None, stdin=TERMINAL,
        stdout=TERMINAL, keys=ENTER, status=1, load_code=-1,
        message=no_string_file(keyboard=True)),
    Row("string file is a link to a block device", string_file=link_to(BLOCK_DEVICE),
        needs=BLOCK_DEVICE, status=1, load_code=(-2, -1),
        message=load_failure(rb"(is a block device, not a regular file|Permission denied)")),
    Row("string file is a sysfs attribute shorter than its size",
        string_file=link_to(SHORT_SYSFS_FILE), needs=SHORT_SYSFS_FILE, status=1, load_code=-6,
        message=load_failure(rb"held \d+ bytes, fewer than its size of 4096 said")),
    Row("string file of one byte", string_file=b"x", status=1, load_code=0,
        message=load_failure(rb"holds no line break")),
    Row("string file of 10 MB with a few line breaks", message=MISSING_KEYS,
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
        load_code=-8,
        message=load_failure(rb"holds 300 line breaks, more than 298", crlf_pairs=150)),
    # sed takes off only a CR before an LF, so CRs that stand alone get no sed line.
    Row("string file of 299 CRs", string_file=b"\r" * 299, status=1, load_code=-8,
        message=load_failure(rb"holds 299 line breaks, more than 298")),
    Row("string file of CRs alone and one CR LF pair", string_file=b"\r" * 297 + b"\r\n",
        status=1, load_code=-8,
        message=load_failure(rb"holds 299 line breaks, more than 298", crlf_pairs=1)),
    # The fix is offered only where the file would then load.
    Row("string file of 300 CR LF pairs", string_file=b":zz0:zz0 title\r\n" * 300, status=1,
        load_code=-8,
        message=load_failure(rb"holds 600 line breaks, more than 298", crlf_pairs=300,
                             lf_alone=300)),
    # sed would take off the last CR too, and the last line's break with it.
    Row("string file of CR LF pairs that ends with a CR",
        string_file=b":zz0:zz0 title\r\n" * 149 + b":zz1:zz1 question\r", status=1,
        load_code=-8,
        message=load_failure(rb"holds 299 line breaks, more than 298", crlf_pairs=149,
                             fix=False)),
    # Without the CRs of its pairs and its last one, which sed takes off too, it would hold
    # 298 line breaks, and load: no line that says it would still hold too many.
    Row("string file of one CR LF pair that ends with a CR, 298 line breaks with LF alone",
        string_file=b":zz0:Title\r\n" + b"# c\n" * 297 + b"# end\r", status=1, load_code=-8,
        message=load_failure(rb"holds 300 line breaks, more than 298", crlf_pairs=1,
                             fix=False)),
    # Installed under another prefix than the build was configured for: the failed load
    # names the shipped files beside the program, and only those that are there.
    Row("failed load, installed elsewhere: the copy commands", string_file=None, status=1,
        load_code=-1, message=no_string_file()),
    Row("failed load, installed without the German file", string_file=None, status=1,
        load_code=-1, program=installed_with(["kavlor.str"]),
        message=no_string_file(shipped=shipped_copies(names=["kavlor.str"]))),
    Row("failed load, installed with the German file alone", string_file=None, status=1,
        load_code=-1, program=installed_with(["kavlor.de.str"]),
        message=no_string_file(shipped=shipped_copies(names=["kavlor.de.str"]))),
    Row("failed load, installed without string files: where configured", string_file=None,
        status=1, load_code=-1, program=installed_with([]), message=where_configured),
    # A path that the shell would split is quoted, so the command works as pasted.
    Row("failed load, installed under a prefix with a space", string_file=None, status=1,
        load_code=-1, program=installed_with(["kavlor.str", "kavlor.de.str"], "kavlor prefix "),
        message=no_string_file(
            shipped=b"kavlor: to use the shipped texts: cp '" + harness.SHIPPED
            + b"/kavlor.str' .\nkavlor: for German: cp '" + harness.SHIPPED
            + b"/kavlor.de.str' kavlor.str\n")),
    # The root folder ends in its slash already.
    Row("failed load in the root folder", string_file=None, from_root=True, needs_no="/kavlor.str",
        status=1, load_code=-1, message=no_string_file(folder=b"")),
    # Names with control bytes reach stderr escaped, on one line.
    Row("failed load in a folder whose name holds control bytes", string_file=None,
        folder=b"\x1b[2J\nfake: success", status=1, load_code=-1,
        message=no_string_file(folder=harness.SCRATCH + b"/\\x1B[2J\\nfake: success")),
    Row("-o path with control bytes", args=["-onope/\x1b[2J\nfake: success"], status=1,
        message=reason_line(b"nope/\\x1B[2J\\nfake: success", b"No such file or directory"),
        stdout_count={b"zz4 cannot open\n": 1, b"UPP: ": 1}),
    # CSI as a C1 control in UTF-8, and alone, as a terminal may read a byte that is no
    # UTF-8; letters in UTF-8 stay as they are.
    Row("-o path with C1 controls", args=[b"-onope/\xc2\x9b2J\x9b2J/\xc3\xa9"], status=1,
        message=reason_line(b"nope/\\xC2\\x9B2J\\x9B2J/\xc3\xa9", b"No such file or directory"),
        stdout_count={b"zz4 cannot open\n": 1, b"UPP: ": 1}),
    Row("-o link to the string file with control bytes in its name",
        string_file=with_link("\x1b]0;x\a.str"), args=["-o\x1b]0;x\a.str"], status=1,
        message=refused(b"\\x1B]0;x\\x07.str"),
        stdout_count={b"zz4 cannot open\n": 1, b"UPP: ": 1}),
    Row("string file of random bytes, 4 kB", message=MISSING_KEYS,
        string_file=random_bytes(1, 4096), args=["-n3"],
        stdout_count={b"UPP: ": 3}),
    Row("string file of random bytes, 64 kB", string_file=random_bytes(2, 65536), status=1,
        load_code=-8,
        message=load_failure(rb"holds 484 line breaks, more than 298", crlf_pairs=3,
                             lf_alone=481)),
    Row("string file of random keys, colons and percent signs", message=MISSING_KEYS,
        string_file=random_bytes(3, 1000, b"::\n\r%%szpf0136-.")
        + b"\n:spf:%s%%%-9.3s%s%d%\n:zz0:%s%n%p\n",
        args=["-n3"], stdout_count={b"UPP: ": 3, b"1.3%1.3      1.3%d%": 1}),
    Row("string file of random bytes, alternative mode", message=MISSING_KEYS,
        string_file=random_bytes(4, 3000),
        args=["-w", "-n4"], stdout_count={b"UPP: ": 0, b" \n \n\n\n": 4}),
    # Standard output closed: the screen's bytes must not land in the output file.
    Row("stdout closed, interactive", stdout=CLOSED, status=1, lost_output=SCREEN_CLOSED),
    Row("stdout closed, output file", args=[f"-o{OUT}", "-n2"], stdout=CLOSED, status=1,
        lost_output=SCREEN_CLOSED, out_file="reference"),
    # The screen's buffer fills and is written out while the file is open.
    Row("stdout closed, output file of many profiles", args=[f"-o{OUT}", "-n300"],
        stdout=CLOSED, status=1, lost_output=SCREEN_CLOSED, out_file="reference"),
    # The wait of the failed -o writes out the screen's buffer while the file is open.
    Row("stdout closed, failed -o after the output file", args=[f"-o{OUT}", "-onope/x"],
        stdout=CLOSED, status=1, lost_output=SCREEN_CLOSED, message=NOPE, out_file="reference"),
    Row("stdout closed, quiet output file loses nothing", args=["-s", f"-o{OUT}", "-n2"],
        stdout=CLOSED, out_file="reference"),
    Row("stdout closed, help into a file", args=["-h", f"-o{OUT}"], stdout=CLOSED, status=1,
        lost_output=SCREEN_CLOSED, out_file="reference"),
    Row("stdout closed, failed load", string_file=None, stdout=CLOSED, status=1, load_code=-1,
        lost_output=SCREEN_CLOSED, message=NO_STRING_FILE),
    Row("stdout closed, stdin closed", stdin=CLOSED, stdout=CLOSED, status=1,
        lost_output=SCREEN_CLOSED),
    # Standard output on a full device.
    Row("stdout full, interactive", stdout=FULL, status=1, lost_output=SCREEN_FULL),
    Row("stdout full, two passes", stdin=b"y\n", stdout=FULL, status=1, lost_output=SCREEN_FULL),
    Row("stdout full, help", args=["-h"], stdout=FULL, status=1, lost_output=SCREEN_FULL),
    Row("stdout full, failed load", string_file=None, stdout=FULL, status=1, load_code=-1,
        lost_output=SCREEN_FULL, message=NO_STRING_FILE),
    Row("stdout full, failed -o", args=["-o"], stdout=FULL, status=1, lost_output=SCREEN_FULL,
        message=ARGUMENT_SPLIT),
    Row("stdout full, quiet output file loses nothing", args=[f"-o{OUT}", "-s", "-n3"],
        stdout=FULL, out_file="reference"),
    Row("stdout /dev/null", args=["-n3"], stdin=b"y\ny\n", stdout=DEVNULL),
    # The output file on a full device.
    Row("output file full", args=["-o/dev/full", "-n3"], status=1, lost_output=DEVICE_FULL,
        stdout_count={b"UPP: ": 3, b"zz1 question": 0}),
    Row("output file full, quiet", args=["-o/dev/full", "-s"], status=1, lost_output=DEVICE_FULL,
        stdout_is=b""),
    Row("output file full, help", args=["-h", "-o/dev/full"], status=1, lost_output=DEVICE_FULL,
        stdout_is=b"hp help\nhpx more\n"),
    Row("output file full, replaced before it received anything",
        args=["-o/dev/full", f"-o{OUT}"], out_file="stdout"),
    Row("output file full, replaced after a failed -o wrote into it",
        args=["-o/dev/full", "-onope/x", f"-o{OUT}"], status=1, lost_output=DEVICE_FULL,
        message=NOPE,
        out_file="reference"),
    # One write fails, as on a disk that was full for a moment: the writes after it, every
    # flush and the closing succeed, so only the stream's error flag tells that text was lost.
    Row("stdout loses one write", args=["-n3000"], stdin=b"n\n", failing_write=("stdout", 1),
        status=1, lost_output=SCREEN_FULL, stdout_count={b"zz1 question\n": 1}),
    Row("stdout loses one write, output file", args=[f"-o{OUT}", "-n3000"],
        failing_write=("stdout", 2), status=1, lost_output=SCREEN_FULL, out_file="reference"),
    Row("output file loses one write", args=[f"-o{OUT}", "-n3000"], failing_write=(OUT, 1),
        status=1, lost_output=OUT_FULL, stdout_count={b"UPP: ": 3000}, out_file="made",
        check=lost_its_first_write),
    Row("output file loses one write, quiet", args=["-s", f"-o{OUT}", "-n3000"],
        failing_write=(OUT, 2), status=1, lost_output=OUT_FULL, stdout_is=b"", out_file="made"),
    # A small quiet file goes out only when it is closed: a failure there that sets no errno
    # is still named, and still fails the run.
    Row("quiet output file loses its closing write without a reason", args=["-s", f"-o{OUT}"],
        stdin=DEVNULL, failing_write=(OUT, "1:0"), status=1,
        lost_output=reason_line(OUT.encode(), b"Input/output error"), stdout_is=b"",
        out_file="made"),
    # The first file's failed write happens while the failed -o writes its long zz4 text; the
    # flush before the next opening and the closing of the first file succeed.
    Row("replaced output file loses one write", string_file=HUGE_OPEN_FAILURE,
        args=["-ofirst.txt", "-o", f"-o{OUT}"], stdin=DEVNULL, failing_write=("first.txt", 1),
        status=1, lost_output=reason_line(b"first.txt", NO_SPACE), message=ARGUMENT_SPLIT,
        out_file="last opening"),
    Row("output files that lose no write", string_file=HUGE_OPEN_FAILURE,
        args=["-ofirst.txt", "-o", f"-o{OUT}"], stdin=DEVNULL, failing_write=("first.txt", 9),
        status=1, message=ARGUMENT_SPLIT, out_file="last opening"),
    # Every destination gone for good: the run ends at once, whatever its count, and names
    # each stream with the reason. While one destination takes the text, the run goes on.
    Row("stdout full, a count of two billion", args=["-n2147483647"], stdin=DEVNULL,
        stdout=FULL, status=1, lost_output=SCREEN_FULL),
    Row("stdout full, every answer y", stdin=b"y\n" * 100000, stdout=FULL, status=1,
        lost_output=SCREEN_FULL),
    Row("stdout full, a count of two billion into a file over its size limit",
        args=["-n2147483647", "-obig.txt"], stdin=DEVNULL, stdout=FULL, file_size=200 * 1024,
        status=1, lost_output=SCREEN_FULL + reason_line(b"big.txt", b"File too large")),
    Row("quiet output file over its size limit, a count of two billion",
        args=["-n2147483647", "-s", "-obig.txt"], stdin=DEVNULL, file_size=200 * 1024,
        status=1, lost_output=reason_line(b"big.txt", b"File too large"), stdout_is=b""),
    # A prompt that did not reach the screen is not waited on: its answer stays unread, and
    # with nothing else to write to, the run ends there.
    Row("stdout full, one profile: the answers stay unread", args=["-n1"], stdin=ANSWERS,
        stdout=FULL, status=1, lost_output=SCREEN_FULL, stdin_unread=True),
    Row("stdout full, help: the key stays unread", args=["-h"], stdin=ANSWERS, stdout=FULL,
        status=1, lost_output=SCREEN_FULL, stdin_unread=True),
    Row("stdout full, a failed -o: the key stays unread", args=["-onope/x"], stdin=ANSWERS,
        stdout=FULL, status=1, message=NOPE, lost_output=SCREEN_FULL, stdin_unread=True),
    Row("stdout closed, alternative mode: the answers stay unread", args=["-n2", "-w"],
        stdin=ANSWERS, stdout=CLOSED, status=1, lost_output=SCREEN_CLOSED, stdin_unread=True),
    # A failed -o's prompt that a full screen refused leaves nothing alive: no title is shown,
    # so a key of the title that the file lacks is never looked up and never named missing.
    Row("stdout full, a failed -o, a string file without a title",
        string_file=FIXTURE.replace(b":zz0:zz0 title\n", b""), args=["-onope/x"],
        stdin=DEVNULL, stdout=FULL, status=1, message=NOPE, lost_output=SCREEN_FULL),
    # The file still takes the run when the screen's prompt failed.
    Row("stdout full, a failed -o after the output file: the file complete",
        args=[f"-o{OUT}", "-onope/x"], stdin=ANSWERS, stdout=FULL, status=1, message=NOPE,
        lost_output=SCREEN_FULL, stdin_unread=True, out_file="reference"),
    # Fields two gigabytes wide are not padded for a screen that is gone.
    Row("stdout full, a score line of huge fields, a million profiles", string_file=HUGE_FIELDS,
        args=["-n1000000"], stdin=DEVNULL, stdout=FULL, status=1, lost_output=SCREEN_FULL),
    # Brief failures far apart each lose their bytes, not the destination.
    Row("quiet output file loses writes 2 and 20, the first reason named",
        args=["-s", f"-o{OUT}", "-n3000"], failing_write=(OUT, "2,20:EIO"), status=1,
        lost_output=OUT_FULL, stdout_is=b"", out_file="reference with a gap"),
    Row("stdout loses writes 2 and 200 of a long pass", args=["-n3000"], stdin=DEVNULL,
        failing_write=("stdout", "2,200:EIO"), status=1, lost_output=SCREEN_FULL,
        stdout_count={b"zz1 question\n": 1}),
    Row("stdout loses a write without a reason", args=["-n3000"], stdin=DEVNULL,
        failing_write=("stdout", "2:0"), status=1,
        lost_output=reason_line(b"standard output", b"Input/output error"),
        stdout_count={b"zz1 question\n": 1}),
    # The guard of the string file is by device and inode, not by inode alone.
    Row("-o a file of another file system with the string file's inode number",
        args=["-o../b/out.txt"], stdin=DEVNULL, two_file_systems=True,
        stdout_count={b"zz4 cannot open\n": 0, b"UPP: ": 1}),
    Row("stdout full, the output file complete", args=[f"-o{OUT}", "-n3000"], stdout=FULL,
        status=1, lost_output=SCREEN_FULL, out_file="reference"),
    # The terminal goes away while kavlor writes to it.
    Row("terminal closed during a count of two billion", args=["-n2147483647"], stdin=DEVNULL,
        stdout=HANGUP, status=1,
        lost_output=reason_line(b"standard output", b"Input/output error")),
    Row("terminal closed, the output file complete", args=[f"-o{OUT}", "-n3000"],
        stdout=HANGUP, status=1, lost_output=reason_line(b"standard output", b"Input/output error"),
        out_file="reference"),
    Row("stdout loses every write from the second on, a count of two billion",
        args=["-n2147483647"], stdin=DEVNULL, failing_write=("stdout", "2+"), status=1,
        lost_output=SCREEN_FULL),
    Row("stdout loses every write from the second on, the output file complete",
        args=[f"-o{OUT}", "-n3000"], failing_write=("stdout", "2+"), status=1,
        lost_output=SCREEN_FULL, out_file="reference"),
    # Its first write of 64 KiB is all the file can hold.
    Row("quiet output file loses every write from the second on, a count of two billion",
        args=["-s", f"-o{OUT}", "-n2147483647"], failing_write=(OUT, "2+"), status=1,
        lost_output=OUT_FULL, stdout_is=b"", out_file="made",
        check=lambda result: [] if len(result.file(OUT) or b"") == 65536 else [
            f"{OUT} holds {len(result.file(OUT) or b'')} bytes, not its first 64 KiB"]),
    Row("quiet output file loses its second write and nothing else",
        args=["-s", f"-o{OUT}", "-n3000"], failing_write=(OUT, 2), status=1,
        lost_output=OUT_FULL, stdout_is=b"", out_file="reference with a gap"),
    # A name that reaches standard error keeps its control bytes from the terminal.
    Row("output file with ESC and LF in its name on a full device",
        string_file=with_link(b"a\x1b[2J\nb.txt", "/dev/full"),
        args=[b"-s", b"-oa\x1b[2J\nb.txt"], status=1,
        lost_output=reason_line(b"a\\x1B[2J\\nb.txt", NO_SPACE), stdout_is=b""),
    # A closed stdout that nothing can fill, with no descriptor to spare: no run, its name said.
    Row("stdout closed and no descriptor to fill it", stdin=CLOSED, stdout=CLOSED,
        open_files=1, one_descriptor=True, status=1,
        message=b"kavlor: standard output is closed and nothing can stand in for it: "
                b"Too many open files\n"),
    # A closed standard descriptor cannot be opened again by name as a working file.
    *[Row(f"-o{path} with stdout closed", args=["-s", f"-o{path}", "-n3"], stdin=DEVNULL,
          stdout=CLOSED, status=1, message=reason_line(path.encode(), b"Is a directory"),
          lost_output=SCREEN_CLOSED)
      for path in ("/dev/stdout", "/proc/self/fd/1")],
    Row("-o/dev/stderr with stderr closed", args=["-s", "-o/dev/stderr", "-n3"],
        stdin=DEVNULL, stderr=CLOSED, status=1,
        stdout_count={b"zz4 cannot open\n": 1, b"UPP: ": 3}),
    Row("stderr closed, a failed -o writes no message into the output file",
        args=[f"-o{OUT}", "-onope/x"], stdin=DEVNULL, stderr=CLOSED, status=1,
        out_file="reference"),
    Row("stdout closed where /dev is empty", args=["-n50", f"-o{OUT}"], stdin=DEVNULL,
        stdout=CLOSED, without_dev=True, status=1, lost_output=SCREEN_CLOSED,
        out_file="reference"),
    # Standard input and output both pipes, each answer given once its prompt has come: a
    # prompt still in a buffer while kavlor waits would leave both sides waiting.
    Row("question on a pipe before the answer is read", args=["-n2"],
        dialogue=((b"zz1 question\n", b"y\n"), (b"zz1 question\n", b"n\n")),
        stdout_count={b"UPP: ": 4, b"zz1 question\n": 2}),
    Row("wait of a failed -o on a pipe", args=["-onope/x"], status=1, message=NOPE,
        dialogue=((b"zz5 press a key\n\n\n", b"k"), (b"zz1 question\n", b"\n")),
        stdout_count={b"UPP: ": 1}),
    Row("wait of a failed -o after an output file, on a pipe", args=[f"-o{OUT}", "-onope/x"],
        status=1, message=NOPE, dialogue=((b"zz5 press a key\n\n\n", b"k"),),
        out_file="stdout"),
    Row("wait after help on a pipe", args=["-h"], dialogue=((b"zz5 press a key\n\n\n", b"k"),),
        stdout_is=b"hp help\nhpx more\n\n\nzz5 press a key\n\n\n"),
    Row("wait after a failed load on a pipe", string_file=None, status=1, load_code=-1,
        message=NO_STRING_FILE,
        dialogue=((b"Error: Cannot load kavlor.str text file!\n\n", b"\n"),)),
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
        message=reason_line(b"p" * 5000, b"File name too long"), stdout_count={b"zz4 cannot open\n": 1, b"UPP: ": 1}),
    Row("-o names a directory", args=["-o."], status=1,
        message=reason_line(b".", b"Is a directory"), stdout_count={b"zz4 cannot open\n": 1, b"UPP: ": 1}),
    Row("-o names a file without write permission", args=["-o/sys/kernel/notes"],
        needs="/sys/kernel/notes", status=1,
        message=reason_line(b"/sys/kernel/notes", b"Permission denied"),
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
      for label, more in (("alternative mode, no profiles", ["-n0", "-w"]),
                          ("alternative mode, two profiles", ["-n2", "-w"]),
                          ("two profiles", ["-n2"]))],
    Row("many -o options, few descriptors", args=many_files(2000), open_files=64,
        out_file="stdout", check=check_many_files(2000)),
    Row("many failing -o options", args=["-o"] * 1000, stdin=b"k" * 500, status=1,
        message=ARGUMENT_SPLIT * 1000, stdout_count={b"zz4 cannot open\n": 1000, b"UPP: ": 1}),
    Row("many profiles into a file", args=["-n5000", f"-o{OUT}"], out_file="stdout",
        stdout_count={b"UPP: ": 5000}),
    # The screen's reader quits, as `| head` does. With an output file open the screen is a
    # destination that failed: the file still receives the whole run, and the loss is named.
    Row("stdout's reader quits, the output file complete", args=["-n1000", f"-o{OUT}"],
        stdin=DEVNULL, stdout=READER_QUITS, status=1,
        lost_output=reason_line(b"standard output", b"Broken pipe"), out_file="reference"),
    Row("stdout's reader quits, a quiet output file unharmed", args=["-n1000", "-s", f"-o{OUT}"],
        stdin=DEVNULL, stdout=READER_QUITS, out_file="reference", stdout_is=b""),
    # Without one, the run ends at once and quietly, as a filter's does.
    Row("stdout's reader quits, no output file", args=["-n100000"], stdin=DEVNULL,
        stdout=READER_QUITS, status=-signal.SIGPIPE),
    # Where the signal is ignored from the start, the screen's failures end the run.
    Row("stdout's reader quits, the signal ignored", args=["-n100000"], stdin=DEVNULL,
        stdout=READER_QUITS, broken_pipe_ignored=True, status=1,
        lost_output=reason_line(b"standard output", b"Broken pipe")),
    # Ctrl-C at a wait: the output file holds every byte written before the wait.
    Row("interrupt at the wait of a failed -o after the output file",
        args=[f"-o{OUT}", "-onope/x"], status=-signal.SIGINT, message=NOPE,
        dialogue=((b"zz5 press a key\n\n\n", INTERRUPT),), out_file="stdout",
        check=lambda result: [] if (result.file(OUT) or b"").startswith(b"zz4 cannot open\n")
        else [f"{OUT} does not begin with the failed -o's text"]),
    Row("interrupt at the second wait of two failed -o after the output file",
        args=[f"-o{OUT}", "-onope/x", "-onope/x"], status=-signal.SIGINT, message=NOPE * 2,
        dialogue=((b"zz5 press a key\n\n\n", b"k"), (b"zz5 press a key\n\n\n", INTERRUPT)),
        out_file="stdout"),
    # Writes that the system cuts short, or that a signal interrupts before they write
    # anything, are carried on: nothing is lost, and nothing is named.
    Row("stdout's writes cut short", args=["-n3000", f"-o{OUT}"],
        failing_write=Faults("stdout", short=100), out_file="reference",
        check=lambda result: [] if result.stdout == result.file(OUT) else ["stdout differs"]),
    Row("output file's writes cut short, quiet", args=["-n3000", "-s", f"-o{OUT}"],
        failing_write=Faults(OUT, short=1000), out_file="reference", stdout_is=b""),
    Row("stdout's writes interrupted", args=["-n3000", f"-o{OUT}"],
        failing_write=Faults("stdout", "1:EINTR,2:EINTR,5:EINTR"), out_file="reference",
        check=lambda result: [] if result.stdout == result.file(OUT) else ["stdout differs"]),
    # The closing is the file's last word on whether it took everything.
    Row("output file's closing fails", args=["-n3", "-s", f"-o{OUT}"],
        failing_write=Faults(OUT, close="EIO"), status=1,
        lost_output=reason_line(OUT.encode(), b"Input/output error"), stdout_is=b"",
        out_file="reference"),
    Row("output file's closing fails without a reason", args=["-n3", f"-o{OUT}"],
        failing_write=Faults(OUT, close="0"), status=1,
        lost_output=reason_line(OUT.encode(), b"Input/output error"), out_file="stdout"),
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
    if row.program:
        kavlor = row.program(kavlor)
    try:
        program, arguments = kavlor, row.args if args is None else args
        if (row.without_dev or row.two_file_systems) and stdin is None \
                and harness.under_emulator():
            raise harness.HostOnly(harness.WITHOUT_DEV)
        if row.without_dev and stdin is None:
            program, arguments = WITHOUT_DEV[0], [*WITHOUT_DEV[1:], kavlor, *arguments]
        if row.two_file_systems and stdin is None:
            program, arguments = (ON_TWO_FILE_SYSTEMS[0],
                                  [*ON_TWO_FILE_SYSTEMS[1:], kavlor, *arguments])
        if row.one_descriptor and harness.under_emulator():
            raise harness.HostOnly(harness.ONE_DESCRIPTOR)
        if row.from_root and harness.under_emulator():
            raise harness.HostOnly(harness.FROM_ROOT)
        if row.from_root:
            program, arguments = FROM_ROOT[0], [*FROM_ROOT[1:], kavlor, *arguments]
        return harness.run(program, fake_time_lib, arguments,
                           setup=setup, stdin=row.stdin if stdin is None else stdin,
                           stdout=row.stdout if stdout is None else stdout, stderr=row.stderr,
                           open_files=row.open_files, file_size=row.file_size,
                           keys=row.keys if stdin is None else None,
                           failing_write=row.failing_write if stdin is None else None,
                           dialogue=row.dialogue if stdin is None else None,
                           folder=row.folder, label=row.name,
                           broken_pipe_ignored=row.broken_pipe_ignored)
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
    last = row.lost_output + WRITE_FAILED if row.lost_output else b""
    message = row.message() if callable(row.message) else row.message
    if row.stderr == PIPE and isinstance(message, bytes) and stderr != message + last:
        problems += harness.show_bytes_diff("stderr", message + last, stderr)
    elif row.stderr == PIPE and not isinstance(message, bytes) and not (
            stderr.endswith(last) and message.fullmatch(stderr[:len(stderr) - len(last)])):
        problems.append(f"stderr {harness.shorten(stderr)}, expected a match of "
                        f"{message.pattern!r} then {last!r}")
    if row.stdin_unread and result.stdin_read != 0:
        problems.append(f"the run read {result.stdin_read} bytes of its stdin, expected none")
    if result.missed_prompt is not None:
        problems.append(f"{harness.shorten(result.missed_prompt)} was not on stdout while "
                        "kavlor waited for its answer")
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
        elif isinstance(row.load_code, tuple) and int(match.group(1)) not in row.load_code:
            problems.append(f"error code {match.group(1).decode()}, expected one of "
                            f"{row.load_code}")
        elif row.load_code != "any" and not isinstance(row.load_code, tuple) \
                and int(match.group(1)) != row.load_code:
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
    elif row.out_file in ("made", "stdout", "reference", "reference with a gap",
                          "last opening") and out_file is None:
        problems.append(f"the run made no {OUT}")
    elif row.out_file == "stdout" and out_file != result.stdout:
        problems += harness.show_bytes_diff(f"{OUT} against stdout", result.stdout, out_file)
    elif row.out_file in ("reference", "reference with a gap", "last opening"):
        # The same command line with the streams connected plainly gives the complete file;
        # what a file receives after its last opening, the command line from there gives.
        last = max(i for i, arg in enumerate(row.args) if arg == f"-o{OUT}")
        args = row.args[last:] if row.out_file == "last opening" else row.args
        reference = run_row(row, kavlor, fake_time_lib, stdin=b"", stdout=PIPE, args=args)
        if reference.file(OUT) is None or reference.status is None:
            problems.append(f"the reference run made no {OUT}")
        else:
            expected = reference.file(OUT)
            if row.out_file == "reference with a gap":
                # Bytes of a failed write are lost, but the run went on to its end: the file
                # starts and ends as the complete one does.
                edge = 4096
                if not (len(out_file) < len(expected) and out_file[:edge] == expected[:edge]
                        and out_file[-edge:] == expected[-edge:]):
                    problems.append(f"{OUT} ({len(out_file)} bytes) does not start and end as "
                                    f"the complete file ({len(expected)} bytes) with a gap")
                expected = out_file
            if out_file != expected:
                problems += harness.show_bytes_diff(f"{OUT} against a run of {args}",
                                                    expected, out_file)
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
    for row in ROWS:
        if row.needs_no and os.path.lexists(row.needs_no):
            skipped.add(row.name)
            print(f"SKIP {row.name}: {row.needs_no} is there")
    if harness.built_program() is None:
        for row in ROWS:
            if row.program is built_in_place:
                skipped.add(row.name)
                print(f"SKIP {row.name}: the program was given installed, not in its build "
                      "folder")
    if harness.sanitized(kavlor):
        for row in ROWS:
            if row.one_descriptor:
                skipped.add(row.name)
                print(f"SKIP {row.name}: {harness.SANITIZER_NEEDS_DESCRIPTORS}")
    if any(row.needs_loop_device for row in ROWS) and \
            harness.loop_device(LOOP_DEVICE_ENTRIES) is None:
        for row in ROWS:
            if row.needs_loop_device:
                skipped.add(row.name)
                print(f"SKIP {row.name}: {harness.NO_LOOP_DEVICE}")
    if not private_dev_works():
        for row in ROWS:
            if row.without_dev or row.two_file_systems:
                skipped.add(row.name)
                print(f"SKIP {row.name}: no mount namespace of its own here "
                      "(needs root and unshare -m)")
    wanted = harness.holding(options.rows)
    return harness.run_table(
        "fault table", ROWS,
        lambda row: check_row(row, run_row(row, kavlor, fake_time_lib), kavlor, fake_time_lib),
        lambda row: row.name not in skipped and wanted(row), harness.unmatched(options.rows, ROWS))


if __name__ == "__main__":
    sys.exit(main())
