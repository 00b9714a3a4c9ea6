"""Runs the real kavlor binary for the end-to-end scripts, the one way they all do it.

A run happens in a fresh scratch folder with time() fixed by the preloaded fake_time library, so
the dice roll the same on every run. Its standard streams can be connected in the ways a person
or a script would connect them: a file, /dev/null, /dev/full, a pipe, a closed descriptor, a
pseudo-terminal, or a pipe that stdbuf makes line-buffered or unbuffered.
"""

import difflib
import os
import pathlib
import pty
import resource
import subprocess
import tempfile
import termios
import threading
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
DEFAULT_SECOND = "1000000000"
TIMEOUT = 20
STRING_FILE = "kavlor.str"
OUT_FILE = "out.txt"

# The preloaded library comes before the ASan runtime, which ASan would refuse; a string file
# larger than memory must fail its malloc as it does without ASan, not end the run.
ASAN_DEFAULTS = ["verify_asan_link_order=0", "detect_leaks=1", "allocator_may_return_null=1"]

# The ways a standard stream can be connected. stdin may also be bytes, fed from a regular file,
# or a pathlib.Path of a file to read.
PIPE = "pipe"
CLOSED = "closed"
DEVNULL = "/dev/null"
FULL = "/dev/full"
PIPE_AT_END = "pipe at its end"  # stdin: a pipe whose writer closes at once
DIRECTORY = "a directory"        # stdin: the scratch folder itself
TERMINAL = "terminal"            # stdout: a pseudo-terminal
LINE_BUFFERED = "line-buffered"  # stdout: a pipe, line-buffered by stdbuf -oL
UNBUFFERED = "unbuffered"        # stdout: a pipe, unbuffered by stdbuf -o0
STDBUF_MODES = {LINE_BUFFERED: "-oL", UNBUFFERED: "-o0"}
# The stdout modes in which the program must write the same bytes as into a plain pipe.
STDOUT_MODES = [PIPE, TERMINAL, LINE_BUFFERED, UNBUFFERED]


class _Folder:
    def __repr__(self):
        return "FOLDER"


# A folder in a snapshot of the scratch folder or in a setup, where a file has its bytes.
FOLDER = _Folder()
# What the record of a run shows where the program named its scratch folder, whose name
# changes from run to run (a failed load names the string file's full path).
SCRATCH = b"$SCRATCH"


def merged_asan_options(existing):
    """Adds the options the runs need under ASan, keeping any set already."""
    parts = [p for p in (existing or "").split(":") if p]
    have = {p.split("=", 1)[0] for p in parts}
    return ":".join(parts + [p for p in ASAN_DEFAULTS if p.split("=", 1)[0] not in have])


def run_environment(fake_time_lib, seconds):
    """This process's environment with the fake time library preloaded at `seconds`."""
    env = dict(os.environ)
    env["LD_PRELOAD"] = fake_time_lib
    env["KAVLOR_FAKE_TIME"] = str(seconds)
    env["ASAN_OPTIONS"] = merged_asan_options(env.get("ASAN_OPTIONS"))
    return env


def add_binary_options(parser):
    parser.add_argument("--kavlor", required=True, help="the program to test")
    parser.add_argument("--fake-time-lib", required=True, help="LD_PRELOAD library fixing time()")


def binaries(options):
    """The program and the fake time library named on the command line, as absolute paths."""
    return os.path.abspath(options.kavlor), os.path.abspath(options.fake_time_lib)


def on_screen(data, stdout):
    """What the bytes `data` the program writes become on a stdout connected as `stdout`: the
    terminal, set up by terminal_pair, turns each LF into CR LF and changes nothing else."""
    return data.replace(b"\n", b"\r\n") if stdout == TERMINAL else data


@dataclass
class Result:
    stdout: bytes = b""
    stderr: bytes = b""
    status: object = None  # the exit status, negative for a signal; None when it hung
    hung: bool = False
    files_before: dict = field(default_factory=dict)  # the scratch folder before the run
    files: dict = field(default_factory=dict)         # and after: path -> bytes, or FOLDER

    def file(self, name):
        """The bytes of the file `name` after the run, or None where there is no file."""
        data = self.files.get(name)
        return None if data is FOLDER else data

    def string_file_changed(self):
        return _below(self.files_before, STRING_FILE) != _below(self.files, STRING_FILE)

    def new_files(self):
        return sorted(set(self.files) - set(self.files_before))


def _below(files, name):
    return {p: d for p, d in files.items() if p == name or p.startswith(name + os.sep)}


def snapshot(root):
    """Every file and folder below `root`, by relative path: bytes for a file, FOLDER for a
    folder."""
    found = {}
    for folder, dirs, names in os.walk(root):
        for name in dirs:
            found[os.path.relpath(os.path.join(folder, name), root)] = FOLDER
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, root)] = f.read()
    return found


def write_files(scratch, files):
    """Makes `files` (relative path -> bytes, or FOLDER) in the scratch folder."""
    for name, data in files.items():
        path = os.path.join(scratch, name)
        if data is FOLDER:
            os.makedirs(path, exist_ok=True)
        else:
            with open(path, "wb") as f:
                f.write(data)


def unnamed(data, scratch):
    """The bytes with every naming of the scratch folder replaced by SCRATCH."""
    for name in {scratch, os.path.realpath(scratch)}:
        data = data.replace(os.fsencode(name), SCRATCH)
    return data


def terminal_pair():
    """A pseudo-terminal (master, slave) whose output processing is exactly ONLCR, so the bytes
    read from the master are the program's with each LF turned into CR LF. Its input side is
    raw and echoes nothing: nothing is typed into it."""
    master, slave = pty.openpty()
    iflag, oflag, cflag, lflag, ispeed, ospeed, cc = termios.tcgetattr(slave)
    iflag &= ~(termios.IGNBRK | termios.BRKINT | termios.PARMRK | termios.ISTRIP | termios.INLCR
               | termios.IGNCR | termios.ICRNL | termios.IXON)
    oflag = termios.OPOST | termios.ONLCR
    cflag = (cflag & ~(termios.CSIZE | termios.PARENB)) | termios.CS8
    lflag &= ~(termios.ECHO | termios.ECHONL | termios.ICANON | termios.ISIG | termios.IEXTEN)
    termios.tcsetattr(slave, termios.TCSANOW, [iflag, oflag, cflag, lflag, ispeed, ospeed, cc])
    return master, slave


def _read_until_hangup(fd, chunks):
    # Reads while the program writes, so a long output never fills the terminal's buffer and
    # blocks it; the read fails with EIO once the last writer has closed the slave side.
    while True:
        try:
            data = os.read(fd, 65536)
        except OSError:
            return
        if not data:
            return
        chunks.append(data)


def run(kavlor, fake_time_lib, args=(), *, setup=None, stdin=b"", stdout=PIPE, stderr=PIPE,
        seconds=DEFAULT_SECOND, open_files=0, timeout=TIMEOUT):
    """Runs the program once in a scratch folder of its own and returns a Result.

    setup: files to make in the scratch folder (see write_files), or a function of its path.
    stdin, stdout, stderr: how each stream is connected (see the names above).
    open_files: a limit on open descriptors for the run (0: none).
    """
    result = Result()
    with tempfile.TemporaryDirectory(prefix="kavlor-run-") as scratch:
        if callable(setup):
            setup(scratch)
        elif setup:
            write_files(scratch, setup)
        result.files_before = snapshot(scratch)
        command = [kavlor, *args]
        if stdout in STDBUF_MODES:
            command = ["stdbuf", STDBUF_MODES[stdout], *command]
        # stdin's bytes or file stand apart from the names of the other ways.
        stdin_way = stdin if isinstance(stdin, str) else None
        to_close = [fd for fd, how in ((0, stdin_way), (1, stdout), (2, stderr)) if how == CLOSED]

        def prepare_child():
            if open_files:
                resource.setrlimit(resource.RLIMIT_NOFILE, (open_files, open_files))
            for fd in to_close:
                os.close(fd)

        opened = []  # what this process opened for the child and closes after it
        master = None
        try:
            if isinstance(stdin, bytes):
                stdin_stream = tempfile.TemporaryFile()
                opened.append(stdin_stream)
                stdin_stream.write(stdin)
                stdin_stream.seek(0)
            elif isinstance(stdin, pathlib.Path) or stdin_way == DEVNULL:
                stdin_stream = open(stdin, "rb")
                opened.append(stdin_stream)
            elif stdin_way == PIPE_AT_END:
                stdin_stream = subprocess.PIPE
            elif stdin_way == DIRECTORY:
                stdin_stream = os.open(scratch, os.O_RDONLY | os.O_DIRECTORY)
                opened.append(stdin_stream)
            else:
                stdin_stream = subprocess.DEVNULL  # replaced by a closed descriptor in the child
            if stdout in (DEVNULL, FULL):
                stdout_stream = open(stdout, "wb")
                opened.append(stdout_stream)
            elif stdout == TERMINAL:
                master, stdout_stream = terminal_pair()
                opened.append(stdout_stream)
            else:
                stdout_stream = subprocess.PIPE  # also replaced in the child when closed
            stderr_stream = subprocess.PIPE if stderr == PIPE else subprocess.DEVNULL
            # A preexec function is unsafe in a threaded caller: only where it has work.
            proc = subprocess.Popen(command, cwd=scratch,
                                    env=run_environment(fake_time_lib, seconds),
                                    stdin=stdin_stream, stdout=stdout_stream,
                                    stderr=stderr_stream,
                                    preexec_fn=prepare_child if open_files or to_close else None)
            chunks = []
            reader = None
            if master is not None:
                # Only the child may hold the slave side, or its end is never seen.
                opened.remove(stdout_stream)
                os.close(stdout_stream)
                reader = threading.Thread(target=_read_until_hangup, args=(master, chunks))
                reader.start()
            try:
                out, err = proc.communicate(b"" if stdin_way == PIPE_AT_END else None,
                                            timeout=timeout)
            except subprocess.TimeoutExpired:
                proc.kill()
                out, err = proc.communicate()
                result.hung = True
            if reader:
                reader.join(timeout)
                out = b"".join(chunks)
            result.stdout = unnamed(out or b"", scratch)
            result.stderr = unnamed(err or b"", scratch)
            result.status = None if result.hung else proc.returncode
        finally:
            for stream in opened:
                if isinstance(stream, int):
                    os.close(stream)
                else:
                    stream.close()
            if master is not None:
                os.close(master)
        result.files = snapshot(scratch)
    return result


def shorten(data, limit=200):
    """The bytes as a Python literal, cut after `limit` bytes."""
    return repr(data if len(data) <= limit else data[:limit] + b"...")


def show_bytes_diff(label, expected, actual, names=("expected", "actual")):
    """A unified diff of the lines, with every byte visible, and the first differing offset."""
    at = next((i for i, (a, b) in enumerate(zip(expected, actual)) if a != b),
              min(len(expected), len(actual)))
    lines = [f"{label} differs at byte {at} ({names[0]} {len(expected)} bytes, "
             f"{names[1]} {len(actual)})"]
    # The bytes around the difference, which a diff of long lines would not show.
    width = max(len(n) for n in names) + 1
    start = max(0, at - 60)
    for name, data in zip(names, (expected, actual)):
        lines.append(f"  {name + ':':{width}} ...{repr(data[start:at + 60])[2:-1]}...")

    def visible(data):
        # A line of megabytes would drown the report: its start is enough to see it.
        return [shorten(line, 300)[2:-1] for line in data.splitlines(keepends=True)]

    diff = list(difflib.unified_diff(visible(expected), visible(actual),
                                     f"{names[0]} {label}", f"{names[1]} {label}", n=3,
                                     lineterm=""))
    limit = 60
    lines += ["  " + d for d in diff[:limit]]
    if len(diff) > limit:
        lines.append(f"  ... {len(diff) - limit} more diff lines")
    return lines


def add_row_filter(parser):
    parser.add_argument("rows", nargs="*", metavar="ROW",
                        help="run only rows whose name holds this")


def holding(wanted):
    """A filter of rows: those whose name holds one of the texts `wanted`; all, when none."""
    return lambda row: not wanted or any(part in row.name for part in wanted)


def run_table(label, rows, check, keep=None, failed=0):
    """Checks each row (anything with a name) that keep(row) keeps; check(row) returns its
    problems. Prints the failures and a count, and returns the exit status; `failed` counts
    failures found before."""
    names = [row.name for row in rows]
    named_twice = sorted({n for n in names if names.count(n) > 1})
    if named_twice:
        print(f"FAIL rows named twice: {named_twice}")
        return 1
    passed = 0
    for row in rows:
        if keep and not keep(row):
            continue
        if report(row.name, check(row)):
            passed += 1
        else:
            failed += 1
    print(f"{label}: {passed} passed, {failed} failed")
    return 1 if failed else 0


def report(name, problems):
    """Prints a failed check with its problems; returns whether it passed."""
    if problems:
        print(f"FAIL {name}")
        for problem in problems:
            print(f"  {problem}")
    return not problems
